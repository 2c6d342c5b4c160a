// Who is signed in: the rule as a table, the reader and the watch of ActiveProcess on the real
// registry, and the mark on the real main window following a change while the loop waits.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AccountPicker.h"
#include "app/AccountPickerView.h"
#include "app/ActiveProcess_win.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "app/SignedInAccount.h"
#include "app/StartUp.h"
#include "base/Handles.h"
#include "ui/Toolkit.h"
#include "unit/ui/AccessibleReader.h"

namespace {

// The tests create this key under HKEY_CURRENT_USER and delete its whole tree before and after
// each test.
constexpr const wchar_t* kActiveProcess = L"Software\\Valve\\Steam\\ActiveProcess";

// Keys 76561197960265728 + id.
AccountRecords Records() {
    // Five records: a listed one, an unlisted one, two listed ones sharing an id, and one whose
    // key is no SteamID64. Their positions count from 1.
    AccountRecords records;
    records.Append(SteamAccount{"alice", "Alice", "1", "0", "", "76561197960265729"});  // id 1
    records.Append(SteamAccount{"old", "Old", "0", "0", "", "76561197960265730"});      // id 2, not listed
    // 76561198012345678 − 76561197960265728 = 52079950, the ActiveUser value the later tests
    // write.
    records.Append(SteamAccount{"bob", "Bob", "1", "1", "", "76561198012345678"});      // id 52079950
    records.Append(SteamAccount{"bob2", "Bob", "1", "0", "", "76561198012345678"});     // the same id again
    records.Append(SteamAccount{"odd", "Odd", "1", "0", "", "1234"});                   // no SteamID64
    return records;
}

TEST(SignedInPosition, ListedAccountOfTheActiveUserWhileItsClientRunsHere) {
    const AccountRecords records = Records();
    const struct {
        const char* name;
        std::uint32_t activeUser;
        bool clientRunsHere;
        std::size_t position;
    } cases[] = {
        {"a listed account, its client running here", 1, true, 1},
        {"the first listed record of the id", 52079950, true, 3},
        {"the client's pid is dead or another session's", 1, false, 0},
        {"nobody signed in", 0, true, 0},
        {"an id no record has", 7, true, 0},
        {"the id of a record that is not listed", 2, true, 0},
        {"a key that is no SteamID64", 1234, true, 0},
    };
    // Only the first listed record carrying the id counts, and only while the client runs here;
    // every other row gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(SignedInPosition(records, c.activeUser, c.clientRunsHere), c.position) << c.name;
    // With no records at all the result is 0.
    EXPECT_EQ(SignedInPosition(AccountRecords(), 1, true), 0u);
}

TEST(PickerItemOf, CountsOnlyListedRecords) {
    const AccountRecords records = Records();
    // The result counts listed records up to the given position. Record 3 (bob) is the second
    // listed one, so it maps to item 2, and record 5 maps to 4 because record 2 is skipped.
    EXPECT_EQ(PickerItemOf(records, 1), 1);
    EXPECT_EQ(PickerItemOf(records, 2), 0);
    EXPECT_EQ(PickerItemOf(records, 3), 2);
    EXPECT_EQ(PickerItemOf(records, 5), 4);
    // Position 0, a position past the end and an unlisted record all give 0.
    EXPECT_EQ(PickerItemOf(records, 0), 0);
    EXPECT_EQ(PickerItemOf(records, 6), 0);
}

// ---- the real registry and processes ----

void DeleteActiveProcess() { RegDeleteTreeW(HKEY_CURRENT_USER, kActiveProcess); }

// RegCreateKeyExW opens the key or makes it. A failed ASSERT here ends only this helper, not the
// calling test.
void SetDword(const wchar_t* name, DWORD value) {
    base::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kActiveProcess, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
        ERROR_SUCCESS);
}

void SetText(const wchar_t* name, const wchar_t* text) {
    base::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kActiveProcess, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.Put(), nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminating null: "1234" takes (4 + 1) × 2 = 10 bytes.
    ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// A process named steam.exe of this session that waits until it is terminated: a copy of the
// system's command interpreter reading a pipe nobody writes to. It runs without a console and
// writes nowhere: a console host started for it can outlive it, and one holding this program's
// output would keep the test runner waiting for that output to end.
class FakeClient {
public:
    FakeClient() {
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The folder name carries this process's id, so each test process gets its own copy.
        folder_ = std::wstring(temp) + L"sorvella-signedin-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        path_ = folder_ + L"\\steam.exe";
        // Any failure below returns early with id_ left at 0, which the tests check before relying
        // on the client.
        if (!CopyFileW((std::wstring(system) + L"\\cmd.exe").c_str(), path_.c_str(), FALSE)) return;
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inherit, 0)) return;
        pipeRead_.Reset(read);
        pipeWrite_.Reset(write);
        // Only the read end is inherited. The write end stays open in pipeWrite_ and is never
        // written, so the child's input keeps waiting.
        SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
        // NUL is opened with the inheritable attributes so it can serve as both standard output
        // and standard error.
        nowhere_.Reset(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr));
        if (!nowhere_) return;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read;
        startup.hStdOutput = nowhere_.Get();
        startup.hStdError = nowhere_.Get();
        // /q turns echo off, and /k with no command leaves the interpreter reading commands from
        // its input, the pipe.
        std::wstring command = L"\"" + path_ + L"\" /q /k";
        PROCESS_INFORMATION info{};
        // Passing TRUE hands the child the inheritable handles, and DETACHED_PROCESS starts it
        // with no console.
        if (!CreateProcessW(path_.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                            nullptr, &startup, &info))
            return;
        process_.Reset(info.hProcess);
        // Only the process handle is kept; the thread handle is closed at once.
        CloseHandle(info.hThread);
        id_ = info.dwProcessId;
    }
    // The copy can be deleted only once the process has ended, so End runs first.
    ~FakeClient() {
        End();
        DeleteFileW(path_.c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // This can be called more than once: after the first call process_ is empty and later calls
    // return at once. The wait of up to 10 s lets checks made afterwards see the process gone.
    void End() {
        if (!process_) return;
        TerminateProcess(process_.Get(), 0);
        WaitForSingleObject(process_.Get(), 10000);
        process_.Reset();
    }
    [[nodiscard]] DWORD Id() const { return id_; }

private:
    std::wstring folder_;
    std::wstring path_;
    base::UniqueKernelHandle pipeRead_;
    base::UniqueKernelHandle pipeWrite_;
    base::UniqueKernelHandle nowhere_;
    base::UniqueKernelHandle process_;
    DWORD id_ = 0;
};

class ActiveProcessTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteActiveProcess(); }
    void TearDown() override { DeleteActiveProcess(); }
};

// A missing value comes back as an empty optional. pid written as text is another type and is left
// out until written as a DWORD.
TEST_F(ActiveProcessTest, ReadsTheDwordsAndLeavesOutWhatIsMissingOrOfAnotherType) {
    ActiveProcessValues values = ReadActiveProcess();
    EXPECT_FALSE(values.activeUser.has_value());
    EXPECT_FALSE(values.pid.has_value());
    SetDword(L"ActiveUser", 52079950);
    SetText(L"pid", L"1234");
    values = ReadActiveProcess();
    EXPECT_EQ(values.activeUser, std::optional<std::uint32_t>(52079950));
    EXPECT_FALSE(values.pid.has_value());
    SetDword(L"pid", 1234);
    EXPECT_EQ(ReadActiveProcess().pid, std::optional<std::uint32_t>(1234));
}

TEST_F(ActiveProcessTest, OnlyARunningSteamExeOfThisSessionCounts) {
    // This test process is not named steam.exe, and pid 0 is refused.
    EXPECT_FALSE(OpenClientOfThisSession(GetCurrentProcessId()));  // not steam.exe
    EXPECT_FALSE(OpenClientOfThisSession(0));
    FakeClient client;
    ASSERT_NE(client.Id(), 0u);
    EXPECT_TRUE(OpenClientOfThisSession(client.Id()));
    const AccountRecords records = Records();
    SetDword(L"ActiveUser", 52079950);
    SetDword(L"pid", client.Id());
    // ReadSignedInAccount combines ActiveUser with the check on pid: the client runs, so record 3
    // is found and a client handle comes with it.
    SignedInAccount signedIn = ReadSignedInAccount(records);
    EXPECT_EQ(signedIn.position, 3u);
    EXPECT_TRUE(signedIn.client);
    SetDword(L"ActiveUser", 0);
    EXPECT_EQ(ReadSignedInAccount(records).position, 0u);
    SetDword(L"ActiveUser", 52079950);
    // With ActiveUser still naming bob, a dead client alone clears both the position and the
    // handle.
    client.End();
    signedIn = ReadSignedInAccount(records);
    EXPECT_EQ(signedIn.position, 0u);
    EXPECT_FALSE(signedIn.client);
}

// A timeout of 0 polls the event without waiting.
bool Signalled(HANDLE event, DWORD milliseconds) {
    return WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0;
}

// Each Arm gives one signal for the next change. The waits allow up to 10 s because the
// notification arrives asynchronously.
TEST_F(ActiveProcessTest, TheWatchWakesOncePerChangeUntilArmedAgain) {
    ActiveProcessWatch watch;
    watch.Arm();
    ASSERT_NE(watch.Event(), nullptr);
    EXPECT_FALSE(Signalled(watch.Event(), 0));
    // No ActiveProcess yet: its parent is watched, and the key's making wakes it.
    SetDword(L"ActiveUser", 1);
    EXPECT_TRUE(Signalled(watch.Event(), 10000)) << "ActiveProcess made";
    watch.Arm();
    SetDword(L"pid", 42);
    EXPECT_TRUE(Signalled(watch.Event(), 10000)) << "a value written";
    // Not armed again: the next change waits for the next Arm.
    SetDword(L"pid", 43);
    EXPECT_FALSE(Signalled(watch.Event(), 0));
    watch.Arm();
    // Arming after a change that was already reported does not signal by itself.
    EXPECT_FALSE(Signalled(watch.Event(), 0)) << "nothing changed since";
    SetDword(L"ActiveUser", 0);
    EXPECT_TRUE(Signalled(watch.Event(), 10000)) << "ActiveUser to 0";
    watch.Stop();
    // Stop releases the event, after which Event returns null.
    EXPECT_EQ(watch.Event(), nullptr);
}

// ---- the mark on the main window, following while the loop waits ----

HWND LoopWindow = nullptr;
// File-level state the hook callback writes and the tests read after the loop.
int DescriptionChanges = 0;
std::wstring DescriptionSeen;
// Declared ahead because the callback below calls it.
std::wstring FieldDescription();
// Reacts only to child 1 of the main window's client object, the account field. The out-of-context
// hook runs this from the thread's message loop.
void CALLBACK OnDescriptionChange(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (window != LoopWindow || object != OBJID_CLIENT || child != 1) return;
    ++DescriptionChanges;
    DescriptionSeen = FieldDescription();
    // The mark has followed: the loop may end.
    PostMessageW(LoopWindow, WM_CLOSE, 0, 0);
}

// "?" marks a missing client object, which can never be mistaken for an empty description.
std::wstring FieldDescription() {
    uitest::AccessibleRef client = uitest::ClientObject(MainWindow);
    return client ? uitest::Facts(client.get(), 1).description : L"?";
}

// The client member is constructed before SetUp, so the fake steam.exe already runs when its pid
// is written. It is destroyed after TearDown.
class SignedInMarkTest : public ActiveProcessTest {
public:
    FakeClient client;

protected:
    // Order matters here: the registry is cleared first, then the window and its picker are filled
    // from Records. Only after that do ActiveUser and pid point at bob and at the running client,
    // so the first ShowSignedInAccount sees bob signed in.
    void SetUp() override {
        ActiveProcessTest::SetUp();
        ASSERT_TRUE(ui::StartModule());
        ui::SetDefaultFont("微软雅黑", 12, 5);
        BuildMainWindow();
        AccountList = Records();
        FillAccountPicker();  // bob, preselected
        ASSERT_NE(client.Id(), 0u);
        SetDword(L"ActiveUser", 52079950);
        SetDword(L"pid", client.Id());
        ShowMainWindow();
        (void)ShowSignedInAccount();
    }
    void TearDown() override {
        ReleaseGlobalState();
        ActiveProcessTest::TearDown();
    }
    // Runs the program's loop until the mark changes (or, as a back-stop, 30 s pass), with change
    // made from inside it once it waits.
    void RunUntilTheMarkChanges(void (*change)(SignedInMarkTest&)) {
        // The hook covers this process only. Its calls arrive while RunMessageLoop pumps messages.
        LoopWindow = MainWindow;
        DescriptionChanges = 0;
        HWINEVENTHOOK hook =
            SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                            OnDescriptionChange, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_NE(hook, nullptr);
        // Timer callbacks are captureless lambdas converted to TIMERPROC, so the fixture and the
        // change reach them through statics.
        current = this;
        changeToMake = change;
        // This thread timer fires once inside the loop and kills itself, so the change is made
        // exactly once after the loop starts waiting.
        SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            current->changeToMake(*current);
        });
        // If the mark never changes, this closes the window after 30 s so the test ends with a
        // failing count instead of hanging.
        const UINT_PTR backstop = SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            PostMessageW(LoopWindow, WM_CLOSE, 0, 0);
        });
        (void)RunMessageLoop(MainWindow, 1);
        // The backstop is killed so it cannot post WM_CLOSE into a later test.
        KillTimer(nullptr, backstop);
        UnhookWinEvent(hook);
    }

    void (*changeToMake)(SignedInMarkTest&) = nullptr;
    static inline SignedInMarkTest* current = nullptr;
};

TEST_F(SignedInMarkTest, GoesWhenActiveUserBecomesZero) {
    // With the client running, ShowSignedInAccount returns a handle to wait on, and the field's
    // description reads 已登录.
    base::UniqueKernelHandle waitFor = ShowSignedInAccount();
    EXPECT_TRUE(waitFor);
    EXPECT_EQ(FieldDescription(), L"已登录");
    RunUntilTheMarkChanges([](SignedInMarkTest&) { SetDword(L"ActiveUser", 0); });
    // Exactly one description change arrives, and the field's description is empty after it.
    EXPECT_EQ(DescriptionChanges, 1);
    EXPECT_EQ(DescriptionSeen, L"");
}

TEST_F(SignedInMarkTest, GoesWhenTheClientEnds) {
    EXPECT_EQ(FieldDescription(), L"已登录");
    // Only the process ends; the registry still names bob, yet the mark goes.
    RunUntilTheMarkChanges([](SignedInMarkTest& test) { test.client.End(); });
    EXPECT_EQ(DescriptionChanges, 1);
    EXPECT_EQ(DescriptionSeen, L"");
}

TEST_F(SignedInMarkTest, ComesWhenActiveUserNamesTheShownAccount) {
    // ActiveUser 1 names alice, not bob who is shown, so the field carries no mark.
    SetDword(L"ActiveUser", 1);
    (void)ShowSignedInAccount();
    EXPECT_EQ(FieldDescription(), L"");
    RunUntilTheMarkChanges([](SignedInMarkTest&) { SetDword(L"ActiveUser", 52079950); });
    EXPECT_EQ(DescriptionChanges, 1);
    EXPECT_EQ(DescriptionSeen, L"已登录");
}

}  // namespace
