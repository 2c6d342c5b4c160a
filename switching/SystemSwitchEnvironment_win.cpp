#include <windows.h>

#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "base/Registry.h"
#include "switching/ProcessControl.h"
#include "switching/SystemSwitchEnvironment.h"

namespace {
// Opens or creates the key for writing and sets one value. Written only when RegSetValueExA
// succeeded.
bool WriteValue(const std::string& key, const std::string& valueName, DWORD type, const void* data,
                DWORD size) noexcept {
    base::UniqueKey opened;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, opened.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(opened.Get(), valueName.c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}
}  // namespace

void SystemSwitchEnvironment::KillProcessByName(const std::string& name) { ::KillProcessByName(name); }

void SystemSwitchEnvironment::WaitPumping(int milliseconds) { ::WaitPumping(milliseconds); }

long long SystemSwitchEnvironment::FindProcessByName(const std::string& name) {
    return ::FindProcessByName(name);
}

bool SystemSwitchEnvironment::RegistryWriteString(const std::string& key, const std::string& valueName,
                                                  const std::string& text) {
    // The data is the text with its terminating zero.
    return WriteValue(key, valueName, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool SystemSwitchEnvironment::RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                 std::uint32_t value) {
    const DWORD data = value;
    return WriteValue(key, valueName, REG_DWORD, &data, sizeof(data));
}

std::string SystemSwitchEnvironment::RegistryReadText(const std::string& key, const std::string& valueName) {
    return base::ReadRegistryText(key.c_str(), valueName.c_str());
}

std::uint32_t SystemSwitchEnvironment::StartProcess(const std::string& applicationPath,
                                                    const std::string& workingDirectory, int hidden,
                                                    const std::string& commandLine) {
    return ::StartProcess(applicationPath, workingDirectory, hidden, commandLine);
}

void SystemSwitchEnvironment::ShowMessage(const std::string& title, const std::string& text) {
    showMessage_(title, text);
}

void SystemSwitchEnvironment::EndProgram() { base::EndProgram(0); }
