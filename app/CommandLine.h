#pragma once
// Sorting the command-line arguments into the account to switch to and the arguments that are
// handed on to the Steam client. Plain C++: texts are code-page-936 bytes.
#include <string>
#include <string_view>
#include <vector>

// Whether the argument contains "-user=" (case-sensitive, starting on a character boundary).
[[nodiscard]] bool ContainsUserSwitch(std::string_view argument) noexcept;

// The argument with every "-user=" deleted, left to right without overlap, A to Z folded.
[[nodiscard]] std::string RemoveUserSwitches(std::string_view argument);

// Appends one argument to the pass-through text so that the client's CommandLineToArgvW gives
// back exactly this argument: a blank, then the argument as it is when it is not empty and holds
// no blank, tab or double quote; otherwise quoted by the standard Windows rules.
void AppendPassThroughArgument(std::string& passThrough, std::string_view argument);

// Sorts one argument: one that contains "-user=" replaces requestedUser (the last one wins),
// every other one is appended to passThrough.
void SortArgument(std::string_view argument, std::string& requestedUser, std::string& passThrough);

// Reads the process's command line into list (program path left out); returns the count.
int ReadCommandArgs(std::vector<std::string>& list);
// The same for a given UTF-16 command line.
int SplitCommandArgs(const wchar_t* commandLine, std::vector<std::string>& list);
