// libFuzzer target for the account file's pure path: the vdf rewrite, the clean-up of the text,
// the JSON reader and the list built from it, whole and in pieces. Any input must either parse or be
// rejected, without a crash, a hang or unbounded recursion. The file's UTF-8 is kept as it is (invalid
// sequences included), so the raw input is exactly what the reader meets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "accounts/BuildAccountList.h"
#include "accounts/JsonReader.h"
#include "accounts/VdfRewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The product path: the file's bytes rewritten, cut at the first zero byte as the
    // reader does, then parsed and listed.
    std::string text = RewriteVdfAsJson(input);

    // The program rewrites the file a piece at a time as it reads it: pieces of any size must give
    // the whole text's bytes. The first byte picks the size.
    {
        const std::size_t pieceSize = size == 0 ? 1 : 1 + data[0] % 16;
        VdfJsonStream stream;
        std::string pieces;
        std::string pending;
        std::size_t at = 0;
        for (bool last = false; !last;) {
            pending.append(input.substr(at, pieceSize));
            at = std::min(input.size(), at + pieceSize);
            last = at == input.size();
            const std::size_t taken = stream.Rewrite(pending, last, pieces);
            if (taken > pending.size() || (!last && pending.size() - taken > VdfJsonStream::kHoldBack))
                __builtin_trap();
            if (last && taken != pending.size()) __builtin_trap();
            pending.erase(0, taken);
        }
        if (pieces != text) __builtin_trap();
    }
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    AccountRecords list;
    const bool parsed = ParseAccountText(text, list);
    if (!parsed && list.Count() != 0) __builtin_trap();

    // The program parses the text a piece at a time as it is read: pieces of any size must give
    // the same records, keys included, or the same refusal. The second byte picks the size.
    {
        std::string clean = text;
        const std::size_t pieceSize = size < 2 ? 1 : 1 + data[1] % 32;
        AccountTextParser parser(clean.size(), HashKey{size, 1});
        for (std::size_t at = 0; at < clean.size(); at += pieceSize)
            parser.Feed(std::string_view(clean).substr(at, pieceSize));
        AccountRecords pieces;
        if (parser.Finish(pieces) != parsed || pieces.Count() != list.Count()) __builtin_trap();
        for (std::size_t position = 1; position <= list.Count(); ++position) {
            const SteamAccount& a = list.At(position);
            const SteamAccount& b = pieces.At(position);
            if (!(a == b) || a.SteamId != b.SteamId) __builtin_trap();
        }
    }

    // The reader on the raw bytes as well, so inputs that are JSON already reach deep states.
    JsonReader reader;
    if (reader.Parse(input)) {
        for (const std::string& name : reader.MemberNames()) {
            (void)reader.GetText(name + ".AccountName");
            (void)reader.GetText(name, "PersonaName");
        }
        (void)reader.GetText(input);
    } else if (!reader.MemberNames().empty()) {
        __builtin_trap();
    }
    return 0;
}
