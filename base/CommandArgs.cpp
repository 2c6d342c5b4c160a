#include "base/CommandArgs.h"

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
