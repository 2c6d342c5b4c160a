// Sorvella.ini on the real file system, in a folder of the test's own given as %APPDATA%: a
// read-only file is read and used and its change refused byte for byte; a second writer waits for
// the first's mutex and is told when it stays taken, and nothing is lost; an abandoned mutex is
// taken.
#include "settings/SettingsFileIo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/Handles.h"

namespace {

constexpr const char* kKey = "76561198000000001";

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

SettingDecision PinOf(const std::string& section) {
    return [section](const Settings& now, SettingChange& change) {
        change.section = section;
        change.key = SettingKey::Pin;
        change.valueUtf8 = std::to_string(NextPin(now));
    };
}

class SettingsFileIo : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        root_ = std::wstring(temp) + L"sorvella-settings-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\Sorvella").c_str(), nullptr);
        path_ = root_ + L"\\Sorvella\\Sorvella.ini";
        wchar_t old[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH);
        oldAppData_ = length > 0 && length < MAX_PATH ? std::wstring(old, length) : std::wstring();
        SetEnvironmentVariableW(L"APPDATA", root_.c_str());
        SettingsRead read;
        ReadSettingsFile(read);
        // Only when no Sorvella.ini lies beside the test program does the test's own file count.
        ASSERT_EQ(read.pathWide, path_);
    }
    void TearDown() override {
        SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        for (const wchar_t* name : {L"", L".bak"}) DeleteFileW((path_ + name).c_str());
        RemoveDirectoryW((root_ + L"\\Sorvella").c_str());
        RemoveDirectoryW(root_.c_str());
        SetEnvironmentVariableW(L"APPDATA", oldAppData_.empty() ? nullptr : oldAppData_.c_str());
    }

    std::wstring root_, path_, oldAppData_;
};

TEST_F(SettingsFileIo, AReadOnlyFileIsReadAndUsedAndItsChangeRefusedByteForByte) {
    const std::string bytes = "  [76561198000000001] ; main\r\n\tnote = kept \r\npin=2\r\n";
    WriteBytes(path_, bytes);
    ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
    SettingsRead read;
    ReadSettingsFile(read);
    EXPECT_EQ(read.problem, SettingsProblem::None);
    EXPECT_TRUE(read.readOnly);
    const AccountSettings* own = read.settings.Find(kKey);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->noteUtf8, "kept");
    EXPECT_EQ(own->pin, 2u);

    SettingsRead result;
    EXPECT_FALSE(ChangeSettingsFile(PinOf("76561198000000002"), result));
    EXPECT_EQ(result.problem, SettingsProblem::ReadOnly);
    EXPECT_NE(SettingsProblemDetail(result).find("文件为只读"), std::string::npos);
    EXPECT_EQ(ReadBytes(path_), bytes);
    EXPECT_EQ(GetFileAttributesW((path_ + L".bak").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A second Sorvella, here a thread, holds the file's mutex: the change waits, then is told and
// writes nothing; once the mutex is free, the change is made over the other's.
TEST_F(SettingsFileIo, ASecondWriterWaitsForTheFirstAndIsToldWhenItStays) {
    WriteBytes(path_, "[76561198000000001]\r\npin=1\r\n");
    const std::wstring name = SettingsMutexNameOf(path_);
    EXPECT_EQ(name.rfind(L"Local\\Sorvella.Settings.", 0), 0u);
    base::UniqueKernelHandle taken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    base::UniqueKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    struct Writer {
        std::wstring name, path;
        HANDLE taken, release;
    } writer{name, path_, taken.Get(), release.Get()};
    const auto run = [](void* argument) -> DWORD {
        auto& w = *static_cast<Writer*>(argument);
        const HANDLE mutex = CreateMutexW(nullptr, TRUE, w.name.c_str());
        // The other writer's own change, made while it holds the mutex.
        std::ofstream(w.path.c_str(), std::ios::binary | std::ios::app)
            << "\r\n[76561198000000002]\r\npin=2\r\n";
        SetEvent(w.taken);
        WaitForSingleObject(w.release, INFINITE);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return 0;
    };
    base::UniqueKernelHandle thread(CreateThread(nullptr, 0, run, &writer, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(taken.Get(), 10000), WAIT_OBJECT_0);
    const std::string during = ReadBytes(path_);

    SettingsRead result;
    EXPECT_FALSE(ChangeSettingsFile(PinOf("76561198000000003"), result));
    EXPECT_EQ(result.problem, SettingsProblem::AnotherWriter);
    EXPECT_NE(SettingsProblemDetail(result).find("另一个 Sorvella 正在写入"), std::string::npos);
    EXPECT_EQ(ReadBytes(path_), during);

    SetEvent(release.Get());
    ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ChangeSettingsFile(PinOf("76561198000000003"), result));
    EXPECT_EQ(ReadBytes(path_),
              "[76561198000000001]\r\npin=1\r\n\r\n[76561198000000002]\r\npin=2\r\n\r\n"
              "[76561198000000003]\r\npin=3\r\n");
}

// A writer that ended while holding the mutex leaves it abandoned: the next one takes it.
TEST_F(SettingsFileIo, AnAbandonedMutexIsTaken) {
    WriteBytes(path_, "[76561198000000001]\r\npin=1\r\n");
    std::wstring name = SettingsMutexNameOf(path_);
    const auto run = [](void* argument) -> DWORD {
        // Ends without releasing it, and without closing it.
        CreateMutexW(nullptr, TRUE, static_cast<const std::wstring*>(argument)->c_str());
        return 0;
    };
    base::UniqueKernelHandle thread(CreateThread(nullptr, 0, run, &name, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
    SettingsRead result;
    EXPECT_TRUE(ChangeSettingsFile(PinOf("76561198000000002"), result));
    EXPECT_EQ(ReadBytes(path_), "[76561198000000001]\r\npin=1\r\n\r\n[76561198000000002]\r\npin=2\r\n");
}

}  // namespace
