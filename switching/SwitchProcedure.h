#pragma once
// The switch procedure and its callers' logic, on a small interface in front of the system
// (processes, registry, message box, program end), so that every outcome can be walked with
// a fake. Plain C++: the system half is SystemSwitchEnvironment.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The key of the Steam client's values under HKEY_CURRENT_USER.
inline constexpr const char* kSteamKey = "Software\\Valve\\Steam";
// The only process the switch ever stops or looks for.
inline constexpr const char* kSteamProcessName = "steam.exe";
// The longest the switch lets the stopped client take to go away.
inline constexpr int kStopWaitMilliseconds = 500;
// What a process lookup gives when no such process runs.
inline constexpr long long kNoProcess = -1;
// What a process lookup gives when the list of processes could not be taken: nobody can tell
// whether the client still runs.
inline constexpr long long kProcessLookupFailed = -2;

// What the switch needs from the system. Registry values live under HKEY_CURRENT_USER. Paths,
// the account name and the client's command line are UTF-16 (named "Wide"), so they reach the
// system's W functions unchanged on every code page; messages are code-page-936 text.
class SwitchEnvironment {
public:
    virtual ~SwitchEnvironment() = default;
    virtual void KillProcessByName(const std::string& name) = 0;
    // Waits until the process the last KillProcessByName stopped has ended, at most the given
    // time, while dispatching the thread's messages. Returns at once when it stopped none.
    virtual void WaitForStoppedProcess(int milliseconds) = 0;
    // Process id; kNoProcess when no such process runs, kProcessLookupFailed when the processes
    // could not be listed.
    [[nodiscard]] virtual long long FindProcessByName(const std::string& name) = 0;
    // Whether the value was written (REG_SZ, the UTF-16 text with its terminating zero).
    [[nodiscard]] virtual bool RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                                       const std::wstring& textWide) = 0;
    [[nodiscard]] virtual bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                  std::uint32_t value) = 0;
    // A REG_SZ or REG_EXPAND_SZ value as it stands; empty when missing or of another type.
    [[nodiscard]] virtual std::wstring RegistryReadWideText(const std::string& key,
                                                            const std::string& valueName) = 0;
    // Process id, or 0 when no process was created.
    [[nodiscard]] virtual std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                                     const std::wstring& workingDirectoryWide, int hidden,
                                                     const std::wstring& commandLineWide) = 0;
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
};

// The Steam client's command line: the quoted SteamExe path, one blank, then the pass-through
// arguments (each already preceded by its own blank).
[[nodiscard]] std::wstring SteamCommandLine(std::wstring_view steamExeWide,
                                            std::wstring_view passThroughWide);

// Stops the client, writes AutoLoginUser and RememberPassword, starts the client and ends the
// program. Each failure is told in a message box; a client still running after the stop ends
// the program when endWhenSteamRuns is set.
SwitchOutcome RunSwitch(const std::wstring& accountWide, bool endWhenSteamRuns,
                        std::wstring_view passThroughWide, SwitchEnvironment& env);

// The Launch button: selectedIndex counts from 1, 0 when the picker is empty.
SwitchOutcome RunLaunchSelected(int selectedIndex, const std::wstring& selectedTextWide,
                                std::wstring_view passThroughWide, SwitchEnvironment& env);

// The New button once the input box has closed: inputWide is what the box handed back.
SwitchOutcome RunPrepareNewAccount(const std::wstring& inputWide, std::wstring_view passThroughWide,
                                   SwitchEnvironment& env);

// The New button: without the system's input box (TaskDialogIndirect missing) a message says so;
// otherwise askName shows the box and hands back its result text, which RunPrepareNewAccount
// takes on.
SwitchOutcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::wstring()>& askName,
                                std::wstring_view passThroughWide, SwitchEnvironment& env);

// Whether a name, its line breaks already removed, names no account: empty, or blanks only (the
// input box hands back 512 blanks when it was closed without its first button).
[[nodiscard]] bool IsNoAccountEntered(std::wstring_view nameWide) noexcept;

// Removes every CR LF pair (a line break typed into the field); lone CR or LF characters stay.
[[nodiscard]] std::wstring RemoveCrLfPairs(std::wstring_view textWide);
