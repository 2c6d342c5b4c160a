// libFuzzer target for the in-place patches of Steam's files. For any input that reads, each
// patch must change bytes only inside the values its plan names (the marks in any record, the
// other fields in the target's records only), the result must read back to the same entries
// with the marks moved, and patching the result again must change nothing; the removal must
// take exactly the account's records and not another byte. Any other input must be refused,
// without edits, a crash or a hang. Bytes that are not UTF-8 between quotes are the file's own
// (Steam cuts names inside a character): every input that reads is checked a second time with a
// cut lead byte and a Latin-1 byte put at the start of each of its values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/VdfPatch.h"
#include "tests/support/VdfPatchCheck.h"

namespace {

void Require(const std::string& problem) {
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
}

void Require(bool condition, const char* problem) {
    Require(condition ? std::string() : std::string(problem));
}

void CheckText(std::string_view account, std::string_view text, std::size_t size);

// The text with bytes that are not UTF-8 at the start of each value; empty when it does not read.
std::string WithBytesThatAreNotUtf8(std::string_view text) {
    std::vector<VdfEntry> entries;
    if (!ParseVdf(text, entries)) return {};
    std::string out;
    std::size_t at = 0;
    for (const VdfEntry& entry : entries) {
        if (entry.isBlock) continue;
        out.append(text.substr(at, entry.valueOffset - at));
        out += entry.valueLength % 2 == 0 ? "\xE2" : "\xE9";
        at = entry.valueOffset;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The account switched to comes before the first '|'; the file's text after it.
    const std::size_t bar = input.find('|');
    const std::string_view account =
        bar == std::string_view::npos ? std::string_view("bob") : input.substr(0, bar);
    const std::string_view text = bar == std::string_view::npos ? input : input.substr(bar + 1);
    CheckText(account, text, size);
    const std::string variant = WithBytesThatAreNotUtf8(text);
    if (!variant.empty()) {
        std::vector<VdfEntry> entries;
        Require(vdfcheck::ReadEntries(variant, entries) || variant.size() > kVdfPatchLimit,
                "a text with bytes that are not UTF-8 between quotes does not read");
        CheckText(account, variant, size);
    }
    return 0;
}

namespace {

void CheckText(std::string_view account, std::string_view text, std::size_t size) {
    const SignInState state = static_cast<SignInState>(size % 4);

    std::vector<VdfEdit> edits, again;
    if (PlanLoginUsersEdits(text, {account, 1800000000, state}, edits)) {
        const std::string output = ApplyVdfEdits(text, edits);
        Require(vdfcheck::CheckOnlyValuesChanged(text, edits, output,
                                                 vdfcheck::LoginUsersPlan(std::string(account), state)));
        Require(vdfcheck::CheckMarksMoved(output, account));
        std::size_t before = 0, after = 0;
        Require(CountVdfRecords(text, before) && CountVdfRecords(output, after) && before == after,
                "the number of records changed");
        Require(PlanLoginUsersEdits(output, {account, 1800000000, state}, again) && again.empty(),
                "patching the result again changed it");
    } else {
        Require(edits.empty(), "a refused text gave edits");
    }

    std::size_t removed = 0;
    if (PlanLoginUsersRemoval(text, account, edits, removed)) {
        const std::string output = ApplyVdfEdits(text, edits);
        Require(vdfcheck::CheckRecordsRemoved(text, account, edits, removed, output));
        std::size_t before = 0, after = 0;
        Require(CountVdfRecords(text, before) && CountVdfRecords(output, after) && before == after + removed,
                "the result does not hold exactly the removed records fewer");
        Require(PlanLoginUsersRemoval(output, account, again, removed) && again.empty() && removed == 0,
                "removing again found more");
    } else {
        Require(edits.empty() && removed == 0, "a refused text gave removals");
    }

    // The planners' streaming reader takes exactly the texts the simple reader takes, and reads
    // the same entries.
    std::vector<VdfEntry> entries, oracle;
    std::size_t records = 0;
    const bool reads = vdfcheck::ReadEntries(text, oracle);
    Require(CountVdfRecords(text, records) == reads && ParseVdf(text, entries) == reads,
            "the streaming reader takes another language");
    if (!reads) oracle.clear();
    Require(entries.size() == oracle.size(), "the streaming reader reads other entries");
    for (std::size_t i = 0; i < entries.size(); ++i)
        Require(entries[i].key.data() == oracle[i].key.data() &&
                    entries[i].key.size() == oracle[i].key.size() && entries[i].parent == oracle[i].parent &&
                    entries[i].isBlock == oracle[i].isBlock &&
                    entries[i].valueOffset == oracle[i].valueOffset &&
                    entries[i].valueLength == oracle[i].valueLength,
                "the streaming reader reads another entry");

    if (PlanConfigEdits(text, edits)) {
        const std::string output = ApplyVdfEdits(text, edits);
        Require(vdfcheck::CheckOnlyValuesChanged(text, edits, output, vdfcheck::ConfigPlan()));
        Require(PlanConfigEdits(output, again) && again.empty(), "the chooser is still on");
    }

    unsigned found = 0;
    const int persona = size % 2 == 0 ? kPersonaInvisible : kPersonaOnline;
    if (PlanLocalConfigEdits(text, 39735049, persona, edits, found)) {
        const std::string output = ApplyVdfEdits(text, edits);
        Require(vdfcheck::CheckOnlyValuesChanged(text, edits, output, vdfcheck::LocalConfigPlan(39735049)));
        unsigned foundAgain = 0;
        Require(PlanLocalConfigEdits(output, 39735049, persona, again, foundAgain) && again.empty() &&
                    foundAgain == found,
                "the persona state did not stick");
    }
}

}  // namespace
