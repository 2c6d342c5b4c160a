#pragma once
// The Windows side of SignedInClient.h.
#include <cstdint>

#include "base/Handles.h"
#include "switching/SignedInClient.h"

// The process pid names, opened to be waited on, when it is a running steam.exe of this Windows
// session (IsClientOfSession); empty otherwise. Only kernel32 is asked: nothing new is loaded.
[[nodiscard]] base::UniqueKernelHandle OpenClientOfThisSession(std::uint32_t pid);
