// libFuzzer target for the account file's pure path: the vdf rewrite, the clean-up of the text,
// the JSON reader and the list built from it. Any input must either parse or be rejected,
// without a crash, a hang or unbounded recursion. The conversion from UTF-8 to the ANSI code
// page is a Windows call and is left out: its output is just other bytes to the reader, which
// the raw input covers too.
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
    // conversion does, then cleaned, parsed and listed.
    std::string text = RewriteVdfAsJson(input);
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    AccountRecords list;
    const bool parsed = ParseAccountText(text, list);
    if (!parsed && list.Count() != 0) __builtin_trap();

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
