#pragma once
// Windows' command-line rules, both ways: quoting an argument so that CommandLineToArgvW gives it
// back, and splitting a command line as CommandLineToArgvW does. Plain C++: the start-up's
// command line, the client's pass-through arguments and the shortcuts' arguments all follow them.
#include <string>
#include <string_view>
#include <vector>

// Appends one argument to the pass-through text so that the client's CommandLineToArgvW gives
// back exactly this argument: a blank, then the argument as it is when it is not empty and holds
// no blank, tab or double quote; otherwise quoted by the standard Windows rules.
void AppendPassThroughArgument(std::wstring& passThroughWide, std::wstring_view argumentWide);

// Splits a UTF-16 command line by the rules of CommandLineToArgvW into list (program path left
// out); returns the count.
int SplitCommandArgs(const wchar_t* commandLine, std::vector<std::wstring>& listWide);
