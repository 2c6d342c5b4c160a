/*
 * Decides from the facts already gathered whether a pid is this session's Steam client, comparing
 * only the file name after the last slash or backslash.
 */
#include "switching/SignedInClient.h"

bool IsClientOfSession(const ClientProcessFacts& facts, std::uint32_t ownSession) noexcept {
    if (!facts.running || !facts.sessionKnown || facts.session != ownSession) return false;
    const std::wstring_view path = facts.imagePathWide;
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    constexpr std::wstring_view kClient = L"steam.exe";
    if (name.size() != kClient.size()) return false;
    // Only A to Z are folded: "STEAM.EXE" matches, while any other character must equal the
    // lower-case name exactly.
    for (std::size_t i = 0; i < name.size(); ++i) {
        wchar_t c = name[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kClient[i]) return false;
    }
    return true;
}
