/*
 * Runs -list on Windows. It finds the Steam folder, loads loginusers.vdf and reads Sorvella.ini,
 * then fills a ListInput with the window's order, the preselected record and the signed-in record.
 * With games it also adds the installed games and play times, then writes ListJson's output to the
 * standard output. A missing folder or unreadable account file writes one line to the standard
 * error and returns 1 before anything else. A settings problem still writes the document and then
 * returns 2.
 */
#include <windows.h>

#include "app/ListCommand.h"

#include "accounts/AccountFile.h"
#include "accounts/SteamId.h"
#include "accounts/SteamPath.h"
#include "app/ActiveProcess_win.h"
#include "app/ListCommand_win.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "settings/AccountOrder.h"
#include "settings/SettingsFileIo.h"

namespace {

// Writes the bytes to a standard handle the caller redirected to a file or a pipe. A GUI program
// started from a console or Explorer has none (or a character device): nothing is written then,
// and no console is ever made.
void WriteToStandard(DWORD which, const std::string& bytes) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a DWORD length, so the bytes go out in pieces of at most 1 MiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        // A failed write, or one that wrote nothing, ends the loop; otherwise a stalled handle
        // would loop forever.
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) return;
        done += written;
    }
}

// Returns 1 so each caller can return the exit code directly.
int Fail(base::UiText text, const std::wstring& pathWide) {
    WriteToStandard(STD_ERROR_HANDLE, base::SayWith(text, base::WideToUtf8(pathWide)) + "\n");
    return 1;
}

bool IsFolder(const std::wstring& pathWide) {
    const DWORD attributes = GetFileAttributesW(pathWide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether loginusers.vdf is there but cannot be opened for reading (missing is no accounts).
bool Unopenable(const std::wstring& pathWide) {
    const DWORD attributes = GetFileAttributesW(pathWide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only a missing file or folder counts as no accounts; any other error, such as access
        // denied, counts as unopenable.
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    // All share modes are allowed, so an open file held by another process with compatible sharing
    // still counts as readable.
    const HANDLE file = CreateFileW(pathWide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    CloseHandle(file);
    return false;
}

}  // namespace

std::vector<AccountPlayTimes> ReadAccountsPlayTimes(const std::wstring& steamPathWide,
                                                    const AccountRecords& accounts,
                                                    const std::vector<std::size_t>& positions,
                                                    std::vector<InstalledGame>* games) {
    // The last argument asks for the games list only when the caller wants it back.
    GameShelf shelf =
        ReadGameShelf(steamPathWide, AccountIdsAt(accounts, positions), nullptr, nullptr, games != nullptr);
    if (games != nullptr) *games = std::move(shelf.games);
    return PlayTimesByPosition(shelf, accounts, positions);
}

std::vector<std::size_t> WindowOrderPositions(const AccountRecords& accounts, const Settings& settings,
                                              std::size_t& preselected) {
    AccountOrder all;
    all.Build(accounts, settings, /*showHidden=*/true);
    std::vector<std::size_t> positions;
    positions.reserve(static_cast<std::size_t>(all.Count()));
    // Items are numbered from 1 to Count, and each one is mapped to its record position.
    for (int item = 1; item <= all.Count(); ++item) positions.push_back(all.PositionOf(item));
    // The window's own preselection: hidden accounts are not shown there.
    AccountOrder shown;
    shown.Build(accounts, settings, /*showHidden=*/false);
    // The order built without hidden accounts decides the preselection, so a hidden record is
    // never reported as preselected.
    preselected = shown.PositionOf(shown.Preselected());
    return positions;
}

int RunListCommand(bool withGames) {
    const std::wstring steamPathWide = ReadSteamPathWide();
    if (steamPathWide.empty())
        return Fail(base::UiText::kListNoSteamFolder, L"HKEY_CURRENT_USER\\Software\\Valve\\Steam\\SteamPath");
    if (!IsFolder(steamPathWide)) return Fail(base::UiText::kListNoSteamFolder, steamPathWide);
    const std::wstring accountFileWide = steamPathWide + L"\\config\\loginusers.vdf";
    AccountRecords accounts;
    // The openability check comes first and short-circuits, and the loader's error callback is
    // ignored. Either way, a failure gives the same message.
    if (Unopenable(accountFileWide) ||
        !LoadAccountsFromDirectory(steamPathWide, accounts, [](const std::string&, const std::string&) {}))
        return Fail(base::UiText::kListAccountFileUnread, accountFileWide);

    SettingsRead settings;
    ReadSettingsFile(settings);
    ListInput input;
    input.steamPathUtf8 = base::WideToUtf8(steamPathWide);
    input.accounts = &accounts;
    input.settings = &settings.settings;
    // The settings that were read are used anyway, so the accounts carry the defaults when the
    // file did not read.
    if (settings.problem != SettingsProblem::None) input.settingsErrorUtf8 = SettingsProblemReport(settings);
    input.positions = WindowOrderPositions(accounts, settings.settings, input.preselected);
    input.signedIn = ReadSignedInAccount(accounts).position;
    std::vector<InstalledGame> games;
    std::vector<AccountPlayTimes> played;
    // games and played are local to this function, so the pointers in input stay valid until
    // ListJson returns.
    if (withGames) {
        played = ReadAccountsPlayTimes(steamPathWide, accounts, input.positions, &games);
        input.withGames = true;
        input.games = &games;
        input.played = &played;
    }
    WriteToStandard(STD_OUTPUT_HANDLE, ListJson(input));
    // The exit code is decided after the document is written, so scripts get the accounts even
    // with a settings problem.
    return settings.problem != SettingsProblem::None ? 2 : 0;
}
