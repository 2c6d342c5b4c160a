#pragma once
// Which listed account the running client has signed in now, for the notification-area menu.
#include <cstddef>

#include "accounts/AccountList.h"

// The position (from 1) of the listed record (RememberPassword "1") whose account id the client
// publishes as HKCU\Software\Valve\Steam\ActiveProcess\ActiveUser (not 0), while ActiveProcess\pid
// names a running steam.exe of this Windows session; 0 for none. Nothing else is guessed.
[[nodiscard]] std::size_t SignedInAccountPosition(const AccountRecords& accounts);
