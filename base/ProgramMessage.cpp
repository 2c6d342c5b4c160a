/*
 * Keeps the one box function handed in and passes each message to it; while none is set, messages
 * are dropped.
 */
#include "base/ProgramMessage.h"

namespace {
ProgramMessageFunction programMessage = nullptr;
}  // namespace

void SetProgramMessage(ProgramMessageFunction show) noexcept { programMessage = show; }

void ShowProgramMessage(const std::string& title, const std::string& text) {
    if (programMessage != nullptr) programMessage(title, text);
}
