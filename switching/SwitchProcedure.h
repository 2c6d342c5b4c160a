#pragma once
// The switch procedure and its callers' logic, on a small interface in front of the system
// (processes, registry, message box, program end), so that every outcome can be walked with
// a fake. Plain C++: the system half is SystemSwitchEnvironment.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/SteamFile.h"
#include "switching/UnwrittenFiles.h"

// The key of the Steam client's values under HKEY_CURRENT_USER.
inline constexpr const char* kSteamKey = "Software\\Valve\\Steam";
// The client's own key, where it says which account is signed in (DWORD ActiveUser, 0 for none).
inline constexpr const char* kActiveProcessKey = "Software\\Valve\\Steam\\ActiveProcess";
// The only process the switch ever stops or looks for.
inline constexpr const char* kSteamProcessName = "steam.exe";
// How long the client may take to quit once asked, as it saves its files on the way out.
inline constexpr int kShutdownWaitMilliseconds = 10000;
// How long a client that had to be terminated may take to go away.
inline constexpr int kTerminateWaitMilliseconds = 500;
// How long a switch waits for another Sorvella's switch on this session to end.
inline constexpr int kSwitchLockWaitMilliseconds = 20000;
// Steam's files a switch patches, under the Steam folder.
inline constexpr const wchar_t* kLoginUsersFile = L"\\config\\loginusers.vdf";
inline constexpr const wchar_t* kConfigFile = L"\\config\\config.vdf";

// The Steam clients running: the ids of this Windows session's, and whether one of another
// session (or of a session that could not be read) runs: signed-in users share Steam's folder,
// so its files are then left alone, and the user is told.
struct ClientProcesses {
    std::vector<std::uint32_t> own;
    bool othersRunning = false;
};

// What the switch needs from the system. Registry values live under HKEY_CURRENT_USER. Paths,
// the account name and the client's command line are UTF-16 (named "Wide"), so they reach the
// system's W functions unchanged on every code page; messages are code-page-936 text.
class SwitchEnvironment {
public:
    virtual ~SwitchEnvironment() = default;
    // Takes the lock that lets one switch run at a time on this Windows session, waiting at most
    // the given time while dispatching messages; false when another switch still holds it. The
    // lock is held until the environment goes (or the program ends).
    [[nodiscard]] virtual bool AcquireSwitchLock(int milliseconds) = 0;
    // False when the processes could not be listed: nobody can tell whether the client runs.
    [[nodiscard]] virtual bool ListClients(ClientProcesses& clients) = 0;
    // Waits until these processes have ended, at most the given time, while dispatching the
    // thread's messages.
    virtual void WaitForProcesses(const std::vector<std::uint32_t>& ids, int milliseconds) = 0;
    virtual void TerminateProcesses(const std::vector<std::uint32_t>& ids) = 0;
    // The switch is about to wait for the client to quit: the window says so.
    virtual void ShowStopping() = 0;
    // Whether the value was written (REG_SZ, the UTF-16 text with its terminating zero).
    [[nodiscard]] virtual bool RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                                       const std::wstring& textWide) = 0;
    [[nodiscard]] virtual bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                  std::uint32_t value) = 0;
    // A REG_SZ or REG_EXPAND_SZ value as it stands; empty when missing or of another type.
    [[nodiscard]] virtual std::wstring RegistryReadWideText(const std::string& key,
                                                            const std::string& valueName) = 0;
    // A DWORD value; false when missing or of another type.
    [[nodiscard]] virtual bool RegistryReadDword(const std::string& key, const std::string& valueName,
                                                 std::uint32_t& value) = 0;
    // Whether a file (not a folder) has this path.
    [[nodiscard]] virtual bool FileExists(const std::wstring& pathWide) = 0;
    // The full path of a running process's program; empty when it cannot be learnt.
    [[nodiscard]] virtual std::wstring ProcessImagePath(std::uint32_t processId) = 0;
    // Whether the process id names a running steam.exe of this Windows session
    // (IsClientOfSession, SignedInClient.h).
    [[nodiscard]] virtual bool IsClientOfThisSession(std::uint32_t processId) = 0;
    // Process id, or 0 when no process was created.
    [[nodiscard]] virtual std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                                     const std::wstring& workingDirectoryWide, int hidden,
                                                     const std::wstring& commandLineWide) = 0;
    // Steam's files (SteamFileIo.h): read, patched in place, put back, kept in a copy.
    [[nodiscard]] virtual SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes) = 0;
    virtual SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan) = 0;
    // As PatchSteamFile, the bytes as read first saved as <file><copySuffix> (replacing only an
    // earlier such copy); when that copy cannot be saved nothing is written (WriteFailed).
    virtual SteamFileOutcome PatchSteamFileSavingOriginal(const std::wstring& pathWide,
                                                          const SteamFilePlan& plan,
                                                          std::wstring_view copySuffix) = 0;
    virtual SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes) = 0;
    [[nodiscard]] virtual std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes) = 0;
    // Whether the file's read-only attribute is set (as root under Wine a write would succeed).
    [[nodiscard]] virtual bool SteamFileIsReadOnly(const std::wstring& pathWide) = 0;
    // A UTF-16 text (a path) as code-page-936 text for a message.
    [[nodiscard]] virtual std::string MessageTextFromWide(const std::wstring& textWide) = 0;
    // Seconds since 1970-01-01 UTC.
    [[nodiscard]] virtual std::uint64_t NowUnixSeconds() = 0;
    // The program's modal message box; returns when it is closed.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // Ends the program with exit code 0. The real one does not return; the procedures below
    // return at once after calling it, so a fake may.
    virtual void EndProgram() = 0;
};

enum class SwitchOutcome {
    NoAccountSelected,    // message, stay
    SteamStillRunning,    // message, then the program ends or the caller goes on
    RegistryWriteFailed,  // message, stay
    StartFailed,          // message, stay
    Started,              // the program ends
    NothingEntered,       // the input box gave no name: nothing happens
    InputBoxMissing,      // no input box on this system: message, stay
    StateNotWritable,     // the sign-in state cannot be set: message, then the end or stay
};

// The file that keeps an account's persona state: userdata\<accountId>\config\localconfig.vdf.
[[nodiscard]] std::wstring LocalConfigPath(const std::wstring& steamPathWide, std::uint64_t accountId);

// The Steam client's command line: the quoted SteamExe path, one blank, then the pass-through
// arguments (each already preceded by its own blank).
[[nodiscard]] std::wstring SteamCommandLine(std::wstring_view steamExeWide,
                                            std::wstring_view passThroughWide);

// The program that asks this session's clients to quit ("PROGRAM" -shutdown): SteamExe when it
// names an existing file, else the image of the first client whose image can be read, else
// SteamPath\steam.exe when it exists; empty when there is none.
[[nodiscard]] std::wstring RequestProgram(const std::wstring& steamExeWide, const std::wstring& steamPathWide,
                                          const ClientProcesses& clients, SwitchEnvironment& env);

// Switches the client to the account, in this order:
//  1. stop: this session's clients are asked to quit (RequestProgram; with none, nothing is
//     stopped) after Steam's files they may save were kept as they read; what outlives the wait
//     is terminated;
//  2. put back: only after a forced end, each kept file the end damaged (missing, no longer
//     parses, loginusers.vdf with fewer records); a file that cannot be judged or put back is
//     left as it is, its kept bytes saved in a copy beside it (SaveKeptCopy) and not patched;
//  3. the registry values AutoLoginUser and RememberPassword (refused: the stopped client is
//     started again, then the box "写入失败");
//  4. mark: the account in Steam's files, patched in place (when no client of another session
//     runs);
//  5. start the client (from the program the request used, or SteamExe when none ran) and end.
// Without a sign-in state, Launch on the account the running client has signed in now (the
// client's ActiveProcess: ActiveUser, not 0, the account id of a record the picker lists under
// that name, A to Z folded; pid a running client of this session) stops nothing and changes no
// file: it writes the registry values (refused: "写入失败"), starts the program RequestProgram
// picks with the pass-through arguments, which the running client takes over (none: "运行失败"),
// and ends.
//
// A client still running after the stop ends the program when endWhenSteamRuns is set. What was
// not written is told in one box (UnwrittenFiles.h) after the client has started or after the
// failure's own box.
//
// A sign-in state other than Keep is set in Steam's files too: before anything is stopped the
// procedure checks that its values can be written (otherwise the box "无法设置登录状态", and from
// the command line the end); a value that cannot be written once the client has ended is told
// in the same box after the client has started.
//
// defaultState is the account's own default, used when no state is given (Keep) and the account
// is not the one signed in now: a default never turns a hand-over into a full switch.
SwitchOutcome RunSwitch(const std::wstring& accountWide, bool endWhenSteamRuns,
                        std::wstring_view passThroughWide, SwitchEnvironment& env,
                        SignInState state = SignInState::Keep, SignInState defaultState = SignInState::Keep);

// The Launch button: selectedIndex counts from 1, 0 when the picker is empty.
SwitchOutcome RunLaunchSelected(int selectedIndex, const std::wstring& selectedTextWide,
                                std::wstring_view passThroughWide, SwitchEnvironment& env,
                                SignInState state = SignInState::Keep,
                                SignInState defaultState = SignInState::Keep);

// The New button once the input box has closed: inputWide is what the box handed back.
SwitchOutcome RunPrepareNewAccount(const std::wstring& inputWide, std::wstring_view passThroughWide,
                                   SwitchEnvironment& env);

// The New button: without the system's input box (TaskDialogIndirect missing) a message says so;
// otherwise askName shows the box and hands back its result text, which RunPrepareNewAccount
// takes on.
SwitchOutcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::wstring()>& askName,
                                std::wstring_view passThroughWide, SwitchEnvironment& env);

// UTF-16 as UTF-8 (a lone surrogate becomes U+FFFD), as Steam's files hold names.
[[nodiscard]] std::string WideToUtf8(std::wstring_view textWide);

// Whether a name, its line breaks already removed, names no account: empty, or blanks only (the
// input box hands back 512 blanks when it was closed without its first button).
[[nodiscard]] bool IsNoAccountEntered(std::wstring_view nameWide) noexcept;

// Removes every CR LF pair (a line break typed into the field); lone CR or LF characters stay.
[[nodiscard]] std::wstring RemoveCrLfPairs(std::wstring_view textWide);
