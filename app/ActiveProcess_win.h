#pragma once
// The Windows side of "who is signed in": reading HKCU\Software\Valve\Steam\ActiveProcess,
// checking the pid it names, and watching the key for changes. The rule itself is
// app/SignedInAccount.h.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "accounts/AccountList.h"
#include "app/SignedInAccount.h"
#include "base/Handles.h"
#include "switching/SignedInClient_win.h"

// ActiveUser and pid as the client left them; a missing key gives both absent.
[[nodiscard]] ActiveProcessValues ReadActiveProcess();

// OpenClientOfThisSession: switching/SignedInClient_win.h.

// The record signed in now (position from 1, 0: none) and, while there is one, the client's
// process, whose end takes the sign-in with it (a client that is terminated or crashes leaves
// ActiveProcess as it was).
struct SignedInAccount {
    std::size_t position = 0;
    base::UniqueKernelHandle client;
};
[[nodiscard]] SignedInAccount ReadSignedInAccount(const AccountRecords& records);

// Watches ActiveProcess for a change of its values, or, while it does not exist, its parent
// Software\Valve\Steam for a key made under it. Event() is signalled once per change; Arm() asks
// for the next one and is called first, then after every signal, always before the values are
// read, so no change between the read and the next wait goes unseen. One object owns the key,
// the event and the arming.
class ActiveProcessWatch {
public:
    ActiveProcessWatch() = default;
    ActiveProcessWatch(const ActiveProcessWatch&) = delete;
    ActiveProcessWatch& operator=(const ActiveProcessWatch&) = delete;

    void Arm() noexcept;
    // Null while nothing is watched (no Steam key at all, or the system refused).
    [[nodiscard]] HANDLE Event() const noexcept { return key_ ? event_.Get() : nullptr; }
    void Stop() noexcept;

private:
    [[nodiscard]] bool Watch(const wchar_t* subKey, DWORD filter) noexcept;

    base::UniqueKey key_;
    base::UniqueKernelHandle event_;
    bool onActiveProcess_ = false;
};
