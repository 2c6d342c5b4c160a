/*
 * Parses a whole text in one call through JsonStream, with a Collector as handler that decodes
 * root member names, and the field names and string values one level below them, into one owned
 * block and records them as views. Parse then copies the root names into strings and builds a
 * KeyIndex over the views. GetText finds a root member through that index and scans the run of
 * fields that firstField_ bounds for it. Every view points into text_, so the index and fields
 * hold only until the next Parse or Clear.
 */
#include "accounts/JsonReader.h"

// Keeps every root member's name and, in the objects they hold, every member's name and string
// value, decoded into one block as long as the text: no string decodes longer than it is written.
class JsonReader::Collector final : public JsonStream::Handler {
public:
    Collector(JsonReader& reader, char* block, std::size_t size) noexcept
        : reader_(reader), at_(block), end_(block + size) {}

    // Strings are decoded one at a time, so each wanted string may be offered all the room left in
    // the block; EndString then keeps only what was written.
    void BeginString(JsonStream::Role, JsonStream::Room& room) override {
        room.at = at_;
        room.end = end_;
    }

    void EndString(JsonStream::Role role, const JsonStream::Room& room) override {
        // The stream wrote from at_ up to room.at, so that span is the decoded string; moving at_
        // there keeps the next string from overwriting it.
        const std::string_view text(at_, static_cast<std::size_t>(room.at - at_));
        at_ = room.at;
        switch (role) {
            case JsonStream::Role::kRootName:
                reader_.rootNameViews_.push_back(text);
                // A root member's fields are those pushed until the next root name, so the size of
                // fields_ now marks where its run starts; a member whose value is no object gets
                // an empty run.
                reader_.firstField_.push_back(reader_.fields_.size());
                break;
            case JsonStream::Role::kFieldName:
                reader_.fields_.push_back(Field{text, {}, false});
                break;
            case JsonStream::Role::kFieldValue:
                // A field value comes only straight after its field name at depth two, so back()
                // is that name's Field.
                reader_.fields_.back().value = text;
                reader_.fields_.back().isString = true;
                break;
            case JsonStream::Role::kNone:
                break;
        }
    }

private:
    JsonReader& reader_;
    char* at_;
    char* end_;
};

namespace {

std::string_view RootNameAt(const void* context, std::size_t position) {
    return (*static_cast<const std::vector<std::string_view>*>(context))[position];
}

}  // namespace

void JsonReader::Clear() noexcept {
    text_.reset();
    rootNameViews_.clear();
    firstField_.clear();
    fields_.clear();
    rootNames_.clear();
    index_ = KeyIndex();
}

bool JsonReader::Parse(std::string_view text) {
    Clear();
    text_.reset(new char[text.size() + 1]);
    Collector collector(*this, text_.get(), text.size());
    JsonStream stream(collector);
    (void)stream.Feed(text);
    if (!stream.Finish()) {
        Clear();
        return false;
    }
    rootNames_.reserve(rootNameViews_.size());
    for (const std::string_view name : rootNameViews_) rootNames_.emplace_back(name);
    index_.Build(rootNameViews_.size(), RootNameAt, &rootNameViews_, key_);
    return true;
}

std::string JsonReader::GetText(std::string_view path) const {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return {};
    return GetText(path.substr(0, dot), path.substr(dot + 1));
}

std::string JsonReader::GetText(std::string_view rootMember, std::string_view member) const {
    const std::size_t found = index_.Find(rootMember);
    if (found == KeyIndex::kNone) return {};
    // A root member whose value is not an object has no fields.
    const std::size_t first = firstField_[found];
    // The run ends where the next root member's run begins, or at the end of fields_ for the last
    // root member.
    const std::size_t last = found + 1 < firstField_.size() ? firstField_[found + 1] : fields_.size();
    for (std::size_t i = first; i < last; ++i) {
        if (fields_[i].name != member) continue;
        // The first equal name decides: when it is not a string, empty is returned and no later
        // field of that name is looked at.
        return fields_[i].isString ? std::string(fields_[i].value) : std::string();
    }
    return {};
}
