/*
 * Compares executable names with A to Z folded, and splits process entries into this session's ids
 * and a flag for any other session.
 */
#include "switching/ProcessControl.h"

#include "base/Cp936.h"

bool ExeNameMatches(std::string_view exeFile, std::string_view name) {
    return base::FoldAsciiCase(exeFile) == base::FoldAsciiCase(name);
}

ProcessesBySession SortBySession(const std::vector<ProcessEntry>& processes, std::uint32_t ownSession) {
    ProcessesBySession sorted;
    for (const ProcessEntry& process : processes) {
        // An unreadable session goes to othersRunning, so such a process is never stopped.
        if (process.sessionKnown && process.session == ownSession)
            sorted.own.push_back(process.id);
        else
            sorted.othersRunning = true;
    }
    return sorted;
}
