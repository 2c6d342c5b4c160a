/*
 * Maps each Outcome to the exit code scripts read: 0 when done or nothing was entered, 1 when
 * nothing changed, 2 for work done in part, and base's out-of-memory code.
 */
#include "switching/Outcome.h"

#include "base/ProgramEnd.h"

unsigned ExitCodeOf(Outcome outcome) noexcept {
    switch (outcome) {
        case Outcome::Done:
        case Outcome::NothingEntered:
            return 0;
        case Outcome::Cancelled:
        case Outcome::SteamStillRunning:
        case Outcome::NoAccountSelected:
        case Outcome::RegistryWriteFailed:
        case Outcome::StateNotWritable:
        case Outcome::InvalidState:
        case Outcome::InvalidGame:
        case Outcome::SteamFolderUnread:
        case Outcome::AccountFileUnread:
        case Outcome::NotRemoved:
        case Outcome::InputBoxMissing:
        case Outcome::ResidentNotFound:
            return 1;
        case Outcome::PartlyWritten:
        case Outcome::StartFailed:
        case Outcome::DoneWithoutSettings:
            return 2;
        case Outcome::OutOfMemory:
            return base::kOutOfMemoryExitCode;
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer; it
    // counts as nothing changed.
    return 1;
}
