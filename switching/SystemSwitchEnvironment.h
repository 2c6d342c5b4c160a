#pragma once
// The switch procedure's environment on the real system: process control, the registry of
// HKEY_CURRENT_USER, Steam's files, a message box and the program's end.
#include <cstddef>

#include "base/Handles.h"
#include "switching/ProcessControl.h"
#include "switching/SwitchEnvironment.h"
#include "ui/Toolkit.h"

class SystemSwitchEnvironment final : public SwitchEnvironment {
public:
    using MessageFunction = void (*)(const std::string& title, const std::string& text);
    using NoticeFunction = void (*)();
    // Takes the place of the program's end after a switch, told the outcome.
    using EndFunction = void (*)(Outcome outcome);
    // The program's box that asks while objects are waited on (ui::AskMessageBoxWhileWaiting).
    using AskFunction = ui::BoxChoice (*)(const std::string& title, const std::string& text,
                                          const std::string& acceptCaption, const std::string& cancelCaption,
                                          const HANDLE* waited, std::size_t count);
    // showMessage is the program's message box (owned by the main window); showStopping tells
    // the window that the client is being asked to quit (may be null); endProgram, where the
    // program goes on after a switch (the notification-area resident) or ends with another code,
    // takes the place of the program's end (null: the program ends with the outcome's code); ask is the box
    // that asks before a forced end (null: the toolkit's, without an owner).
    explicit SystemSwitchEnvironment(MessageFunction showMessage, NoticeFunction showStopping = nullptr,
                                     EndFunction endProgram = nullptr, AskFunction ask = nullptr) noexcept
        : showMessage_(showMessage), showStopping_(showStopping), endProgram_(endProgram), ask_(ask) {}
    ~SystemSwitchEnvironment() override;
    SystemSwitchEnvironment(const SystemSwitchEnvironment&) = delete;
    SystemSwitchEnvironment& operator=(const SystemSwitchEnvironment&) = delete;

    [[nodiscard]] bool AcquireSwitchLock(int milliseconds) override;
    [[nodiscard]] bool ListClients(ClientProcesses& clients) override;
    void HoldClients(const std::vector<std::uint32_t>& ids) override;
    [[nodiscard]] std::uint32_t StartHeldProcess(const std::wstring& applicationPathWide,
                                                 const std::wstring& workingDirectoryWide, int hidden,
                                                 const std::wstring& commandLineWide) override;
    [[nodiscard]] std::vector<std::uint32_t> HeldClients() override;
    [[nodiscard]] std::vector<std::uint32_t> HeldRunning(bool& endable) override;
    void WaitForHeld(int milliseconds) override;
    void TerminateHeld() override;
    void ReleaseHeld() override;
    void ShowStopping() override;
    [[nodiscard]] bool RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                               const std::wstring& textWide) override;
    [[nodiscard]] bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                                          std::uint32_t value) override;
    [[nodiscard]] std::wstring RegistryReadWideText(const std::string& key,
                                                    const std::string& valueName) override;
    [[nodiscard]] bool RegistryReadDword(const std::string& key, const std::string& valueName,
                                         std::uint32_t& value) override;
    [[nodiscard]] bool FileExists(const std::wstring& pathWide) override;
    [[nodiscard]] std::wstring ProcessImagePath(std::uint32_t processId) override;
    [[nodiscard]] bool IsClientOfThisSession(std::uint32_t processId) override;
    [[nodiscard]] std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                             const std::wstring& workingDirectoryWide, int hidden,
                                             const std::wstring& commandLineWide) override;
    [[nodiscard]] SteamFileRead ReadSteamFile(const std::wstring& pathWide, std::string& bytes) override;
    SteamFileOutcome PatchSteamFile(const std::wstring& pathWide, const SteamFilePlan& plan) override;
    SteamFileOutcome RestoreSteamFile(const std::wstring& pathWide, const std::string& bytes,
                                      std::string_view replacing) override;
    [[nodiscard]] std::wstring SaveKeptCopy(const std::wstring& pathWide, const std::string& bytes) override;
    [[nodiscard]] std::wstring SaveRemovedCopy(const std::wstring& pathWide,
                                               const std::string& bytes) override;
    [[nodiscard]] bool SteamFileIsReadOnly(const std::wstring& pathWide) override;
    [[nodiscard]] std::string MessageTextFromWide(const std::wstring& textWide) override;
    [[nodiscard]] std::uint64_t NowUnixSeconds() override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    [[nodiscard]] WaitingAnswer AskWhileWaiting(const std::vector<std::uint32_t>& ids,
                                                const std::string& title, const std::string& text,
                                                const std::string& acceptCaption,
                                                const std::string& cancelCaption) override;
    void EndProgram(Outcome outcome) override;

private:
    MessageFunction showMessage_;
    NoticeFunction showStopping_;
    EndFunction endProgram_;
    AskFunction ask_;
    // The clients of the stop under way, by their handles.
    std::vector<HeldProcess> held_;
    // The switch lock, once taken (owned: released when the environment goes).
    base::UniqueKernelHandle lock_;
    bool lockOwned_ = false;
};

// The name of the switch lock: a mutex in this Windows session's namespace.
inline constexpr const wchar_t* kSwitchLockName = L"Local\\Sorvella.Switch";
