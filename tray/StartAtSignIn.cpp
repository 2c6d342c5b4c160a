/*
 * Builds the Run value's command, checks its length, reads back the program a command names and
 * judges Task Manager's switch; the registry code pairs RunCommandFits with RunCommandFor before
 * writing, and compares CommandProgram of the stored value with this program's path.
 */
#include "tray/StartAtSignIn.h"

std::wstring RunCommandFor(std::wstring_view programPathWide, std::wstring_view passThroughWide) {
    std::wstring command = L"\"";
    command.append(programPathWide);
    command.append(L"\" -tray");
    // Appended as given, so passThroughWide must bring its own leading blank.
    command.append(passThroughWide);
    return command;
}

std::wstring_view CommandProgram(std::wstring_view commandWide) noexcept {
    std::size_t start = 0;
    while (start < commandWide.size() && (commandWide[start] == L' ' || commandWide[start] == L'\t')) ++start;
    commandWide.remove_prefix(start);
    if (!commandWide.empty() && commandWide.front() == L'"') {
        commandWide.remove_prefix(1);
        // With no closing quote, find gives npos and substr keeps the rest: `"C:\a b` yields `C:\a
        // b`.
        return commandWide.substr(0, commandWide.find(L'"'));
    }
    return commandWide.substr(0, commandWide.find_first_of(L" \t"));
}

bool RunCommandFits(std::wstring_view commandWide) noexcept {
    return commandWide.size() <= kLongestRunCommand;
}

bool StartupApprovedEnabled(bool present, std::string_view bytes) noexcept {
    if (!present) return true;
    // Task Manager writes 02 (enabled) or 03 (disabled) followed by the time of the change;
    // Settings has written 06 and 07 as well.
    return !bytes.empty() && (bytes.front() == '\x02' || bytes.front() == '\x06');
}
