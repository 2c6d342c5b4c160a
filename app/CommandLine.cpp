#include "app/CommandLine.h"

namespace {
constexpr std::wstring_view kUserSwitch = L"-user=";
constexpr std::wstring_view kStateSwitch = L"-state=";
constexpr std::wstring_view kTraySwitch = L"-tray";
constexpr std::wstring_view kListSwitch = L"-list";
constexpr std::wstring_view kPlaySwitch = L"-play=";

wchar_t FoldAsciiUpper(wchar_t c) noexcept {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Whether the lower-case ASCII needle stands at argument[pos], A to Z folded. In UTF-16 every
// unit of an ASCII needle is a whole character, so any position can start a match.
bool SwitchAt(std::wstring_view argument, std::size_t pos, std::wstring_view needle) noexcept {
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
    for (std::size_t pos = 0; pos < argumentWide.size();) {
        if (UserSwitchAt(argumentWide, pos)) {
            pos += kUserSwitch.size();
            continue;
        }
        result += argumentWide[pos++];
    }
    return result;
}

void AppendPassThroughArgument(std::wstring& passThroughWide, std::wstring_view argumentWide) {
    passThroughWide += L' ';
    if (!argumentWide.empty() && argumentWide.find_first_of(L" \t\"") == std::wstring_view::npos) {
        passThroughWide.append(argumentWide);
        return;
    }
    // The inverse of CommandLineToArgvW: backslashes count only before a quote (or the closing
    // quote), where they are doubled; a quote is escaped.
    passThroughWide += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argumentWide) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            passThroughWide.append(backslashes * 2 + 1, L'\\');
        } else {
            passThroughWide.append(backslashes, L'\\');
        }
        passThroughWide += c;
        backslashes = 0;
    }
    passThroughWide.append(backslashes * 2, L'\\');
    passThroughWide += L'"';
}

void SortArgument(std::wstring_view argumentWide, std::wstring& requestedUserWide,
                  std::wstring& passThroughWide) {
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
    if (!rest.empty() && rest.front() != L'=') return false;
    games = rest.size() == 6 && SwitchAt(rest, 0, L"=games");
    return true;
}

bool IsPlaySwitch(std::wstring_view argumentWide) noexcept { return SwitchAt(argumentWide, 0, kPlaySwitch); }

bool ParseGameNumber(std::wstring_view valueWide, std::uint32_t& appId) noexcept {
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
    if (IsStateSwitch(argumentWide)) {
        requestedStateWide = std::wstring(argumentWide.substr(kStateSwitch.size()));
        stateGiven = true;
        return;
    }
    SortArgument(argumentWide, requestedUserWide, passThroughWide);
}

bool ParseSignInStateName(std::wstring_view valueWide, SignInState& state) noexcept {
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

// The rules of CommandLineToArgvW, kept here so that reading the command line loads no shell
// library at start-up. The program's path comes first: up to the next double quote when it
// begins with one, else up to the first blank or tab, never unescaped; it is not kept. Then blanks
// and tabs outside quotes part the arguments (a run of them counts once; none at the end makes an
// empty argument). 2n backslashes before a double quote give n backslashes and the quote opens or
// closes a quoted part; 2n+1 give n backslashes and a literal quote; other backslashes are
// literal. In a run of double quotes every third one is literal, counting the quote that opened
// the quoted part: inside quotes, "" gives a quote and ends the quoted part.
int SplitCommandArgs(const wchar_t* commandLine, std::vector<std::wstring>& listWide) {
    listWide.clear();
    if (commandLine == nullptr) return 0;
    const auto blank = [](wchar_t c) noexcept { return c == L' ' || c == L'\t'; };
    const wchar_t* s = commandLine;
    if (*s == L'"') {
        ++s;
        while (*s != L'\0')
            if (*s++ == L'"') break;
    } else {
        while (*s != L'\0' && !blank(*s)) ++s;
    }
    while (blank(*s)) ++s;
    if (*s == L'\0') return 0;

    std::wstring word;
    int quotes = 0;  // 1 inside a quoted part
    std::size_t backslashes = 0;
    while (*s != L'\0') {
        if (blank(*s) && quotes == 0) {
            listWide.push_back(std::move(word));
            word.clear();
            do ++s;
            while (blank(*s));
            backslashes = 0;
            if (*s != L'\0') continue;
            return static_cast<int>(listWide.size());
        }
        if (*s == L'\\') {
            word += *s++;
            ++backslashes;
            continue;
        }
        if (*s != L'"') {
            word += *s++;
            backslashes = 0;
            continue;
        }
        word.resize(word.size() - backslashes / 2);
        if (backslashes % 2 == 0) {
            ++quotes;
        } else {
            word.back() = L'"';  // the last backslash stands for the quote
        }
        ++s;
        backslashes = 0;
        for (; *s == L'"'; ++s) {
            if (++quotes == 3) {
                word += L'"';
                quotes = 0;
            }
        }
        if (quotes == 2) quotes = 0;
    }
    listWide.push_back(std::move(word));
    return static_cast<int>(listWide.size());
}
