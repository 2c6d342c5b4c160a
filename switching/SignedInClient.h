#pragma once
// Whether a process id the Steam client published (HKCU\Software\Valve\Steam\ActiveProcess, DWORD
// pid) names a client running in this Windows session: the process part of "who is signed in",
// shared by the window's mark and the switch. Plain C++; the system half is SignedInClient_win.h.
#include <cstdint>
#include <string_view>

// What the system says of the process a pid names.
struct ClientProcessFacts {
    bool running = false;             // it could be opened and has not ended
    std::wstring_view imagePathWide;  // its executable's full path
    bool sessionKnown = false;
    std::uint32_t session = 0;
};

// Whether those facts describe a Steam client of ownSession: running, an executable named
// steam.exe (A to Z folded), and its session known to be ownSession.
[[nodiscard]] bool IsClientOfSession(const ClientProcessFacts& facts, std::uint32_t ownSession) noexcept;
