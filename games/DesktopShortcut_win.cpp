#include <windows.h>

#include "games/DesktopShortcut.h"

// After <windows.h>, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>

#include "base/Language.h"
#include "base/ProgramMessage.h"
#include "base/ProgramPath.h"
#include "base/Registry.h"
#include "base/SystemLibrary.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "games/GameLaunch.h"
#include "games/InstalledGames.h"
#include "games/ShortcutName.h"

namespace {

// The word in an invisible sign-in's shortcut name, in the program's language; empty for the
// other shortcuts.
std::wstring InvisibleWord(bool invisible) {
    return invisible ? base::SayWide(base::UiText::kInvisibleShortcutWord) : std::wstring();
}

// A shortcut's arguments with the language a -lang= chose: the shortcut starts Sorvella in it
// again.
std::wstring WithLanguage(std::wstring arguments) {
    if (ProgramLanguageGiven) arguments.append(L" ").append(LanguageArgument(ProgramLanguage));
    return arguments;
}

// One COM interface pointer, released at the end of its scope.
template <typename T>
class ComRef {
public:
    ComRef() noexcept = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (object_ != nullptr) object_->Release();
    }
    [[nodiscard]] void** Put() noexcept { return reinterpret_cast<void**>(&object_); }
    T* operator->() const noexcept { return object_; }

private:
    T* object_ = nullptr;
};

// COM for the calling thread, for as long as the scope lasts; ended only when it was started here.
class ComApartment {
public:
    ComApartment() noexcept
        : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }

private:
    HRESULT result_;
};

struct CoTaskMemDelete {
    void operator()(wchar_t* memory) const noexcept { CoTaskMemFree(memory); }
};

// The system's words for a failure, after what failed: "WHAT: MESSAGE" (UTF-8 text).
std::string FailureReason(const std::string& what, HRESULT code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    if (message.empty()) {
        char number[16];
        wsprintfA(number, "0x%08lX", static_cast<unsigned long>(code));
        return base::SayWith(base::UiText::kWithErrorNumber, what, number);
    }
    return base::SayWith(base::UiText::kWithReason, what, base::WideToUtf8(message));
}

std::string LastErrorReason(const std::string& what) {
    return FailureReason(what, HRESULT_FROM_WIN32(GetLastError()));
}

[[nodiscard]] bool IsFile(const std::wstring& path) noexcept {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder part of a full path; a drive's root keeps its backslash ("C:\").
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    if (slash > 0 && path[slash - 1] == L':') return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/') return folder + name;
    return folder + L'\\' + name;
}

}  // namespace

namespace {

// Writes folder\fileName: a link to program with these arguments and description (see
// WriteAccountShortcut).
ShortcutResult WriteShortcutFile(const std::wstring& folder, const std::wstring& fileName,
                                 const std::wstring& arguments, const std::wstring& description,
                                 const std::wstring& program, const std::wstring& steamExe) {
    ShortcutResult result;
    const std::string shownName = base::SayWith(base::UiText::kQuoted, base::WideToUtf8(fileName));
    result.path = JoinPath(folder, fileName);
    if (program.empty()) {
        result.reason = base::Say(base::UiText::kProgramPathUnread);
        return result;
    }

    // Steam keeps SteamExe with forward slashes; the icon is looked up by its Windows path.
    std::wstring icon = steamExe;
    for (wchar_t& c : icon)
        if (c == L'/') c = L'\\';
    if (!IsFile(icon)) icon = program;

    ComApartment com;
    ComRef<IShellLinkW> link;
    HRESULT hr =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Put());
    if (SUCCEEDED(hr)) hr = link->SetPath(program.c_str());
    if (SUCCEEDED(hr)) hr = link->SetArguments(arguments.c_str());
    if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(FolderOf(program).c_str());
    if (SUCCEEDED(hr)) hr = link->SetIconLocation(icon.c_str(), 0);
    if (SUCCEEDED(hr)) hr = link->SetDescription(description.c_str());
    ComRef<IPersistFile> file;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, file.Put());
    if (FAILED(hr)) {
        result.reason = FailureReason(base::SayWith(base::UiText::kShortcutNotCreated, shownName), hr);
        return result;
    }

    // Saved whole under a name of its own first: the shortcut appears complete or not at all.
    wchar_t temporary[MAX_PATH] = {};
    if (GetTempFileNameW(folder.c_str(), L"svl", 0, temporary) == 0) {
        result.reason = LastErrorReason(base::SayWith(base::UiText::kShortcutNotWritten, shownName));
        return result;
    }
    hr = file->Save(temporary, TRUE);
    if (SUCCEEDED(hr) && !MoveFileExW(temporary, result.path.c_str(), MOVEFILE_REPLACE_EXISTING))
        hr = HRESULT_FROM_WIN32(GetLastError());
    if (FAILED(hr)) {
        DeleteFileW(temporary);
        result.reason = FailureReason(base::SayWith(base::UiText::kShortcutNotWritten, shownName), hr);
        return result;
    }
    result.written = true;
    return result;
}

}  // namespace

ShortcutResult WriteAccountShortcut(const std::wstring& folder, const std::string& account,
                                    const std::wstring& program, const std::wstring& steamExe,
                                    bool invisible) {
    const std::wstring accountWide = base::Utf8ToWide(account);
    const std::wstring description = base::SayWideWith(
        invisible ? base::UiText::kInvisibleShortcutDescription : base::UiText::kShortcutDescription,
        accountWide);
    return WriteShortcutFile(folder, ShortcutFileName(accountWide, InvisibleWord(invisible)),
                             WithLanguage(ShortcutArguments(accountWide, invisible)), description, program,
                             steamExe);
}

ShortcutResult WriteGameShortcut(const std::wstring& folder, const std::string& account,
                                 const std::string& gameNameUtf8, std::uint32_t appId,
                                 const std::wstring& program, const std::wstring& steamExe) {
    // The game's name goes to the link as UTF-16 straight from Steam's UTF-8.
    const std::wstring accountWide = base::Utf8ToWide(account);
    const std::wstring gameWide = Utf8ToWide(gameNameUtf8);
    const std::wstring description =
        base::SayWideWith(base::UiText::kGameShortcutDescription, accountWide, gameWide);
    return WriteShortcutFile(folder, GameShortcutFileName(accountWide, gameWide),
                             WithLanguage(GameShortcutArguments(accountWide, appId)), description, program,
                             steamExe);
}

namespace {

// The user's desktop folder; false, after the box "失败" saying why, when there is none.
bool FindDesktop(std::wstring& folder) {
    // shell32 comes in with the first shortcut: a start that makes none never loads it.
    const auto knownFolderPath =
        base::SystemFunction<decltype(&::SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
    if (knownFolderPath == nullptr) {
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle),
                           LastErrorReason(base::Say(base::UiText::kNoDesktop)));
        return false;
    }
    wchar_t* found = nullptr;
    const HRESULT hr = knownFolderPath(FOLDERID_Desktop, 0, nullptr, &found);
    const std::unique_ptr<wchar_t, CoTaskMemDelete> desktop(found);
    if (FAILED(hr) || desktop == nullptr) {
        const char* noDesktop = base::Say(base::UiText::kNoDesktop);
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle),
                           FAILED(hr) ? FailureReason(noDesktop, hr) : noDesktop);
        return false;
    }
    folder = desktop.get();
    return true;
}

// A shortcut's name as the desktop shows it, without ".lnk".
std::string ShownName(std::wstring fileName) {
    fileName.resize(fileName.size() - 4);
    return base::WideToUtf8(fileName);
}

}  // namespace

void CreateDesktopShortcut(const std::string& account, bool invisible) {
    std::wstring desktop;
    if (!FindDesktop(desktop)) return;
    const std::wstring steamExe = base::ReadRegistryWideText(L"Software\\Valve\\Steam", L"SteamExe");
    const ShortcutResult result =
        WriteAccountShortcut(desktop, account, ProgramPathWide(), steamExe, invisible);
    if (!result.written) {
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle), result.reason);
        return;
    }
    ShowProgramMessage(
        base::Say(base::UiText::kShortcutCreatedTitle),
        base::SayWith(base::UiText::kShortcutCreated,
                      ShownName(ShortcutFileName(base::Utf8ToWide(account), InvisibleWord(invisible)))));
}

void CreateGameDesktopShortcut(const std::string& account, const std::string& gameNameUtf8,
                               std::uint32_t appId) {
    std::wstring desktop;
    if (!FindDesktop(desktop)) return;
    const std::wstring steamExe = base::ReadRegistryWideText(L"Software\\Valve\\Steam", L"SteamExe");
    const ShortcutResult result =
        WriteGameShortcut(desktop, account, gameNameUtf8, appId, ProgramPathWide(), steamExe);
    if (!result.written) {
        ShowProgramMessage(base::Say(base::UiText::kFailedTitle), result.reason);
        return;
    }
    const std::wstring gameWide = Utf8ToWide(gameNameUtf8);
    ShowProgramMessage(base::Say(base::UiText::kShortcutCreatedTitle),
                       base::SayWith(base::UiText::kGameShortcutCreated,
                                     ShownName(GameShortcutFileName(base::Utf8ToWide(account), gameWide)),
                                     base::WideToUtf8(gameWide)));
}
