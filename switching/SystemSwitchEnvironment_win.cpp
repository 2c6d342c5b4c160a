#include <windows.h>

#include <vector>

#include "base/Handles.h"
#include "base/ProgramEnd.h"
#include "switching/ProcessControl.h"
#include "switching/SystemSwitchEnvironment.h"

namespace {
// The first read goes into a buffer of this size; a longer value gets one of its own size.
constexpr DWORD kFirstReadSize = 1024;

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
    base::UniqueKey opened;
    if (RegOpenKeyA(HKEY_CURRENT_USER, key.c_str(), opened.Put()) != ERROR_SUCCESS) return {};
    std::vector<BYTE> buffer(kFirstReadSize);
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = ERROR_MORE_DATA;
    // The value can grow between two reads; ask again until it fits.
    while (status == ERROR_MORE_DATA) {
        size = static_cast<DWORD>(buffer.size());
        status = RegQueryValueExA(opened.Get(), valueName.c_str(), nullptr, &type, buffer.data(), &size);
        if (status == ERROR_MORE_DATA) buffer.resize(size > buffer.size() ? size : buffer.size() * 2);
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    // The text runs to its first zero byte, and never past the data the system returned.
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    const std::size_t length = strnlen(text, size);
    return std::string(text, length);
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
