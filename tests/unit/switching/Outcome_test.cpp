// The exit code of every outcome, as the README's table gives it to scripts.
#include "switching/Outcome.h"

#include <gtest/gtest.h>

namespace {

// Four codes: 0 for Done and NothingEntered, 1 for each outcome listed from Cancelled to
// InputBoxMissing, 2 for PartlyWritten and StartFailed, and 3 for OutOfMemory.
TEST(ExitCode, EveryOutcomeHasItsCode) {
    const struct {
        Outcome outcome;
        unsigned code;
    } cases[] = {
        {Outcome::Done, 0},
        {Outcome::NothingEntered, 0},
        {Outcome::Cancelled, 1},
        {Outcome::SteamStillRunning, 1},
        {Outcome::NoAccountSelected, 1},
        {Outcome::InvalidGame, 1},
        {Outcome::RegistryWriteFailed, 1},
        {Outcome::StateNotWritable, 1},
        {Outcome::InvalidState, 1},
        {Outcome::SteamFolderUnread, 1},
        {Outcome::AccountFileUnread, 1},
        {Outcome::NotRemoved, 1},
        {Outcome::InputBoxMissing, 1},
        {Outcome::PartlyWritten, 2},
        {Outcome::StartFailed, 2},
        {Outcome::OutOfMemory, 3},
    };
    for (const auto& c : cases) {
        // The trace shows the outcome as its integer, so a failing row can be found.
        SCOPED_TRACE(static_cast<int>(c.outcome));
        EXPECT_EQ(ExitCodeOf(c.outcome), c.code);
    }
}

}  // namespace
