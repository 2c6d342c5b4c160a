// Process control on the real system (under Wine): the name match against running processes,
// termination of every match, process start, and the waits that dispatch messages.
// The processes are copies of the stand-in Steam client (standin/steam.exe beside this test).
#include "switching/ProcessControl.h"

// <windows.h> comes before the headers that build on it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/Utf8.h"

namespace {

std::string ModuleDirectory() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\'));
}

std::string StandInPath() { return ModuleDirectory() + "\\standin\\steam.exe"; }

// A fresh folder under the temp directory, removed with what it holds.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "sorvella-switching-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter_++);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name != "." && name != "..") {
                    const std::string full = path_ + "\\" + name;
                    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                        RemoveDirectoryA(full.c_str());
                    else
                        DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::string path_;
};

// A running copy of the stand-in under a chosen file name; terminated at the end of the scope.
class StandInProcess {
public:
    StandInProcess(const std::string& folder, const std::string& exeName) {
        const std::string subfolder = folder + "\\" + std::to_string(counter_++);
        CreateDirectoryA(subfolder.c_str(), nullptr);
        path_ = subfolder + "\\" + exeName;
        if (!CopyFileA(StandInPath().c_str(), path_.c_str(), FALSE)) return;
        std::string commandLine = "\"" + path_ + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessA(path_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           subfolder.c_str(), &startup, &info)) {
            process_.Reset(info.hProcess);
            CloseHandle(info.hThread);
            id_ = info.dwProcessId;
        }
    }
    ~StandInProcess() {
        if (process_ && Running()) {
            TerminateProcess(process_.Get(), 1);
            WaitForSingleObject(process_.Get(), 5000);
        }
    }
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.Get(); }
    bool Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
    bool WaitForExit() const { return WaitForSingleObject(process_.Get(), 10000) == WAIT_OBJECT_0; }
    const std::string& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::string path_;
    base::UniqueKernelHandle process_;
    DWORD id_ = 0;
};

// The processes in snapshot order, as (id, executable name).
std::vector<std::pair<DWORD, std::string>> Processes() {
    std::vector<std::pair<DWORD, std::string>> list;
    base::UniqueKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry))
        list.emplace_back(entry.th32ProcessID, entry.szExeFile);
    return list;
}

// The process's executable name once the system lists it (a fresh process can take a moment).
std::string ListedName(DWORD id) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const auto& [pid, name] : Processes())
            if (pid == id) return name;
        Sleep(50);
    }
    return {};
}

TEST(ExeNameMatches, WholeNameWithAToZFolded) {
    struct Case {
        const char* exeFile;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"steam.exe", "steam.exe", true},
        {"STEAM.EXE", "steam.exe", true},
        {"Steam.exe", "STEAM.exe", true},
        {"steamwebhelper.exe", "steam.exe", false},
        {"steam.exe.old", "steam.exe", false},
        {"steam", "steam.exe", false},
        {"xsteam.exe", "steam.exe", false},
        {"", "steam.exe", false},
        {"", "", true},
        {"steam.exe ", "steam.exe", false},  // no trimming
        // Two-byte characters are compared as they stand; only their bytes after them fold.
        {"蒸汽.EXE", "蒸汽.exe", true},
        {"\xA3\xD3team.exe", "\xA3\xF3team.exe", false},  // full-width capital S is not folded
        // A second byte that looks like a capital letter stays as it is.
        {"\x81\x41", "\x81\x61", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExeNameMatches(c.exeFile, c.name), c.matches) << c.exeFile << " / " << c.name;
}

// The ids ListProcessesByName gives for name.
std::vector<DWORD> ListedIds(std::string_view name) {
    std::vector<ProcessEntry> found;
    EXPECT_TRUE(ListProcessesByName(name, found));
    std::vector<DWORD> ids;
    for (const ProcessEntry& process : found) ids.push_back(process.id);
    return ids;
}

class ProcessControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetFileAttributesA(StandInPath().c_str()), INVALID_FILE_ATTRIBUTES) << StandInPath();
        ASSERT_TRUE(ListedIds("steam.exe").empty()) << "a steam.exe is already running in this prefix";
    }
    TempFolder folder_;
};

TEST_F(ProcessControlTest, ListsSteamExeWhateverItsCapitalsWithItsSession) {
    for (const char* exeName : {"steam.exe", "STEAM.EXE", "Steam.exe"}) {
        SCOPED_TRACE(exeName);
        StandInProcess process(folder_.Path(), exeName);
        ASSERT_TRUE(process.Running());
        ASSERT_EQ(ListedName(process.Id()), exeName);
        EXPECT_EQ(ListedIds("steam.exe"), std::vector<DWORD>{process.Id()});
        EXPECT_EQ(ListedIds("STEAM.exe"), std::vector<DWORD>{process.Id()});
        std::vector<ProcessEntry> found;
        ASSERT_TRUE(ListProcessesByName("steam.exe", found));
        ASSERT_EQ(found.size(), 1u);
        // Started by this process: the same Windows session.
        EXPECT_TRUE(found[0].sessionKnown);
        EXPECT_EQ(found[0].session, CurrentSessionId());
    }
}

TEST_F(ProcessControlTest, OtherNamesAreNotSteamExe) {
    for (const char* exeName : {"steamwebhelper.exe", "steam.exe.old", "steam"}) {
        SCOPED_TRACE(exeName);
        StandInProcess process(folder_.Path(), exeName);
        ASSERT_TRUE(process.Running());
        ASSERT_EQ(ListedName(process.Id()), exeName);
        EXPECT_TRUE(ListedIds("steam.exe").empty());
        EXPECT_EQ(ListedIds(exeName), std::vector<DWORD>{process.Id()});
    }
}

// Every held client is ended through its own handle, not only the first one; the wait ends as
// soon as all have. A process that is gone cannot be held.
TEST_F(ProcessControlTest, HeldProcessesAreEndedThroughTheirHandlesAndWaitedForAll) {
    StandInProcess one(folder_.Path(), "steam.exe");
    StandInProcess two(folder_.Path(), "Steam.exe");
    StandInProcess helper(folder_.Path(), "steamwebhelper.exe");
    ASSERT_TRUE(one.Running() && two.Running());
    ASSERT_FALSE(ListedName(one.Id()).empty());
    ASSERT_FALSE(ListedName(two.Id()).empty());
    ASSERT_FALSE(ListedName(helper.Id()).empty());
    HeldProcess heldOne, heldTwo, gone;
    ASSERT_TRUE(HoldProcess(one.Id(), heldOne));
    ASSERT_TRUE(HoldProcess(two.Id(), heldTwo));
    EXPECT_FALSE(HoldProcess(0xFFFFFFF0u, gone));
    EXPECT_TRUE(heldOne.canTerminate);
    EXPECT_FALSE(HasEnded(heldOne));
    TerminateHeld(heldOne);
    TerminateHeld(heldTwo);
    TerminateHeld(gone);  // holds nothing: passed over
    // Far longer than any test runs: the wait can only end here because both processes have.
    WaitForHandlesPumping({heldOne.handle.Get(), heldTwo.handle.Get()}, 600000);
    EXPECT_TRUE(HasEnded(heldOne));
    EXPECT_TRUE(HasEnded(heldTwo));
    EXPECT_FALSE(one.Running());
    EXPECT_FALSE(two.Running());
    EXPECT_TRUE(ListedIds("steam.exe").empty());
    EXPECT_TRUE(helper.Running());
}

// A process started and held: its own handle, every right, ended through it.
TEST_F(ProcessControlTest, AStartedProcessCanBeHeld) {
    const std::string path = folder_.Path() + "\\steam.exe";
    ASSERT_TRUE(CopyFileA(StandInPath().c_str(), path.c_str(), FALSE));
    const std::wstring pathWide = base::Utf8ToWide(path);
    HeldProcess held;
    const std::uint32_t id = StartProcess(pathWide, base::Utf8ToWide(folder_.Path()), 0, L"\"" + pathWide + L"\"", &held);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(held.id, id);
    EXPECT_TRUE(held.canTerminate);
    ASSERT_TRUE(held.handle);
    EXPECT_FALSE(HasEnded(held));
    TerminateHeld(held);
    WaitForHandlesPumping({held.handle.Get()}, 600000);
    EXPECT_TRUE(HasEnded(held));
}

std::string ReadWholeFile(const std::string& path) {
    base::UniqueKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string content(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr)) return {};
    content.resize(read);
    return content;
}

// What the stand-in at exePath recorded about its start, once it has.
std::string LaunchLog(const std::string& exePath) {
    const std::string log = exePath.substr(0, exePath.find_last_of('\\')) + "\\steam-launch.log";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string content = ReadWholeFile(log);
        if (content.find("pid=") != std::string::npos) return content;
        Sleep(50);
    }
    return {};
}

// Ends a process started by StartProcess, by its id.
void Terminate(std::uint32_t id) {
    base::UniqueKernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!process) return;
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 5000);
}

// The stand-in writes its log in UTF-8.
std::string Utf8(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                        nullptr);
    return text;
}

std::wstring Wide(const std::string& text) { return base::Utf8ToWide(text); }

TEST_F(ProcessControlTest, StartProcessWithMissingPathGivesZero) {
    const std::wstring missing = Wide(folder_.Path() + "\\missing\\steam.exe");
    EXPECT_EQ(StartProcess(missing, Wide(folder_.Path()), 0, L"\"" + missing + L"\" "), 0u);
    EXPECT_EQ(StartProcess(L"", L"", 0, L"\"\" "), 0u);
    EXPECT_EQ(StartProcess(L"", L"", 0, L""), 0u);  // nothing named at all
}

TEST_F(ProcessControlTest, StartProcessHandsOverCommandLineAndDirectory) {
    const std::string exe = folder_.Path() + "\\steam.exe";
    ASSERT_TRUE(CopyFileA(StandInPath().c_str(), exe.c_str(), FALSE));
    const std::string workDir = folder_.Path();
    const std::string commandLine = "\"" + exe + "\"  -a \"b c\" \"\"";
    const std::uint32_t id = StartProcess(Wide(exe), Wide(workDir), 0, Wide(commandLine));
    ASSERT_NE(id, 0u);
    const std::string log = LaunchLog(exe);
    Terminate(id);
    EXPECT_NE(log.find("cmdline=" + commandLine + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("cwd=" + workDir + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("pid=" + std::to_string(id) + "\n"), std::string::npos) << log;
}

TEST_F(ProcessControlTest, EmptyDirectoryInheritsOursAndEmptyPathTakesTheCommandLine) {
    const std::string exe = folder_.Path() + "\\steam.exe";
    ASSERT_TRUE(CopyFileA(StandInPath().c_str(), exe.c_str(), FALSE));
    char ours[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, ours);
    const std::string commandLine = "\"" + exe + "\" -x";
    const std::uint32_t id = StartProcess(L"", L"", 1, Wide(commandLine));
    ASSERT_NE(id, 0u);
    const std::string log = LaunchLog(exe);
    Terminate(id);
    EXPECT_NE(log.find("cmdline=" + commandLine + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("cwd=") + ours + "\n"), std::string::npos) << log;
}

// A Steam folder outside every code page and an argument with an emoji reach the client as
// they were given.
TEST_F(ProcessControlTest, StartProcessHandsOverTextOutsideTheCodePage) {
    const std::wstring folderWide = Wide(folder_.Path()) + L"\\\uAC8C\uC784";
    ASSERT_TRUE(CreateDirectoryW(folderWide.c_str(), nullptr));
    const std::wstring exeWide = folderWide + L"\\steam.exe";
    ASSERT_TRUE(CopyFileW(Wide(StandInPath()).c_str(), exeWide.c_str(), FALSE));
    const std::wstring commandLine =
        L"\"" + exeWide + L"\"  \"-title=Gr\u00FC\u00DFe \U0001F3AE\" -user=张三";
    const std::uint32_t id = StartProcess(exeWide, folderWide, 0, commandLine);
    ASSERT_NE(id, 0u);
    const std::wstring logWide = folderWide + L"\\steam-launch.log";
    std::string log;
    for (int attempt = 0; attempt < 100 && log.find("pid=") == std::string::npos; ++attempt) {
        base::UniqueKernelHandle file(CreateFileW(logWide.c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                  0, nullptr));
        if (file) {
            log.assign(GetFileSize(file.Get(), nullptr), '\0');
            DWORD read = 0;
            ReadFile(file.Get(), log.data(), static_cast<DWORD>(log.size()), &read, nullptr);
            log.resize(read);
        }
        if (log.find("pid=") == std::string::npos) Sleep(50);
    }
    Terminate(id);
    EXPECT_NE(log.find("cmdline=" + Utf8(commandLine) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("cwd=" + Utf8(folderWide) + "\n"), std::string::npos) << log;
    DeleteFileW(logWide.c_str());
    DeleteFileW(exeWide.c_str());
    RemoveDirectoryW(folderWide.c_str());
}

// A window that counts the messages of one kind it is sent, and can post WM_QUIT on one.
class CountingWindow {
public:
    static constexpr UINT kCounted = WM_APP + 1;
    static constexpr UINT kQuitPlease = WM_APP + 2;
    static constexpr UINT kRepost = WM_APP + 3;  // posts itself again: a queue that never empties
    CountingWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "SorvellaWaitTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "SorvellaWaitTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        count_ = 0;
    }
    ~CountingWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }
    static int Count() { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kCounted) ++count_;
        if (message == kQuitPlease) PostQuitMessage(7);
        if (message == kRepost) PostMessageA(window, kRepost, 0, 0);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    static inline int count_ = 0;
    HWND window_ = nullptr;
};

// Takes a WM_QUIT off the queue if one is there; returns its exit code, or -1.
int TakeQuit() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    return -1;
}

// The switch's waits dispatch what is queued, keep a WM_QUIT for the main loop, and leave the
// processes alone when the time runs out.
TEST_F(ProcessControlTest, WaitDispatchesAndKeepsAQuit) {
    StandInProcess process(folder_.Path(), "steam.exe");
    ASSERT_FALSE(ListedName(process.Id()).empty());
    CountingWindow window;
    PostMessageA(window.Handle(), CountingWindow::kCounted, 0, 0);
    PostMessageA(window.Handle(), CountingWindow::kQuitPlease, 0, 0);
    const DWORD before = GetTickCount();
    WaitForHandlesPumping({process.Handle()}, 300);
    EXPECT_GE(GetTickCount() - before, 290u);
    EXPECT_EQ(CountingWindow::Count(), 1);
    EXPECT_EQ(TakeQuit(), 7);
    EXPECT_TRUE(process.Running());  // the time ran out: the process was not touched
}

// Messages already in the queue before the wait starts are dispatched, not left waiting until
// the process ends.
TEST_F(ProcessControlTest, MessagesQueuedBeforeTheWaitAreDispatched) {
    StandInProcess process(folder_.Path(), "steam.exe");
    ASSERT_FALSE(ListedName(process.Id()).empty());
    CountingWindow window;
    PostMessageA(window.Handle(), CountingWindow::kCounted, 0, 0);
    MSG peeked{};
    PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE);  // seen, so it would not wake a plain wait
    WaitForHandlesPumping({process.Handle()}, 200);
    EXPECT_EQ(CountingWindow::Count(), 1);
}

// A queue that never empties does not hold a wait past its limit (each message is taken as it
// is dispatched), and a WM_QUIT posted meanwhile is still kept.
TEST_F(ProcessControlTest, AStreamOfMessagesEndsTheWaitAtItsLimit) {
    StandInProcess process(folder_.Path(), "steam.exe");
    ASSERT_FALSE(ListedName(process.Id()).empty());
    CountingWindow window;
    PostMessageA(window.Handle(), CountingWindow::kRepost, 0, 0);
    PostMessageA(window.Handle(), CountingWindow::kQuitPlease, 0, 0);
    WaitForHandlesPumping({process.Handle()}, 300);  // returns: a wait that outlived it would hang here
    EXPECT_TRUE(process.Running());
    // Taken without dispatching, so the stream stops; the WM_QUIT is among what is left.
    int quit = -1;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT) quit = static_cast<int>(message.wParam);
    EXPECT_EQ(quit, 7);
}

TEST(WaitForHandlesPumping, NothingToWaitForReturnsAtOnce) {
    CountingWindow window;
    PostMessageA(window.Handle(), CountingWindow::kCounted, 0, 0);
    const DWORD before = GetTickCount();
    WaitForHandlesPumping({}, 5000);
    WaitForHandlesPumping({nullptr, INVALID_HANDLE_VALUE}, 5000);  // no process held
    WaitForHandlesPumping({GetCurrentProcess()}, 0);
    EXPECT_LT(GetTickCount() - before, 2000u);
    EXPECT_EQ(CountingWindow::Count(), 0);
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EXPECT_EQ(CountingWindow::Count(), 1);
}

// The switch lock: a mutex is taken by the wait, and one its holder left behind is handed over.
TEST(WaitForObjectPumping, TakesAFreeOrAbandonedMutexAndTimesOutOnAHeldOne) {
    base::UniqueKernelHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    ASSERT_TRUE(mutex);
    EXPECT_TRUE(WaitForObjectPumping(mutex.Get(), 100));
    // Held by another thread that ends without releasing it: abandoned, then taken here.
    HANDLE shared = mutex.Get();
    ReleaseMutex(shared);
    HANDLE thread = CreateThread(
        nullptr, 0, [](void* m) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(m), 0); }, shared, 0,
        nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(WaitForObjectPumping(mutex.Get(), 100));
    ReleaseMutex(shared);
    // Held by a live thread: the wait gives up.
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Pair {
        HANDLE mutex, done;
    } pair{shared, holding};
    HANDLE holder = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* pair = static_cast<Pair*>(p);
            WaitForSingleObject(pair->mutex, INFINITE);
            SetEvent(pair->done);
            Sleep(1000);
            ReleaseMutex(pair->mutex);
            return 0;
        },
        &pair, 0, nullptr);
    WaitForSingleObject(holding, INFINITE);
    EXPECT_FALSE(WaitForObjectPumping(mutex.Get(), 100));
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    CloseHandle(holding);
}

// A client of another signed-in user, or one whose session cannot be read, is never stopped.
TEST(SortBySession, OnlyThisSessionsProcessesAreOurs) {
    const struct {
        const char* name;
        std::vector<ProcessEntry> processes;
        std::vector<std::uint32_t> own;
        bool others;
    } cases[] = {
        {"none", {}, {}, false},
        {"ours", {{7, true, 1}, {9, true, 1}}, {7, 9}, false},
        {"another user's", {{7, true, 2}}, {}, true},
        {"both", {{7, true, 2}, {8, true, 1}}, {8}, true},
        {"session unreadable", {{7, false, 1}}, {}, true},
        {"session 0 is not ours", {{7, true, 0}}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessesBySession sorted = SortBySession(c.processes, 1);
        EXPECT_EQ(sorted.own, c.own);
        EXPECT_EQ(sorted.othersRunning, c.others);
    }
}

}  // namespace
