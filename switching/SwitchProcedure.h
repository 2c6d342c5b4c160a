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
// How long the switch lets the stopped client go away.
inline constexpr int kStopWaitMilliseconds = 500;

// What the switch needs from the system. Registry values live under HKEY_CURRENT_USER.
class SwitchEnvironment {
public:
    virtual ~SwitchEnvironment() = default;
    virtual void KillProcessByName(const std::string& name) = 0;
    virtual void WaitPumping(int milliseconds) = 0;
    // Process id, or -1 when no such process runs.
    [[nodiscard]] virtual long long FindProcessByName(const std::string& name) = 0;
    // Whether the value was written (REG_SZ, the text with its terminating zero).
    [[nodiscard]] virtual bool RegistryWriteString(const std::string& key, const std::string& valueName,
                                                   const std::string& text) = 0;
    [[nodiscard]] virtual bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                  std::uint32_t value) = 0;
    // A REG_SZ or REG_EXPAND_SZ value as it stands; empty when missing or of another type.
    [[nodiscard]] virtual std::string RegistryReadText(const std::string& key,
                                                       const std::string& valueName) = 0;
    // Process id, or 0 when no process was created.
    [[nodiscard]] virtual std::uint32_t StartProcess(const std::string& applicationPath,
                                                     const std::string& workingDirectory, int hidden,
                                                     const std::string& commandLine) = 0;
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
[[nodiscard]] std::string SteamCommandLine(std::string_view steamExe, std::string_view passThroughArguments);

// Stops the client, writes AutoLoginUser and RememberPassword, starts the client and ends the
// program. Each failure is told in a message box; a client still running after the stop ends
// the program when endWhenSteamRuns is set.
SwitchOutcome RunSwitch(const std::string& account, bool endWhenSteamRuns,
                        std::string_view passThroughArguments, SwitchEnvironment& env);

// The Launch button: selectedIndex counts from 1, 0 when the picker is empty.
SwitchOutcome RunLaunchSelected(int selectedIndex, const std::string& selectedText,
                                std::string_view passThroughArguments, SwitchEnvironment& env);

// The New button once the input box has closed: inputText is what the box handed back.
SwitchOutcome RunPrepareNewAccount(const std::string& inputText, std::string_view passThroughArguments,
                                   SwitchEnvironment& env);

// The New button: without the system's input box (TaskDialogIndirect missing) a message says so;
// otherwise askName shows the box and hands back its result text, which RunPrepareNewAccount
// takes on.
SwitchOutcome RunNewAccountFlow(bool inputBoxAvailable, const std::function<std::string()>& askName,
                                std::string_view passThroughArguments, SwitchEnvironment& env);

// Whether the input box's result names no account: empty, or the 512 blanks it holds when the
// dialog was closed without its first button.
[[nodiscard]] bool IsNoAccountEntered(std::string_view inputText) noexcept;

// Removes every CR LF pair (a line break typed into the field); lone CR or LF bytes stay.
[[nodiscard]] std::string RemoveCrLfPairs(std::string_view text);
