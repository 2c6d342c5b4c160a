/*
 * Gathers the facts on a pid through kernel32 calls (running, image path, session) and returns the
 * opened handle only when IsClientOfSession accepts them.
 */
#include "switching/SignedInClient_win.h"

#include <windows.h>

#include <vector>

base::UniqueKernelHandle OpenClientOfThisSession(std::uint32_t pid) {
    if (pid == 0) return {};
    base::UniqueKernelHandle process(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    ClientProcessFacts facts;
    // A path of any length the system may give.
    std::vector<wchar_t> path(32768);
    if (process) {
        // A zero wait that times out means the process has not ended; a signalled handle leaves
        // running false.
        facts.running = WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size) != FALSE)
            facts.imagePathWide = std::wstring_view(path.data(), size);
    }
    DWORD session = 0;
    facts.sessionKnown = ProcessIdToSessionId(pid, &session) != FALSE;
    facts.session = session;
    DWORD ownSession = 0;
    // When this process's own session cannot be read, no pid matches and an empty handle returns.
    if (ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) == FALSE) return {};
    if (!IsClientOfSession(facts, ownSession)) return {};
    return process;
}
