#pragma once
// The switch procedure's environment on the real system: process control, the registry of
// HKEY_CURRENT_USER, a message box and the program's end.
#include "base/Handles.h"
#include "switching/SwitchProcedure.h"

class SystemSwitchEnvironment final : public SwitchEnvironment {
public:
    using MessageFunction = void (*)(const std::string& title, const std::string& text);
    // showMessage is the program's message box (owned by the main window).
    explicit SystemSwitchEnvironment(MessageFunction showMessage) noexcept : showMessage_(showMessage) {}

    void KillProcessByName(const std::string& name) override;
    void WaitForStoppedProcess(int milliseconds) override;
    [[nodiscard]] long long FindProcessByName(const std::string& name) override;
    [[nodiscard]] bool RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                               const std::wstring& textWide) override;
    [[nodiscard]] bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                                          std::uint32_t value) override;
    [[nodiscard]] std::wstring RegistryReadWideText(const std::string& key,
                                                    const std::string& valueName) override;
    [[nodiscard]] std::uint32_t StartProcess(const std::wstring& applicationPathWide,
                                             const std::wstring& workingDirectoryWide, int hidden,
                                             const std::wstring& commandLineWide) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    void EndProgram() override;

private:
    MessageFunction showMessage_;
    // The process the last KillProcessByName stopped, kept open to wait for its end.
    base::UniqueKernelHandle stopped_;
};
