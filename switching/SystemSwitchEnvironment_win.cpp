#include <windows.h>

#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "base/Registry.h"
#include "base/Text.h"
#include "switching/ProcessControl.h"
#include "switching/SystemSwitchEnvironment.h"

namespace {
// Opens or creates the key for writing and sets one value with the W functions. Written only
// when RegSetValueExW succeeded.
bool WriteValue(const std::string& key, const std::string& valueName, DWORD type, const void* data,
                DWORD size) {
    const std::wstring keyWide = base::Cp936ToWide(key);
    const std::wstring valueNameWide = base::Cp936ToWide(valueName);
    base::UniqueKey opened;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyWide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, opened.Put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(opened.Get(), valueNameWide.c_str(), 0, type, static_cast<const BYTE*>(data),
                          size) == ERROR_SUCCESS;
}
}  // namespace

void SystemSwitchEnvironment::KillProcessByName(const std::string& name) {
    stopped_ = ::KillProcessByName(name);
}

void SystemSwitchEnvironment::WaitForStoppedProcess(int milliseconds) {
    WaitForProcessPumping(stopped_.Get(), milliseconds);
    stopped_.Reset();
}

long long SystemSwitchEnvironment::FindProcessByName(const std::string& name) {
    return ::FindProcessByName(name);
}

bool SystemSwitchEnvironment::RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                                      const std::wstring& textWide) {
    // The data is the UTF-16 text with its terminating zero, its size in bytes.
    return WriteValue(key, valueName, REG_SZ, textWide.c_str(),
                      static_cast<DWORD>((textWide.size() + 1) * sizeof(wchar_t)));
}

bool SystemSwitchEnvironment::RegistryWriteDword(const std::string& key, const std::string& valueName,
                                                 std::uint32_t value) {
    const DWORD data = value;
    return WriteValue(key, valueName, REG_DWORD, &data, sizeof(data));
}

std::wstring SystemSwitchEnvironment::RegistryReadWideText(const std::string& key,
                                                           const std::string& valueName) {
    return base::ReadRegistryWideText(base::Cp936ToWide(key).c_str(), base::Cp936ToWide(valueName).c_str());
}

std::uint32_t SystemSwitchEnvironment::StartProcess(const std::wstring& applicationPathWide,
                                                    const std::wstring& workingDirectoryWide, int hidden,
                                                    const std::wstring& commandLineWide) {
    return ::StartProcess(applicationPathWide, workingDirectoryWide, hidden, commandLineWide);
}

void SystemSwitchEnvironment::ShowMessage(const std::string& title, const std::string& text) {
    showMessage_(title, text);
}

void SystemSwitchEnvironment::EndProgram() { base::EndProgram(0); }
