/*
 * Sorts UTF-16 command-line arguments. The program's own switches (-state=, -tray, -list, -play=)
 * are found by a folded match at the argument's start. An argument that holds -user= becomes the
 * requested account, with each such switch cut out. Everything else is appended unchanged for the
 * Steam client. SwitchAt does all the folded matching, but it folds only the argument, so each
 * needle must already be lower-case ASCII. The parsers for the -play= number and the -state= name
 * check the values those switches leave behind.
 */
#include "app/CommandLine.h"

namespace {
constexpr std::wstring_view kUserSwitch = L"-user=";
constexpr std::wstring_view kStateSwitch = L"-state=";
constexpr std::wstring_view kTraySwitch = L"-tray";
constexpr std::wstring_view kListSwitch = L"-list";
constexpr std::wstring_view kPlaySwitch = L"-play=";

// Only A to Z are lowered; every other unit, non-ASCII letters included, is compared as it is.
wchar_t FoldAsciiUpper(wchar_t c) noexcept {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether the lower-case ASCII needle stands at argument[pos], A to Z folded. In UTF-16 every
// unit of an ASCII needle is a whole character, so any position can start a match.
bool SwitchAt(std::wstring_view argument, std::size_t pos, std::wstring_view needle) noexcept {
    // Written as a subtraction so it cannot overflow while callers keep pos at most the size; pos
    // 3 in a 7-unit argument leaves 4, too few for the 6-unit -user=.
    if (argument.size() - pos < needle.size()) return false;
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (FoldAsciiUpper(argument[pos + i]) != needle[i]) return false;
    }
    return true;
}

bool UserSwitchAt(std::wstring_view argument, std::size_t pos) noexcept {
    return SwitchAt(argument, pos, kUserSwitch);
}
}  // namespace

bool ContainsUserSwitch(std::wstring_view argumentWide) noexcept {
    return argumentWide.find(kUserSwitch) != std::wstring_view::npos;
}

std::wstring RemoveUserSwitches(std::wstring_view argumentWide) {
    std::wstring result;
    result.reserve(argumentWide.size());
    // Example: x-USER=bob gives xbob, and -user=-user= leaves nothing, since the scan resumes
    // right after each removed switch.
    for (std::size_t pos = 0; pos < argumentWide.size();) {
        if (UserSwitchAt(argumentWide, pos)) {
            pos += kUserSwitch.size();
            continue;
        }
        result += argumentWide[pos++];
    }
    return result;
}

void SortArgument(std::wstring_view argumentWide, std::wstring& requestedUserWide,
                  std::wstring& passThroughWide) {
    // Example: -user=alice makes requestedUserWide alice, replacing any earlier value.
    if (ContainsUserSwitch(argumentWide))
        requestedUserWide = RemoveUserSwitches(argumentWide);
    else
        AppendPassThroughArgument(passThroughWide, argumentWide);
}

bool IsStateSwitch(std::wstring_view argumentWide) noexcept { return SwitchAt(argumentWide, 0, kStateSwitch); }

bool IsTraySwitch(std::wstring_view argumentWide) noexcept {
    return argumentWide.size() == kTraySwitch.size() && SwitchAt(argumentWide, 0, kTraySwitch);
}

bool IsListSwitch(std::wstring_view argumentWide, bool& games) noexcept {
    if (!SwitchAt(argumentWide, 0, kListSwitch)) return false;
    const std::wstring_view rest = argumentWide.substr(kListSwitch.size());
    // Rejects longer words such as -listing, so only -list itself or -list= followed by anything
    // counts.
    if (!rest.empty() && rest.front() != L'=') return false;
    // Any other value after the = still counts as -list, with games false.
    games = rest.size() == 6 && SwitchAt(rest, 0, L"=games");
    return true;
}

bool IsPlaySwitch(std::wstring_view argumentWide) noexcept { return SwitchAt(argumentWide, 0, kPlaySwitch); }

bool ParseGameNumber(std::wstring_view valueWide, std::uint32_t& appId) noexcept {
    // At most ten digits keeps the sum below 10^10, so the 64-bit value cannot overflow;
    // 4294967296 still fails the range test below, and 0007 gives 7.
    if (valueWide.empty() || valueWide.size() > 10) return false;
    std::uint64_t value = 0;
    for (const wchar_t c : valueWide) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    if (value == 0 || value > 0xFFFFFFFFull) return false;
    appId = static_cast<std::uint32_t>(value);
    return true;
}

void SortArgument(std::wstring_view argumentWide, std::wstring& requestedUserWide, std::wstring& requestedStateWide,
                  bool& stateGiven, std::wstring& passThroughWide) {
    // Tested first, so an argument that begins with -state= and also holds -user= is taken only as
    // the state.
    if (IsStateSwitch(argumentWide)) {
        requestedStateWide = std::wstring(argumentWide.substr(kStateSwitch.size()));
        stateGiven = true;
        return;
    }
    SortArgument(argumentWide, requestedUserWide, passThroughWide);
}

bool ParseSignInStateName(std::wstring_view valueWide, SignInState& state) noexcept {
    // The length is compared first, so onlineX or a bare prefix such as on does not match.
    const auto is = [&](std::wstring_view name) { return valueWide.size() == name.size() && SwitchAt(valueWide, 0, name); };
    if (is(L"online")) {
        state = SignInState::Online;
    } else if (is(L"invisible")) {
        state = SignInState::Invisible;
    } else if (is(L"offline")) {
        state = SignInState::Offline;
    } else {
        return false;
    }
    return true;
}
