// The switch procedure and its three callers, walked with a fake system: every outcome, the
// registry writes that are hard to refuse for real, and the client's command line.
#include "switching/SwitchProcedure.h"

#include "accounts/VdfPatch.h"
#include "switching/ForgetProcedure.h"
#include "switching/StopClients.h"
#include "switching/SwitchEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Message {
    std::string title;
    std::string text;
    bool operator==(const Message& other) const { return title == other.title && text == other.text; }
};

struct StartCall {
    std::wstring applicationPath;
    std::wstring workingDirectory;
    int hidden = -1;
    std::wstring commandLine;
};

// Records every call in order and answers as configured. Steam's files live in a map.
class FakeEnvironment final : public SwitchEnvironment {
public:
    // Configuration.
    bool lockTaken = true;
    // The answers of ListClients in turn (the last one repeats); no value: the list fails.
    std::vector<std::optional<ClientProcesses>> lists{ClientProcesses{}};
    bool refuseAutoLoginUser = false;
    bool refuseRememberPassword = false;
    std::uint32_t startedId = 4242;
    std::map<std::string, std::wstring> texts{{"SteamExe", L"C:\\Steam\\steam.exe"},
                                              {"SteamPath", L"C:\\Steam"}};
    std::map<std::wstring, std::string> files;
    // Run when the client is asked to quit or terminated: what the client does to its files then.
    std::function<void()> onShutdownRequest, onTerminate;
    // DWORD values by name (ActiveUser), files that exist besides Steam's, the clients' images.
    std::map<std::string, std::uint32_t> dwords;
    std::set<std::wstring> existing{L"C:\\Steam\\steam.exe"};
    std::map<std::uint32_t, std::wstring> images;
    // The ids that are running clients of this session.
    std::set<std::uint32_t> clientsHere;
    // A file's read, patch or put-back answered with this outcome instead (the file untouched).
    std::map<std::wstring, SteamFileRead> readAnswers;
    std::map<std::wstring, SteamFileOutcome> patchAnswers, restoreAnswers;
    bool copyFails = false;

    // What happened.
    std::vector<std::string> calls;
    std::map<std::string, std::wstring> writtenStrings;
    std::map<std::string, std::uint32_t> writtenDwords;
    std::vector<Message> messages;
    std::vector<StartCall> starts;
    std::vector<std::wstring> restored;
    std::map<std::wstring, std::string> copies;  // kept copies by their path
    int endCount = 0;

    bool AcquireSwitchLock(int milliseconds) override {
        calls.push_back("lock " + std::to_string(milliseconds));
        return lockTaken;
    }
    // A held client has ended (its handle is signalled) once a list no longer shows it, or when
    // its id is in ended (it ended, though the system still lists it). Ids in unopenable cannot
    // be held; those in noTerminate are held without the right to end them.
    std::set<std::uint32_t> ended, unopenable, noTerminate;
    std::vector<std::uint32_t> held;
    std::set<std::uint32_t> heldGone;  // held clients a list no longer showed
    bool ListClients(ClientProcesses& clients) override {
        calls.push_back("list");
        const std::optional<ClientProcesses> answer = lists[std::min(listed++, lists.size() - 1)];
        if (!answer) return false;
        clients = *answer;
        for (const std::uint32_t id : held)
            if (std::find(clients.own.begin(), clients.own.end(), id) == clients.own.end()) heldGone.insert(id);
        return true;
    }
    void HoldClients(const std::vector<std::uint32_t>& ids) override {
        calls.push_back("hold " + Ids(ids));
        for (const std::uint32_t id : ids)
            if (unopenable.count(id) == 0) held.push_back(id);
    }
    std::uint32_t StartHeldProcess(const std::wstring& applicationPath, const std::wstring& workingDirectory,
                                   int hidden, const std::wstring& commandLine) override {
        const std::uint32_t id = StartProcess(applicationPath, workingDirectory, hidden, commandLine);
        if (id != 0) held.push_back(id);
        return id;
    }
    std::vector<std::uint32_t> HeldClients() override { return held; }
    std::vector<std::uint32_t> HeldRunning(bool& endable) override {
        endable = true;
        std::vector<std::uint32_t> running;
        for (const std::uint32_t id : held) {
            if (heldGone.count(id) != 0 || ended.count(id) != 0) continue;
            running.push_back(id);
            if (noTerminate.count(id) != 0) endable = false;
        }
        return running;
    }
    void WaitForHeld(int milliseconds) override {
        bool endable = true;
        calls.push_back("wait " + Ids(HeldRunning(endable)) + " " + std::to_string(milliseconds));
    }
    void TerminateHeld() override {
        bool endable = true;
        std::vector<std::uint32_t> ids;
        for (const std::uint32_t id : HeldRunning(endable))
            if (noTerminate.count(id) == 0) ids.push_back(id);
        calls.push_back("terminate " + Ids(ids));
        if (onTerminate) onTerminate();
    }
    int releases = 0;
    void ReleaseHeld() override {
        ++releases;
        held.clear();
        heldGone.clear();
    }
    void ShowStopping() override { calls.push_back("stopping"); }
    bool RegistryWriteWideString(const std::string& key, const std::string& valueName,
                                 const std::wstring& text) override {
        calls.push_back("write " + key + "\\" + valueName);
        if (valueName == "AutoLoginUser" && refuseAutoLoginUser) return false;
        writtenStrings[valueName] = text;
        return true;
    }
    bool RegistryWriteDword(const std::string& key, const std::string& valueName,
                            std::uint32_t value) override {
        calls.push_back("write " + key + "\\" + valueName);
        if (valueName == "RememberPassword" && refuseRememberPassword) return false;
        writtenDwords[valueName] = value;
        return true;
    }
    std::wstring RegistryReadWideText(const std::string& key, const std::string& valueName) override {
        calls.push_back("read " + key + "\\" + valueName);
        const auto found = texts.find(valueName);
        return found == texts.end() ? std::wstring() : found->second;
    }
    bool RegistryReadDword(const std::string& key, const std::string& valueName, std::uint32_t& value) override {
        calls.push_back("read " + key + "\\" + valueName);
        const auto found = dwords.find(valueName);
        if (found == dwords.end()) return false;
        value = found->second;
        return true;
    }
    bool FileExists(const std::wstring& path) override { return existing.count(path) != 0; }
    std::wstring ProcessImagePath(std::uint32_t id) override {
        calls.push_back("image " + std::to_string(id));
        const auto found = images.find(id);
        return found == images.end() ? std::wstring() : found->second;
    }
    bool IsClientOfThisSession(std::uint32_t id) override {
        calls.push_back("client here? " + std::to_string(id));
        return clientsHere.count(id) != 0;
    }
    std::uint32_t StartProcess(const std::wstring& applicationPath, const std::wstring& workingDirectory,
                               int hidden, const std::wstring& commandLine) override {
        const bool request = commandLine.size() >= 9 && commandLine.compare(commandLine.size() - 9, 9, L"-shutdown") == 0;
        calls.push_back(request ? "request shutdown" : "start");
        starts.push_back({applicationPath, workingDirectory, hidden, commandLine});
        if (request && onShutdownRequest) onShutdownRequest();
        return startedId;
    }
    SteamFileRead ReadSteamFile(const std::wstring& path, std::string& bytes) override {
        calls.push_back("read file " + Narrow(path));
        bytes.clear();
        const auto answer = readAnswers.find(path);
        if (answer != readAnswers.end()) return answer->second;
        const auto found = files.find(path);
        if (found == files.end()) return SteamFileRead::Missing;
        bytes = found->second;
        return SteamFileRead::Read;
    }
    SteamFileOutcome PatchSteamFile(const std::wstring& path, const SteamFilePlan& plan) override {
        calls.push_back("patch " + Narrow(path));
        const auto answer = patchAnswers.find(path);
        if (answer != patchAnswers.end()) return answer->second;
        const auto found = files.find(path);
        if (found == files.end()) return SteamFileOutcome::Missing;
        if (readOnly.count(path) != 0) return SteamFileOutcome::ReadOnly;
        std::vector<VdfEdit> edits;
        if (!plan(found->second, edits)) return SteamFileOutcome::DoesNotRead;
        if (edits.empty()) return SteamFileOutcome::Unchanged;
        found->second = ApplyVdfEdits(found->second, edits);
        return SteamFileOutcome::Written;
    }
    // What each put-back was told the file held (its copy's bytes).
    std::map<std::wstring, std::string> restoredOver;
    SteamFileOutcome RestoreSteamFile(const std::wstring& path, const std::string& bytes,
                                      std::string_view replacing) override {
        calls.push_back("restore " + Narrow(path));
        restoredOver[path] = std::string(replacing);
        const auto answer = restoreAnswers.find(path);
        if (answer != restoreAnswers.end()) return answer->second;
        // As the file layer: never over bytes the caller holds no copy of.
        const auto found = files.find(path);
        if (found != files.end() && found->second != replacing && !SteamFileHoldsNothing(found->second))
            return SteamFileOutcome::ChangedMeanwhile;
        restored.push_back(path);
        files[path] = bytes;
        return SteamFileOutcome::Written;
    }
    std::wstring SaveKeptCopy(const std::wstring& path, const std::string& bytes) override {
        calls.push_back("keep copy " + Narrow(path));
        if (copyFails) return {};
        // Never over an earlier copy: -2, -3... when the name is taken.
        for (int number = 1;; ++number) {
            std::wstring copy = path + L".sorvella.20261213-120000";
            if (number > 1) copy += L"-" + std::to_wstring(number);
            copy += L".kept";
            if (copies.count(copy) != 0) continue;
            copies[copy] = bytes;
            return copy;
        }
    }
    // The removal's copy: a new file of the map beside the file, -2, -3... when the name is
    // taken; removedCopyFails refuses it.
    bool removedCopyFails = false;
    std::wstring SaveRemovedCopy(const std::wstring& path, const std::string& bytes) override {
        calls.push_back("save removed copy " + Narrow(path));
        if (removedCopyFails) return {};
        for (int number = 1;; ++number) {
            std::wstring name = path + L".sorvella.20261213-120000";
            if (number > 1) name += L"-" + std::to_wstring(number);
            name += L".removed";
            if (files.count(name) != 0) continue;
            files[name] = bytes;
            return name;
        }
    }
    std::set<std::wstring> readOnly;
    bool SteamFileIsReadOnly(const std::wstring& path) override {
        calls.push_back("read-only? " + Narrow(path));
        return readOnly.count(path) != 0;
    }
    std::string MessageTextFromWide(const std::wstring& text) override { return Narrow(text); }
    std::uint64_t NowUnixSeconds() override { return 1800000000; }
    void ShowMessage(const std::string& title, const std::string& text) override {
        calls.push_back("message " + title);
        messages.push_back({title, text});
    }
    // The box that asks before a forced end: how it is answered, and what happens while it is up.
    WaitingAnswer askAnswer = WaitingAnswer::Accepted;
    std::function<void()> onAsk;
    std::vector<Message> asks;
    std::vector<std::string> askCaptions;
    WaitingAnswer AskWhileWaiting(const std::vector<std::uint32_t>& ids, const std::string& title,
                                  const std::string& text, const std::string& acceptCaption,
                                  const std::string& cancelCaption) override {
        calls.push_back("ask " + Ids(ids));
        asks.push_back({title, text});
        askCaptions = {acceptCaption, cancelCaption};
        if (onAsk) onAsk();
        return askAnswer;
    }
    std::vector<Outcome> endOutcomes;
    void EndProgram(Outcome outcome) override {
        calls.push_back("end");
        ++endCount;
        endOutcomes.push_back(outcome);
    }

private:
    std::size_t listed = 0;

    static std::string Ids(const std::vector<std::uint32_t>& ids) {
        std::string text;
        for (const std::uint32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
        return text;
    }
    static std::string Narrow(const std::wstring& text) {
        std::string narrow;
        for (const wchar_t c : text) narrow += static_cast<char>(c);
        return narrow;
    }
};

// How many clients were started (requests to quit left out).
int ClientStarts(const FakeEnvironment& env) {
    int count = 0;
    for (const StartCall& start : env.starts)
        if (start.commandLine.find(L"-shutdown") == std::wstring::npos) ++count;
    return count;
}

// Clients of this session with these ids, and whether another session's runs.
ClientProcesses Clients(std::vector<std::uint32_t> own, bool others = false) { return {std::move(own), others}; }

const Message kStillRunning{"Steam仍在运行", "请先退出Steam!"};
const Message kWriteFailed{"写入失败", "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!"};
const Message kStartFailed{"运行失败", "Steam主进程运行失败,请尝试手动运行!"};
const Message kNoAccount{"无任何账户", "无任何账户时请点击新建并正常登录一次!"};

enum class Caller { CommandLine, LaunchButton, NewButton };

const char* CallerName(Caller caller) {
    switch (caller) {
        case Caller::CommandLine:
            return "command line";
        case Caller::LaunchButton:
            return "Launch button";
        case Caller::NewButton:
            return "New button";
    }
    return "";
}

// Runs the switch for account the way the caller does.
Outcome RunAs(Caller caller, const std::wstring& account, std::wstring_view passThrough,
              FakeEnvironment& env) {
    switch (caller) {
        case Caller::CommandLine:
            return RunSwitch(account, /*endWhenSteamRuns=*/true, passThrough, env);
        case Caller::LaunchButton:
            return RunLaunchSelected(1, account, passThrough, env);
        case Caller::NewButton:
            return RunPrepareNewAccount(account, passThrough, env);
    }
    return Outcome::NothingEntered;
}

enum class Scenario { Started, StillRunning, AutoLoginUserRefused, RememberPasswordRefused, StartFailed };

struct OutcomeRow {
    Scenario scenario;
    Caller caller;
    Outcome outcome;
    std::vector<Message> messages;
    bool ends;
    std::vector<std::string> calls;
};

// No client runs: the lock, the Steam folder's values, whom a client has signed in (nobody), one
// look at the processes.
const std::vector<std::string> kBegin = {"lock 20000", "read Software\\Valve\\Steam\\SteamExe",
                                         "read Software\\Valve\\Steam\\SteamPath",
                                         "read Software\\Valve\\Steam\\ActiveProcess\\ActiveUser", "list"};
// A client of this session (id 7) that does not quit when asked and outlives its termination.
const std::vector<std::string> kStopFails = {"stopping",
                                             "read Software\\Valve\\Steam\\ActiveProcess\\ActiveUser",
                                             "read file C:\\Steam\\config\\loginusers.vdf",
                                             "read file C:\\Steam\\config\\config.vdf",
                                             "hold 7",
                                             "request shutdown",
                                             "wait 7,4242 10000",
                                             "list",
                                             "ask 7",
                                             "list",
                                             "terminate 7",
                                             "wait 7 500",
                                             "list"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kWrites = {"write Software\\Valve\\Steam\\AutoLoginUser",
                                          "write Software\\Valve\\Steam\\RememberPassword"};
const std::vector<std::string> kPatches = {"patch C:\\Steam\\config\\loginusers.vdf",
                                           "patch C:\\Steam\\config\\config.vdf"};

std::vector<OutcomeRow> OutcomeTable() {
    std::vector<OutcomeRow> rows;
    for (Caller caller : {Caller::CommandLine, Caller::LaunchButton, Caller::NewButton}) {
        const bool commandLine = caller == Caller::CommandLine;
        rows.push_back({Scenario::Started,
                        caller,
                        Outcome::Done,
                        {},
                        true,
                        Join(Join(Join(kBegin, kWrites), kPatches), {"start", "end"})});
        rows.push_back({Scenario::StillRunning,
                        caller,
                        Outcome::SteamStillRunning,
                        {kStillRunning},
                        commandLine,
                        commandLine ? Join(Join(kBegin, kStopFails), {"message Steam仍在运行", "end"})
                                    : Join(Join(kBegin, kStopFails), {"message Steam仍在运行"})});
        rows.push_back({Scenario::AutoLoginUserRefused,
                        caller,
                        Outcome::RegistryWriteFailed,
                        {kWriteFailed},
                        false,
                        Join(kBegin, {"write Software\\Valve\\Steam\\AutoLoginUser", "message 写入失败"})});
        rows.push_back({Scenario::RememberPasswordRefused,
                        caller,
                        Outcome::RegistryWriteFailed,
                        {kWriteFailed},
                        false,
                        Join(Join(kBegin, kWrites), {"message 写入失败"})});
        rows.push_back({Scenario::StartFailed,
                        caller,
                        Outcome::StartFailed,
                        {kStartFailed},
                        false,
                        Join(Join(Join(kBegin, kWrites), kPatches), {"start", "message 运行失败"})});
    }
    return rows;
}

TEST(SwitchProcedure, EveryOutcomeForEveryCaller) {
    for (const OutcomeRow& row : OutcomeTable()) {
        SCOPED_TRACE(std::string(CallerName(row.caller)) + ", scenario " +
                     std::to_string(static_cast<int>(row.scenario)));
        FakeEnvironment env;
        if (row.scenario == Scenario::StillRunning) env.lists = {Clients({7})};
        if (row.scenario == Scenario::AutoLoginUserRefused) env.refuseAutoLoginUser = true;
        if (row.scenario == Scenario::RememberPasswordRefused) env.refuseRememberPassword = true;
        if (row.scenario == Scenario::StartFailed) env.startedId = 0;

        EXPECT_EQ(RunAs(row.caller, L"alice", L"", env), row.outcome);
        EXPECT_EQ(env.messages, row.messages);
        EXPECT_EQ(env.endCount, row.ends ? 1 : 0);
        EXPECT_EQ(env.calls, row.calls);
    }
}

TEST(SwitchProcedure, StillRunningWritesNothing) {
    for (Caller caller : {Caller::CommandLine, Caller::LaunchButton, Caller::NewButton}) {
        SCOPED_TRACE(CallerName(caller));
        FakeEnvironment env;
        env.lists = {Clients({0})};  // a process id of 0 is still a process
        EXPECT_EQ(RunAs(caller, L"alice", L" -a", env), Outcome::SteamStillRunning);
        EXPECT_TRUE(env.writtenStrings.empty());
        EXPECT_TRUE(env.writtenDwords.empty());
        EXPECT_EQ(ClientStarts(env), 0);
    }
}

// A list of processes that cannot be taken after the stop says nothing about the client: it
// counts as still running, so no second client is started beside it and nothing is written.
TEST(SwitchProcedure, FailedLookupAfterTheStopCountsAsStillRunning) {
    for (Caller caller : {Caller::CommandLine, Caller::LaunchButton, Caller::NewButton}) {
        SCOPED_TRACE(CallerName(caller));
        FakeEnvironment env;
        env.lists = {Clients({7}), std::nullopt};
        EXPECT_EQ(RunAs(caller, L"alice", L"", env), Outcome::SteamStillRunning);
        EXPECT_EQ(env.messages, std::vector<Message>{kStillRunning});
        EXPECT_TRUE(env.writtenStrings.empty());
        EXPECT_TRUE(env.writtenDwords.empty());
        EXPECT_EQ(ClientStarts(env), 0);
        EXPECT_EQ(env.endCount, caller == Caller::CommandLine ? 1 : 0);
    }
}

TEST(SwitchProcedure, WritesTheAccountAndRememberPassword) {
    FakeEnvironment env;
    EXPECT_EQ(RunSwitch(L" 张三 ab \uAC8C", true, L"", env), Outcome::Done);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L" 张三 ab \uAC8C");  // unchanged, blanks kept
    EXPECT_EQ(env.writtenDwords.at("RememberPassword"), 1u);
}

TEST(SwitchProcedure, EmptyAccountIsWrittenAsEmptyText) {
    FakeEnvironment env;
    EXPECT_EQ(RunSwitch(L"", true, L"", env), Outcome::Done);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"");
}

TEST(SwitchProcedure, AutoLoginUserRefusedLeavesRememberPasswordUnwritten) {
    FakeEnvironment env;
    env.refuseAutoLoginUser = true;
    EXPECT_EQ(RunSwitch(L"alice", true, L"", env), Outcome::RegistryWriteFailed);
    EXPECT_TRUE(env.writtenDwords.empty());
    EXPECT_TRUE(env.starts.empty());
}

TEST(SwitchProcedure, RememberPasswordRefusedKeepsTheNewAutoLoginUser) {
    FakeEnvironment env;
    env.refuseRememberPassword = true;
    EXPECT_EQ(RunSwitch(L"alice", false, L"", env), Outcome::RegistryWriteFailed);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"alice");
    EXPECT_EQ(env.messages, std::vector<Message>{kWriteFailed});
    EXPECT_TRUE(env.starts.empty());
}

TEST(SwitchProcedure, StartsTheClientInSteamPathVisibly) {
    FakeEnvironment env;
    env.texts = {{"SteamExe", L"D:\\\uAC8C\uC784\\Steam\\steam.exe"},
                 {"SteamPath", L"D:\\\uAC8C\uC784\\Steam"}};
    EXPECT_EQ(RunSwitch(L"alice", true, L" -silent \"-title=Gr\u00FC\u00DFe \U0001F3AE\"", env),
              Outcome::Done);
    ASSERT_EQ(env.starts.size(), 1u);
    EXPECT_EQ(env.starts[0].applicationPath, L"D:\\\uAC8C\uC784\\Steam\\steam.exe");
    EXPECT_EQ(env.starts[0].workingDirectory, L"D:\\\uAC8C\uC784\\Steam");
    EXPECT_EQ(env.starts[0].hidden, 0);
    EXPECT_EQ(env.starts[0].commandLine,
              L"\"D:\\\uAC8C\uC784\\Steam\\steam.exe\"  -silent \"-title=Gr\u00FC\u00DFe \U0001F3AE\"");
}

TEST(SwitchProcedure, MissingSteamExeAndSteamPathStillTryTheStart) {
    // No SteamExe: an empty application path (a null pointer for the system) and a command line
    // that begins with two double quotes; the start fails and is told, the values stay written.
    FakeEnvironment env;
    env.texts.clear();
    env.startedId = 0;
    EXPECT_EQ(RunSwitch(L"alice", true, L" -a", env), Outcome::StartFailed);
    ASSERT_EQ(env.starts.size(), 1u);
    EXPECT_EQ(env.starts[0].applicationPath, L"");
    EXPECT_EQ(env.starts[0].workingDirectory, L"");
    EXPECT_EQ(env.starts[0].commandLine, L"\"\"  -a");
    EXPECT_EQ(env.messages, std::vector<Message>{kStartFailed});
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"alice");
    EXPECT_EQ(env.writtenDwords.at("RememberPassword"), 1u);
    EXPECT_EQ(env.endCount, 0);
}

TEST(SteamCommandLine, QuotedPathBlankThenPassThrough) {
    struct Case {
        const wchar_t* steamExe;
        const wchar_t* passThrough;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:\\Steam\\steam.exe", L"", L"\"C:\\Steam\\steam.exe\" "},
        {L"C:\\Steam\\steam.exe", L" -a -b", L"\"C:\\Steam\\steam.exe\"  -a -b"},
        // Arguments that needed quoting arrive quoted from the argument sorting.
        {L"C:\\Program Files (x86)\\Steam\\steam.exe", L" -a \"b c\" \"\"",
         L"\"C:\\Program Files (x86)\\Steam\\steam.exe\"  -a \"b c\" \"\""},
        {L"C:\\Steam\\steam.exe", L" \"say \\\"hi\\\"\"", L"\"C:\\Steam\\steam.exe\"  \"say \\\"hi\\\"\""},
        {L"", L"", L"\"\" "},
    };
    for (const Case& c : cases) EXPECT_EQ(SteamCommandLine(c.steamExe, c.passThrough), c.expected);
}

TEST(LaunchSelected, EmptyPickerTellsTheUserAndTouchesNothing) {
    FakeEnvironment env;
    EXPECT_EQ(RunLaunchSelected(0, L"", L" -a", env), Outcome::NoAccountSelected);
    EXPECT_EQ(env.messages, std::vector<Message>{kNoAccount});
    EXPECT_EQ(env.calls, std::vector<std::string>{"message 无任何账户"});
}

TEST(LaunchSelected, SwitchesToTheSelectedItemsText) {
    FakeEnvironment env;
    EXPECT_EQ(RunLaunchSelected(3, L"carol", L"", env), Outcome::Done);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"carol");
}

// Decided after the line breaks are removed: a field holding only line breaks or blanks names no
// account, so Steam is not stopped and nothing is written.
TEST(PrepareNewAccount, NothingEnteredDoesNothing) {
    const std::wstring cases[] = {L"",
                                  std::wstring(512, L' '),  // the box closed without its first button
                                  std::wstring(511, L' '),
                                  std::wstring(513, L' '),
                                  L" ",
                                  L"\r\n",
                                  L"\r\n\r\n",
                                  L"  \r\n  "};
    for (const std::wstring& input : cases) {
        FakeEnvironment env;
        EXPECT_EQ(RunPrepareNewAccount(input, L"", env), Outcome::NothingEntered) << input.size();
        EXPECT_TRUE(env.calls.empty()) << input.size();
    }
}

TEST(PrepareNewAccount, TypedNameIsWrittenWithLineBreaksRemoved) {
    struct Case {
        std::wstring typed;
        std::wstring written;
    };
    const Case cases[] = {
        {L"alice\r\nbob", L"alicebob"},
        {L" alice ", L" alice "},
        {L"a\rb\nc\r\n\r\nd\n\re", L"a\rb\ncd\n\re"},
        {L"\r\n alice\r\n", L" alice"},
        {L"\n", L"\n"},  // a lone line feed is no blank
    };
    for (const Case& c : cases) {
        FakeEnvironment env;
        EXPECT_EQ(RunPrepareNewAccount(c.typed, L"", env), Outcome::Done);
        EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), c.written);
    }
}

TEST(PrepareNewAccount, StillRunningReturnsToTheWindow) {
    FakeEnvironment env;
    env.lists = {Clients({77})};
    EXPECT_EQ(RunPrepareNewAccount(L"alice", L"", env), Outcome::SteamStillRunning);
    EXPECT_EQ(env.endCount, 0);
}

}  // namespace

namespace {

TEST(NewAccountFlow, MissingInputBoxIsToldAndNothingElseHappens) {
    FakeEnvironment env;
    bool asked = false;
    const auto askName = [&] {
        asked = true;
        return std::wstring(L"alice");
    };
    EXPECT_EQ(RunNewAccountFlow(false, askName, L"", env), Outcome::InputBoxMissing);
    EXPECT_FALSE(asked);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].title, "无法新建");
    EXPECT_EQ(env.calls.size(), 1u);  // the message only
}

TEST(NewAccountFlow, TypedNameIsSwitchedTo) {
    FakeEnvironment env;
    EXPECT_EQ(RunNewAccountFlow(
                  true, [] { return std::wstring(L"alice\r\nbob"); }, L" -a", env),
              Outcome::Done);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"alicebob");
    ASSERT_EQ(env.starts.size(), 1u);
    EXPECT_EQ(env.starts[0].commandLine, L"\"C:\\Steam\\steam.exe\"  -a");
}

TEST(NewAccountFlow, UntouchedBoxDoesNothing) {
    FakeEnvironment env;
    EXPECT_EQ(RunNewAccountFlow(
                  true, [] { return std::wstring(512, L' '); }, L"", env),
              Outcome::NothingEntered);
    EXPECT_TRUE(env.calls.empty());
}


// Steam's files for the tests below: two accounts of today's layout, alice marked, and a
// config.vdf that asks which account to use.
const std::wstring kLoginUsers = L"C:\\Steam\\config\\loginusers.vdf";
const std::wstring kConfig = L"C:\\Steam\\config\\config.vdf";

std::string LoginUsers(const char* aliceMark, const char* bobMark, const char* bobTimestamp = "1700000000") {
    return std::string("\"users\"\n{\n\t\"76561198000000001\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"AutoLogin\"\t\t\"") +
           aliceMark + "\"\n\t\t\"Timestamp\"\t\t\"1700000000\"\n\t}\n\t\"76561198000000002\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n"
           "\t\t\"AllowAutoLogin\"\t\t\"" + bobMark + "\"\n\t\t\"AutoLogin\"\t\t\"" + bobMark + "\"\n\t\t\"Timestamp\"\t\t\"" +
           bobTimestamp + "\"\n\t}\n}\n";
}

std::string Config(const char* chooser) {
    return std::string("\"InstallConfigStore\"\n{\n\t\"WebStorage\"\n\t{\n\t\t\"Auth\"\n\t\t{\n\t\t\t\"AlwaysShowUserChooser\"\t\t\"") +
           chooser + "\"\n\t\t}\n\t}\n}\n";
}

FakeEnvironment WithSteamFiles() {
    FakeEnvironment env;
    env.files = {{kLoginUsers, LoginUsers("1", "0")}, {kConfig, Config("1")}};
    return env;
}

TEST(CleanStop, TheClientIsAskedToQuitAndWaitedForThenTheAccountIsMarked) {
    FakeEnvironment env = WithSteamFiles();
    env.lists = {Clients({7, 9}), Clients({})};
    EXPECT_EQ(RunSwitch(L"BOB", false, L" -silent", env), Outcome::Done);
    EXPECT_EQ(env.calls,
              Join(Join(Join(kBegin, {"stopping", "read Software\\Valve\\Steam\\ActiveProcess\\ActiveUser",
                                      "read file C:\\Steam\\config\\loginusers.vdf",
                                      "read file C:\\Steam\\config\\config.vdf", "hold 7,9",
                                      "request shutdown", "wait 7,9,4242 10000", "list"}),
                        Join(kWrites, kPatches)),
                   {"start", "end"}));
    ASSERT_EQ(env.starts.size(), 2u);
    EXPECT_EQ(env.starts[0].applicationPath, L"C:\\Steam\\steam.exe");
    EXPECT_EQ(env.starts[0].workingDirectory, L"C:\\Steam");
    EXPECT_EQ(env.starts[0].commandLine, L"\"C:\\Steam\\steam.exe\" -shutdown");
    EXPECT_EQ(env.starts[1].commandLine, L"\"C:\\Steam\\steam.exe\"  -silent");
    // The marks moved to bob (his name in other case), his Timestamp is now; the chooser is off.
    EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "1", "1800000000"));
    EXPECT_EQ(env.files[kConfig], Config("0"));
    EXPECT_TRUE(env.restored.empty());
}

// What has not quit 10 s after the request is ended only on the user's word, asked in a box
// while the wait goes on; only what ran at the request is ended, and a client started since
// stops the switch with nothing ended. Each caller: the command line ends with the code.
TEST(ForcedEnd, AskedFirstAndOnlyWhatRanAtTheRequestIsEnded) {
    const struct {
        const char* name;
        // The lists: before the request, after the wait, after the box, after the forced end.
        std::vector<std::optional<ClientProcesses>> lists;
        WaitingAnswer answer;
        bool asked;
        const char* terminated;  // the ids ended, "" for none
        Outcome outcome;
    } cases[] = {
        {"forced, gone after the end",
         {Clients({7}), Clients({7}), Clients({7}), Clients({})},
         WaitingAnswer::Accepted,
         true,
         "7",
         Outcome::Done},
        {"forced, both that ran",
         {Clients({7, 9}), Clients({7, 9}), Clients({7, 9}), Clients({})},
         WaitingAnswer::Accepted,
         true,
         "7,9",
         Outcome::Done},
        {"forced, outlives the end",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7})},
         WaitingAnswer::Accepted,
         true,
         "7",
         Outcome::SteamStillRunning},
        {"forced, list fails after the end",
         {Clients({7}), Clients({7}), Clients({7}), std::nullopt},
         WaitingAnswer::Accepted,
         true,
         "7",
         Outcome::SteamStillRunning},
        {"forced, but it had quit as the user pressed",
         {Clients({7}), Clients({7}), Clients({})},
         WaitingAnswer::Accepted,
         true,
         "",
         Outcome::Done},
        {"cancelled", {Clients({7}), Clients({7})}, WaitingAnswer::Cancelled, true, "", Outcome::Cancelled},
        {"closed by itself",
         {Clients({7}), Clients({7}), Clients({})},
         WaitingAnswer::EndedMeanwhile,
         true,
         "",
         Outcome::Done},
        {"one of the two quit, the box asks about the other",
         {Clients({7, 9}), Clients({9}), Clients({9}), Clients({})},
         WaitingAnswer::Accepted,
         true,
         "9",
         Outcome::Done},
        {"a client started after the request",
         {Clients({7}), Clients({8})},
         WaitingAnswer::Accepted,
         false,
         "",
         Outcome::SteamStillRunning},
        {"a client started beside the one that ran",
         {Clients({7}), Clients({7, 8})},
         WaitingAnswer::Accepted,
         false,
         "",
         Outcome::SteamStillRunning},
        {"a client started while the box was up",
         {Clients({7}), Clients({7}), Clients({7, 8})},
         WaitingAnswer::Accepted,
         true,
         "",
         Outcome::SteamStillRunning},
        {"list fails after the wait",
         {Clients({7}), std::nullopt},
         WaitingAnswer::Accepted,
         false,
         "",
         Outcome::SteamStillRunning},
    };
    for (const auto& c : cases) {
        for (Caller caller : {Caller::CommandLine, Caller::LaunchButton, Caller::NewButton}) {
            SCOPED_TRACE(std::string(c.name) + ", " + CallerName(caller));
            FakeEnvironment env = WithSteamFiles();
            env.lists = c.lists;
            env.askAnswer = c.answer;
            EXPECT_EQ(RunAs(caller, L"bob", L"", env), c.outcome);
            const auto called = [&](const std::string& call) {
                return std::find(env.calls.begin(), env.calls.end(), call) != env.calls.end();
            };
            const bool anyEnd = std::any_of(env.calls.begin(), env.calls.end(), [](const std::string& call) {
                return call.rfind("terminate", 0) == 0;
            });
            EXPECT_EQ(anyEnd, std::string(c.terminated) != "");
            if (std::string(c.terminated) != "") {
                EXPECT_TRUE(called("terminate " + std::string(c.terminated)));
                EXPECT_TRUE(called("wait " + std::string(c.terminated) + " 500"));
            }
            if (c.asked) {
                ASSERT_EQ(env.asks.size(), 1u);
                EXPECT_EQ(env.asks[0].title, "Steam 未退出");
                EXPECT_EQ(env.asks[0].text,
                          "Steam 在 10 秒内没有退出，可能仍在保存文件。\n"
                          "强制结束可能使 Steam 正在写入的文件不完整；Sorvella 会检查 "
                          "loginusers.vdf、config.vdf 和 "
                          "localconfig.vdf，并在需要时恢复。\n"
                          "选择“取消”不会强制结束，但 Steam 仍可能自行退出。");
                EXPECT_EQ(env.askCaptions, (std::vector<std::string>{"强制结束(&F)", "取消"}));
                // The box asks about what ran at the request and still runs.
                const std::string asked =
                    c.lists[1]->own.size() == 2 ? "7,9" : std::to_string(c.lists[1]->own[0]);
                EXPECT_TRUE(called("ask " + asked));
            } else {
                EXPECT_TRUE(env.asks.empty());
            }
            if (c.outcome != Outcome::Done) {
                EXPECT_EQ(ClientStarts(env), 0);
                EXPECT_TRUE(env.writtenStrings.empty());
                EXPECT_TRUE(env.writtenDwords.empty());
                EXPECT_EQ(env.files[kLoginUsers], LoginUsers("1", "0"));
                EXPECT_TRUE(env.restored.empty());
                EXPECT_TRUE(env.copies.empty());
            }
            // "取消" shows no further box; a client still running is told.
            if (c.outcome == Outcome::Cancelled) {
                EXPECT_TRUE(env.messages.empty());
            }
            if (c.outcome == Outcome::SteamStillRunning) {
                EXPECT_EQ(env.messages, std::vector<Message>{kStillRunning});
            }
            // The command line ends with the outcome's code; the window stays after a failure.
            if (caller == Caller::CommandLine || c.outcome == Outcome::Done) {
                EXPECT_EQ(env.endOutcomes, std::vector<Outcome>{c.outcome});
            } else {
                EXPECT_TRUE(env.endOutcomes.empty());
            }
        }
    }
}

// While the box is up the client saves and quits by itself: the box closes, and the switch goes
// on as if it had quit in time: no forced end, and nothing put back even where it differs.
TEST(ForcedEnd, AClientThatQuitsUnderTheBoxIsNotEndedAndNothingIsPutBack) {
    FakeEnvironment env = WithSteamFiles();
    env.lists = {Clients({7}), Clients({7}), Clients({})};
    env.askAnswer = WaitingAnswer::EndedMeanwhile;
    env.onAsk = [&env] { env.files[kLoginUsers] = LoginUsers("1", "0", "1700000001"); };
    EXPECT_EQ(RunSwitch(L"bob", true, L"", env), Outcome::Done);
    EXPECT_TRUE(env.restored.empty());
    EXPECT_TRUE(env.copies.empty());
    EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "1", "1800000000"));
}

// A request to quit is always made before any forced end: from SteamExe when it names a file,
// else from the running client's own image, else from SteamPath\steam.exe. The client then
// comes back as the program asked. With none of them nothing is stopped or written.
TEST(CleanStop, TheRequestComesFromSteamExeTheClientsImageOrTheSteamFolder) {
    const struct {
        const char* name;
        std::optional<std::wstring> steamExe;  // no value: the registry has none
        std::set<std::wstring> existing;
        std::map<std::uint32_t, std::wstring> images;
        std::wstring program;  // empty: no request can be made
    } cases[] = {
        {"SteamExe", L"C:\\Steam\\steam.exe", {L"C:\\Steam\\steam.exe"}, {{7, L"D:\\Other\\steam.exe"}},
         L"C:\\Steam\\steam.exe"},
        {"no SteamExe: the client's image", std::nullopt, {}, {{7, L"D:\\Other\\steam.exe"}}, L"D:\\Other\\steam.exe"},
        {"SteamExe names no file: the client's image", L"C:\\Gone\\steam.exe", {}, {{7, L"D:\\Other\\steam.exe"}},
         L"D:\\Other\\steam.exe"},
        {"no image: the Steam folder's", std::nullopt, {L"C:\\Steam\\steam.exe"}, {}, L"C:\\Steam\\steam.exe"},
        {"none at all", std::nullopt, {}, {}, L""},
    };
    for (const auto& c : cases) {
        for (const bool commandLine : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (commandLine ? ", command line" : ", menu"));
            FakeEnvironment env = WithSteamFiles();
            if (c.steamExe)
                env.texts["SteamExe"] = *c.steamExe;
            else
                env.texts.erase("SteamExe");
            env.existing = c.existing;
            env.images = c.images;
            env.lists = {Clients({7}), Clients({})};
            const Outcome outcome = RunSwitch(L"bob", commandLine, L" -a", env);
            if (c.program.empty()) {
                EXPECT_EQ(outcome, Outcome::SteamStillRunning);
                EXPECT_EQ(env.messages, std::vector<Message>{kStillRunning});
                EXPECT_EQ(env.endCount, commandLine ? 1 : 0);
                EXPECT_TRUE(env.starts.empty());
                EXPECT_EQ(std::count_if(env.calls.begin(), env.calls.end(),
                                        [](const std::string& call) { return call.rfind("terminate", 0) == 0; }),
                          0);
                EXPECT_TRUE(env.writtenStrings.empty());
                EXPECT_EQ(env.files[kLoginUsers], LoginUsers("1", "0"));
                continue;
            }
            EXPECT_EQ(outcome, Outcome::Done);
            ASSERT_EQ(env.starts.size(), 2u);
            EXPECT_EQ(env.starts[0].applicationPath, c.program);
            EXPECT_EQ(env.starts[0].commandLine, L"\"" + c.program + L"\" -shutdown");
            EXPECT_EQ(env.starts[1].applicationPath, c.program);
            EXPECT_EQ(env.starts[1].workingDirectory, L"C:\\Steam");
            EXPECT_EQ(env.starts[1].commandLine, L"\"" + c.program + L"\"  -a");
            EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "1", "1800000000"));
        }
    }
}

// With no client running nothing is asked: the client starts from SteamExe as it stands.
TEST(CleanStop, WithoutAClientTheStartUsesSteamExe) {
    FakeEnvironment env = WithSteamFiles();
    env.texts["SteamExe"] = L"C:\\Gone\\steam.exe";
    env.existing.clear();
    env.startedId = 0;
    EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::StartFailed);
    ASSERT_EQ(env.starts.size(), 1u);
    EXPECT_EQ(env.starts[0].applicationPath, L"C:\\Gone\\steam.exe");
    EXPECT_EQ(env.messages, std::vector<Message>{kStartFailed});
}

const std::string kUnwrittenBox = "部分 Steam 文件未写入";
const std::string kOtherSessionLine = "Steam 正在另一个 Windows 会话中运行";
const std::string kChooserLine = "Steam 启动时可能会要求选择账户。";

// Clients of other signed-in Windows users are not stopped and do not block the switch, but they
// share Steam's folder: its files are left alone.
TEST(CleanStop, AnotherSessionsClientIsLeftRunningAndTheFilesAlone) {
    for (const bool ownToo : {false, true}) {
        SCOPED_TRACE(ownToo ? "with a client of this session" : "alone");
        FakeEnvironment env = WithSteamFiles();
        env.lists = ownToo ? std::vector<std::optional<ClientProcesses>>{Clients({7}, true), Clients({}, true)}
                           : std::vector<std::optional<ClientProcesses>>{Clients({}, true)};
        // Switched, but the box tells what was left unwritten: done in part.
        EXPECT_EQ(RunSwitch(L"bob", true, L"", env), Outcome::PartlyWritten);
        EXPECT_EQ(env.endOutcomes, std::vector<Outcome>{Outcome::PartlyWritten});
        EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"bob");
        EXPECT_EQ(std::find(env.calls.begin(), env.calls.end(), "patch C:\\Steam\\config\\loginusers.vdf"),
                  env.calls.end());
        EXPECT_EQ(env.files[kLoginUsers], LoginUsers("1", "0"));
        EXPECT_EQ(env.files[kConfig], Config("1"));
        EXPECT_EQ(ClientStarts(env), 1);
        // The user learns why the client may ask who plays.
        EXPECT_EQ(env.messages, (std::vector<Message>{{kUnwrittenBox, kOtherSessionLine + "\n" + kChooserLine}}));
    }
}

TEST(SwitchLock, AnotherSwitchStillUnderWayStopsThisOneBeforeAnythingIsTouched) {
    for (const bool commandLine : {true, false}) {
        FakeEnvironment env = WithSteamFiles();
        env.lockTaken = false;
        env.lists = {Clients({7})};
        EXPECT_EQ(RunSwitch(L"bob", commandLine, L"", env), Outcome::SteamStillRunning);
        const std::vector<std::string> expected =
            commandLine ? std::vector<std::string>{"lock 20000", "message Steam仍在运行", "end"}
                        : std::vector<std::string>{"lock 20000", "message Steam仍在运行"};
        EXPECT_EQ(env.calls, expected);
        EXPECT_EQ(env.messages, std::vector<Message>{kStillRunning});
    }
}

TEST(SteamFiles, ARefusedRegistryWriteLeavesThemUntouched) {
    FakeEnvironment env = WithSteamFiles();
    env.refuseRememberPassword = true;
    EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::RegistryWriteFailed);
    EXPECT_EQ(env.files[kLoginUsers], LoginUsers("1", "0"));
    EXPECT_EQ(env.files[kConfig], Config("1"));
}

// An account no record names (the New button, a -user= name Steam never saw): no other account
// keeps a mark that would sign it in silently.
TEST(SteamFiles, AnAccountInNoRecordClearsEveryMark) {
    FakeEnvironment env = WithSteamFiles();
    EXPECT_EQ(RunPrepareNewAccount(L"newcomer", L"", env), Outcome::Done);
    EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "0"));
    EXPECT_EQ(env.files[kConfig], Config("0"));
}

// A client cut off while saving: its files are put back as they read before the request, then
// patched. Only a forced end counts, and only a file that no longer reads or lost records.
std::vector<std::optional<ClientProcesses>> Terminated();
std::size_t IndexOf(const std::vector<std::string>& calls, const std::string& call);

TEST(SteamFiles, AFileATerminatedClientDamagedIsPutBackThenPatched) {
    const std::string keptUsers = LoginUsers("1", "0");
    const std::string keptConfig = Config("1");
    const std::string oneRecord = "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"AutoLogin\"\t\t\"1\"\n\t}\n}\n";
    const std::wstring keptCopy = L".sorvella.20261213-120000.kept";
    const struct {
        const char* name;
        std::wstring file;
        bool terminated;
        std::optional<std::string> after;  // what the client left; no value: it removed the file
        bool restored;
        bool steamsCopy;  // what the client wrote is kept in a copy and told
        Outcome outcome;
    } cases[] = {
        // Cut: put back, what the client left kept in a copy the box names.
        {"loginusers.vdf cut while saving", kLoginUsers, true, keptUsers.substr(0, keptUsers.size() / 2),
         true, true, Outcome::PartlyWritten},
        {"loginusers.vdf removed", kLoginUsers, true, std::nullopt, true, false, Outcome::Done},
        {"loginusers.vdf emptied", kLoginUsers, true, "", true, false, Outcome::Done},
        {"loginusers.vdf blanks only", kLoginUsers, true, " \r\n\t\n", true, false, Outcome::Done},
        {"loginusers.vdf a byte-order mark only", kLoginUsers, true, "\xEF\xBB\xBF", true, false,
         Outcome::Done},
        {"loginusers.vdf saved whole with a record fewer", kLoginUsers, true, oneRecord, true, true,
         Outcome::PartlyWritten},
        {"loginusers.vdf saved whole", kLoginUsers, true, LoginUsers("0", "0"), false, false, Outcome::Done},
        {"config.vdf emptied", kConfig, true, "", true, false, Outcome::Done},
        {"config.vdf removed", kConfig, true, std::nullopt, true, false, Outcome::Done},
        {"config.vdf a byte-order mark and a line end", kConfig, true, "\xEF\xBB\xBF\r\n", true, false,
         Outcome::Done},
        {"config.vdf cut while saving", kConfig, true, keptConfig.substr(0, 20), true, true,
         Outcome::PartlyWritten},
        // Not ended: what the client left is its own; a file that no longer reads is not patched.
        {"loginusers.vdf cut, the client quit by itself", kLoginUsers, false,
         keptUsers.substr(0, keptUsers.size() / 2), false, false, Outcome::PartlyWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = WithSteamFiles();
        env.lists = c.terminated ? Terminated()
                                 : std::vector<std::optional<ClientProcesses>>{Clients({7}), Clients({})};
        const auto damage = [&] {
            if (c.after)
                env.files[c.file] = *c.after;
            else
                env.files.erase(c.file);
        };
        (c.terminated ? env.onTerminate : env.onShutdownRequest) = damage;
        EXPECT_EQ(RunSwitch(L"bob", true, L"", env), c.outcome);
        EXPECT_EQ(env.endOutcomes, std::vector<Outcome>{c.outcome});
        const std::vector<std::wstring> expected =
            c.restored ? std::vector<std::wstring>{c.file} : std::vector<std::wstring>{};
        EXPECT_EQ(env.restored, expected);
        if (c.restored) {
            // Put back, then patched as always.
            EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "1", "1800000000"));
            EXPECT_EQ(env.files[kConfig], Config("0"));
        }
        if (c.steamsCopy) {
            // What the client wrote is kept before the put-back replaces it, and the box names it.
            ASSERT_EQ(env.copies.size(), 1u);
            EXPECT_EQ(env.copies.begin()->first, c.file + keptCopy);
            EXPECT_EQ(env.copies.begin()->second, *c.after);
            ASSERT_EQ(env.messages.size(), 1u);
            EXPECT_EQ(env.messages[0].title, kUnwrittenBox);
            const std::string path(c.file.begin(), c.file.end());
            EXPECT_EQ(env.messages[0].text,
                      path + "：已恢复，Steam 写入的内容已保存为 " + path + ".sorvella.20261213-120000.kept\n" +
                          kChooserLine);
            EXPECT_EQ(env.restoredOver[c.file], *c.after);
            EXPECT_LT(IndexOf(env.calls, "keep copy " + std::string(c.file.begin(), c.file.end())),
                      IndexOf(env.calls, "restore " + std::string(c.file.begin(), c.file.end())));
        } else {
            // Nothing of what a cut left is worth a copy, and the put-back needs no line.
            EXPECT_TRUE(env.copies.empty());
            if (c.outcome == Outcome::Done) {
                EXPECT_TRUE(env.messages.empty());
            }
        }
    }
}

// A client of this session that ignores the request and is terminated (id 7).
std::vector<std::optional<ClientProcesses>> Terminated() {
    return {Clients({7}), Clients({7}), Clients({7}), Clients({})};
}

std::size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

// The put-back runs right after the stop and before the registry values; the signed-in
// account's localconfig.vdf (ActiveProcess\ActiveUser) is kept and put back too.
TEST(PutBack, ComesRightAfterTheStopBeforeTheRegistry) {
    const std::wstring activeLocal = L"C:\\Steam\\userdata\\1\\config\\localconfig.vdf";
    const std::string local = "\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t}\n}\n";
    FakeEnvironment env = WithSteamFiles();
    env.files[activeLocal] = local;
    env.dwords["ActiveUser"] = 1;
    env.lists = Terminated();
    env.onTerminate = [&] {
        env.files.erase(kLoginUsers);
        env.files[activeLocal] = "\xEF\xBB\xBF";
    };
    EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::Done);
    EXPECT_EQ(env.restored, (std::vector<std::wstring>{kLoginUsers, activeLocal}));
    EXPECT_EQ(env.files[activeLocal], local);
    EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "1", "1800000000"));
    EXPECT_LT(IndexOf(env.calls, "read file C:\\Steam\\userdata\\1\\config\\localconfig.vdf"),
              IndexOf(env.calls, "request shutdown"));
    EXPECT_LT(IndexOf(env.calls, "terminate 7"), IndexOf(env.calls, "restore C:\\Steam\\config\\loginusers.vdf"));
    EXPECT_LT(IndexOf(env.calls, "restore C:\\Steam\\userdata\\1\\config\\localconfig.vdf"),
              IndexOf(env.calls, "write Software\\Valve\\Steam\\AutoLoginUser"));
    EXPECT_TRUE(env.messages.empty());
}

// With a sign-in state the target's localconfig.vdf is kept too.
TEST(PutBack, TheTargetsLocalConfigIsKeptWithAState) {
    const std::wstring targetLocal = L"C:\\Steam\\userdata\\39735049\\config\\localconfig.vdf";
    const std::string local = "\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t\t\"PersonaStateDesired\"\t\t\"1\"\n\t}\n"
                              "\t\"WebStorage\"\n\t{\n\t\t\"FriendStoreLocalPrefs_39735049\"\t\t\"{\\\"ePersonaState\\\":1}\"\n\t}\n}\n";
    FakeEnvironment env;
    env.files = {{kLoginUsers, "\"users\"\n{\n\t\"76561198000000777\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n"
                               "\t\t\"WantsOfflineMode\"\t\t\"0\"\n\t\t\"AutoLogin\"\t\t\"1\"\n\t}\n}\n"},
                 {targetLocal, local}};
    env.lists = Terminated();
    env.onTerminate = [&] { env.files.erase(targetLocal); };
    EXPECT_EQ(RunSwitch(L"alice", false, L"", env, SignInState::Invisible), Outcome::Done);
    EXPECT_EQ(env.restored, std::vector<std::wstring>{targetLocal});
    EXPECT_NE(env.files[targetLocal].find("\"PersonaStateDesired\"\t\t\"7\""), std::string::npos);
    EXPECT_TRUE(env.messages.empty());
}

// What cannot be put back stays in a copy, is not patched in this switch, and is told in the
// one box after the start. A file that cannot be judged is left as it is.
TEST(PutBack, WhatCannotBePutBackIsKeptInACopyAndTold) {
    const std::string users = LoginUsers("1", "0");
    const std::string half = users.substr(0, users.size() / 2);
    const std::string kept = "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000.kept";
    const struct {
        const char* name;
        std::function<void(FakeEnvironment&)> setUp;  // what the forced end and the system do
        bool copied;          // the kept bytes are in a copy
        bool patched;         // loginusers.vdf was patched
        std::string line;     // the box's line for loginusers.vdf; empty: no box
    } cases[] = {
        {"the put-back fails",
         [&](FakeEnvironment& env) {
             env.onTerminate = [&env] { env.files.erase(kLoginUsers); };
             env.restoreAnswers[kLoginUsers] = SteamFileOutcome::WriteFailed;
         },
         true, false, "C:\\Steam\\config\\loginusers.vdf：恢复失败，原内容已保存为 " + kept},
        {"the put-back fails and so does the copy",
         [&](FakeEnvironment& env) {
             env.onTerminate = [&env] { env.files.erase(kLoginUsers); };
             env.restoreAnswers[kLoginUsers] = SteamFileOutcome::Held;
             env.copyFails = true;
         },
         false, false, "C:\\Steam\\config\\loginusers.vdf：恢复失败，未能保存原内容"},
        // Nothing is put back over bytes no copy holds: without a copy of what the client left,
        // the file stays as it is and the kept bytes go to a copy of their own.
        {"what the client left cannot be copied",
         [&](FakeEnvironment& env) {
             env.onTerminate = [&env, &half] {
                 env.files[kLoginUsers] = half;
                 env.copyFails = true;
             };
         },
         false, false, "C:\\Steam\\config\\loginusers.vdf：写入失败，未能保存原内容"},
        {"held after the end: left alone",
         [&](FakeEnvironment& env) {
             env.onTerminate = [&env, &half] {
                 env.files[kLoginUsers] = half;
                 env.readAnswers[kLoginUsers] = SteamFileRead::Held;
             };
         },
         true, false, "C:\\Steam\\config\\loginusers.vdf：被占用，原内容已保存为 " + kept},
        {"does not read after the end: left alone",
         [&](FakeEnvironment& env) {
             env.onTerminate = [&env] { env.readAnswers[kLoginUsers] = SteamFileRead::DoesNotRead; };
         },
         true, false, "C:\\Steam\\config\\loginusers.vdf：无法读取，原内容已保存为 " + kept},
        {"out of memory reading it after the end, and no copy",
         [&](FakeEnvironment& env) {
             env.onTerminate = [&env] { env.readAnswers[kLoginUsers] = SteamFileRead::OutOfMemory; };
             env.copyFails = true;
         },
         false, false, "C:\\Steam\\config\\loginusers.vdf：内存不足，未能保存原内容"},
        {"kept bytes that did not parse, changed since",
         [&](FakeEnvironment& env) {
             env.files[kLoginUsers] = "\"users\" {";
             env.onTerminate = [&env] { env.files[kLoginUsers] = "\"users\" { \"x\""; };
         },
         true, false, "C:\\Steam\\config\\loginusers.vdf：无法读取，原内容已保存为 " + kept},
        {"kept bytes that did not parse, as they were: the patch tells",
         [&](FakeEnvironment& env) { env.files[kLoginUsers] = "\"users\" {"; }, false,
         true /* tried, refused */, "C:\\Steam\\config\\loginusers.vdf：无法读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = WithSteamFiles();
        env.lists = Terminated();
        c.setUp(env);
        const std::string before = env.files[kLoginUsers];
        // Switched, with a box about what was not written: done in part.
        EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::PartlyWritten);
        EXPECT_TRUE(env.restored.empty());
        if (c.copied) {
            ASSERT_EQ(env.copies.size(), 1u);
            EXPECT_EQ(env.copies.begin()->second, before);  // the bytes as they read before the request
        } else {
            EXPECT_TRUE(env.copies.empty());
        }
        const bool patchTried =
            std::find(env.calls.begin(), env.calls.end(), "patch C:\\Steam\\config\\loginusers.vdf") != env.calls.end();
        EXPECT_EQ(patchTried, c.patched);
        // config.vdf, saved whole, is patched as always.
        EXPECT_EQ(env.files[kConfig], Config("0"));
        EXPECT_EQ(env.messages, (std::vector<Message>{{kUnwrittenBox, c.line + "\n" + kChooserLine}}));
        // The box comes after the client has started.
        EXPECT_LT(IndexOf(env.calls, "start"), IndexOf(env.calls, "message " + kUnwrittenBox));
    }
}

// A client of another session shares the folder: a damaged file is not put back under it, but
// its kept bytes are saved and told.
TEST(PutBack, NotUnderAnotherSessionsClient) {
    const std::string users = LoginUsers("1", "0");
    FakeEnvironment env = WithSteamFiles();
    env.lists = {Clients({7}, true), Clients({7}, true), Clients({7}, true), Clients({}, true)};
    env.onTerminate = [&] { env.files[kLoginUsers] = users.substr(0, 10); };
    EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::PartlyWritten);
    EXPECT_TRUE(env.restored.empty());
    ASSERT_EQ(env.copies.size(), 1u);
    // No put-back was tried: the line does not say it failed.
    EXPECT_EQ(env.messages,
              (std::vector<Message>{
                  {kUnwrittenBox, kOtherSessionLine +
                                      "\nC:\\Steam\\config\\loginusers.vdf：未恢复，原内容已保存为 "
                                      "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000.kept\n" +
                                      kChooserLine}}));
}

// The client saved a whole loginusers.vdf while the box was up, with a new account whose persona
// name holds a Latin-1 byte, and was then ended: the file reads, so it is the client's save. It
// is not put back, and the switch marks it like any other.
TEST(PutBack, AWholeSaveWithBytesThatAreNotUtf8IsKeptAndMarked) {
    const std::string jose =
        "\t\"76561198000000005\"\n\t{\n\t\t\"AccountName\"\t\t\"jose\"\n\t\t\"PersonaName\"\t\t\"Jos\xE9\"\n"
        "\t\t\"AutoLogin\"\t\t\"0\"\n\t}\n";
    const auto withJose = [&](const std::string& users) { return users.substr(0, users.size() - 2) + jose + "}\n"; };
    FakeEnvironment env = WithSteamFiles();
    env.lists = Terminated();
    env.onTerminate = [&] { env.files[kLoginUsers] = withJose(LoginUsers("1", "0")); };
    EXPECT_EQ(RunSwitch(L"bob", true, L"", env), Outcome::Done);
    EXPECT_TRUE(env.restored.empty());
    EXPECT_TRUE(env.copies.empty());
    EXPECT_TRUE(env.messages.empty());
    EXPECT_EQ(env.files[kLoginUsers], withJose(LoginUsers("0", "1", "1800000000")));
}

// A forced end that leaves the stop at "Steam仍在运行" (a client whose handle is not signalled,
// one started since, a list that fails) still looks at the files: nothing is put back while a
// client may run, every damaged file's kept bytes go to a copy, and the box listing the copies
// comes before "Steam仍在运行". For the switch and for forget alike; both end with 1.
TEST(PutBack, AForcedEndThatLeavesAClientRunningSavesWhatItDamaged) {
    const std::string users = LoginUsers("1", "0");
    const std::string kept = "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000.kept";
    const struct {
        const char* name;
        std::vector<std::optional<ClientProcesses>> lists;  // the forget's own look comes first
    } cases[] = {
        {"still running after the end", {Clients({7}), Clients({7}), Clients({7}), Clients({7})}},
        {"a client started since", {Clients({7}), Clients({7}), Clients({7}), Clients({7, 8})}},
        {"the list fails after the end", {Clients({7}), Clients({7}), Clients({7}), std::nullopt}},
    };
    for (const auto& c : cases) {
        for (const bool forget : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (forget ? ", forget" : ", switch"));
            FakeEnvironment env = WithSteamFiles();
            env.lists = c.lists;
            if (forget) env.lists.insert(env.lists.begin(), Clients({7}));
            env.onTerminate = [&] {
                env.files[kLoginUsers] = users.substr(0, 30);
                env.files.erase(kConfig);
            };
            EXPECT_EQ(forget ? RunForget(L"alice", env) : RunSwitch(L"bob", true, L"", env),
                      Outcome::SteamStillRunning);
            EXPECT_TRUE(env.restored.empty());
            EXPECT_TRUE(env.writtenStrings.empty());
            EXPECT_EQ(ClientStarts(env), 0);
            // The cut file keeps what the end left; both kept files are in copies.
            EXPECT_EQ(env.files[kLoginUsers], users.substr(0, 30));
            EXPECT_EQ(env.copies[kLoginUsers + L".sorvella.20261213-120000.kept"], users);
            EXPECT_EQ(env.copies[kConfig + L".sorvella.20261213-120000.kept"], Config("1"));
            EXPECT_EQ(env.messages,
                      (std::vector<Message>{
                          {kUnwrittenBox, "C:\\Steam\\config\\loginusers.vdf：未恢复，原内容已保存为 " + kept +
                                              "\nC:\\Steam\\config\\config.vdf：未恢复，原内容已保存为 "
                                              "C:\\Steam\\config\\config.vdf.sorvella.20261213-120000.kept"},
                          kStillRunning}));
            if (!forget) {
                EXPECT_EQ(env.endOutcomes, std::vector<Outcome>{Outcome::SteamStillRunning});
            }
            EXPECT_GT(env.releases, 0);
        }
    }
}

// Clients are held by their handles from the request on: only what was held and still runs is
// asked about and ended, never a process by an id seen in a list, and the box is offered only
// when every client still running may be ended.
TEST(ForcedEnd, OnlyHeldClientsAreEndedAndOnlyWhenAllMayBe) {
    const struct {
        const char* name;
        std::vector<std::optional<ClientProcesses>> lists;
        std::function<void(FakeEnvironment&)> setUp;
        std::vector<std::string> stopCalls;  // from the hold on, up to the outcome's boxes
        Outcome outcome;
    } cases[] = {
        // The request ended, and its id came back in the list: the held handle is signalled, so
        // it is not asked about or ended (a process by that id now would be someone else's).
        {"an id seen again after its process ended",
         {Clients({7}), Clients({7, 4242}), Clients({7, 4242}), Clients({4242})},
         [](FakeEnvironment& env) { env.ended = {4242}; },
         {"hold 7", "request shutdown", "wait 7 10000", "list", "ask 7", "list", "terminate 7", "wait 7 500", "list"},
         Outcome::Done},
        // Ended, though the system lists it a while longer (I/O still pending): it has ended.
        {"still listed after its handle is signalled",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7})},
         [](FakeEnvironment& env) { env.onTerminate = [&env] { env.ended = {7}; }; },
         {"hold 7", "request shutdown", "wait 7,4242 10000", "list", "ask 7", "list", "terminate 7", "wait  500",
          "list"},
         Outcome::Done},
        // A client running elevated can be waited on but not ended: no 强制结束 is offered.
        {"held without the right to end it",
         {Clients({7, 9}), Clients({7, 9})},
         [](FakeEnvironment& env) { env.noTerminate = {9}; },
         {"hold 7,9", "request shutdown", "wait 7,9,4242 10000", "list"},
         Outcome::SteamStillRunning},
        // ... but once it has quit by itself, the rest may be ended.
        {"the one without the right quit by itself",
         {Clients({7, 9}), Clients({7}), Clients({7}), Clients({})},
         [](FakeEnvironment& env) { env.noTerminate = {9}; },
         {"hold 7,9", "request shutdown", "wait 7,9,4242 10000", "list", "ask 7", "list", "terminate 7", "wait 7 500",
          "list"},
         Outcome::Done},
        // A client that cannot be opened at all cannot be waited on: it counts as running.
        {"a client that cannot be held",
         {Clients({7}), Clients({7})},
         [](FakeEnvironment& env) { env.unopenable = {7}; },
         {"hold 7", "request shutdown", "wait 4242 10000", "list"},
         Outcome::SteamStillRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = WithSteamFiles();
        env.lists = c.lists;
        c.setUp(env);
        EXPECT_EQ(RunSwitch(L"bob", false, L"", env), c.outcome);
        const std::size_t from = IndexOf(env.calls, c.stopCalls.front());
        ASSERT_LE(from + c.stopCalls.size(), env.calls.size());
        EXPECT_EQ(std::vector<std::string>(env.calls.begin() + static_cast<std::ptrdiff_t>(from),
                                           env.calls.begin() + static_cast<std::ptrdiff_t>(from + c.stopCalls.size())),
                  c.stopCalls);
        if (c.outcome == Outcome::SteamStillRunning) {
            EXPECT_TRUE(env.asks.empty());
            EXPECT_EQ(env.messages, std::vector<Message>{kStillRunning});
            EXPECT_EQ(env.files[kLoginUsers], LoginUsers("1", "0"));
        } else {
            EXPECT_EQ(env.files[kLoginUsers], LoginUsers("0", "1", "1800000000"));
        }
        EXPECT_EQ(env.releases, 1);
    }
}

// Every reason a file's line has is told, in the order they arose: a loginusers.vdf put back
// with fewer records (what the client wrote in a copy), then refused by the mark.
TEST(UnwrittenBox, EveryReasonOfAFileIsTold) {
    FakeEnvironment env = WithSteamFiles();
    env.lists = Terminated();
    const std::string oneRecord =
        "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"AutoLogin\"\t\t\"1\"\n\t}\n}\n";
    env.onTerminate = [&] { env.files[kLoginUsers] = oneRecord; };
    env.patchAnswers[kLoginUsers] = SteamFileOutcome::ReadOnly;
    EXPECT_EQ(RunSwitch(L"bob", true, L"", env), Outcome::PartlyWritten);
    EXPECT_EQ(env.messages,
              (std::vector<Message>{{kUnwrittenBox,
                                     "C:\\Steam\\config\\loginusers.vdf：已恢复，Steam 写入的内容已保存为 "
                                     "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000.kept；只读\n" +
                                         kChooserLine}}));
}

// A refused registry value does not leave Steam stopped: the client that was stopped starts
// again (the same program, no arguments) before the box; with none stopped, nothing starts.
TEST(RegistryRefused, TheStoppedClientIsStartedAgain) {
    for (const bool clientRan : {true, false}) {
        SCOPED_TRACE(clientRan ? "a client ran" : "no client");
        FakeEnvironment env = WithSteamFiles();
        env.texts.erase("SteamExe");
        env.images[7] = L"D:\\Other\\steam.exe";
        if (clientRan) env.lists = {Clients({7}), Clients({})};
        env.refuseAutoLoginUser = true;
        EXPECT_EQ(RunSwitch(L"bob", true, L" -a", env), Outcome::RegistryWriteFailed);
        EXPECT_EQ(env.messages, std::vector<Message>{kWriteFailed});
        EXPECT_EQ(env.endCount, 0);
        if (clientRan) {
            ASSERT_EQ(env.starts.size(), 2u);
            EXPECT_EQ(env.starts[1].applicationPath, L"D:\\Other\\steam.exe");
            EXPECT_EQ(env.starts[1].commandLine, L"\"D:\\Other\\steam.exe\" ");
            EXPECT_LT(IndexOf(env.calls, "start"), IndexOf(env.calls, "message 写入失败"));
        } else {
            EXPECT_TRUE(env.starts.empty());
        }
        EXPECT_EQ(env.files[kLoginUsers], LoginUsers("1", "0"));
    }
}

// A failed put-back is told after "写入失败" too.
TEST(RegistryRefused, AFailedPutBackIsToldAfterItsBox) {
    const std::string users = LoginUsers("1", "0");
    FakeEnvironment env = WithSteamFiles();
    env.lists = Terminated();
    env.onTerminate = [&] { env.files.erase(kLoginUsers); };
    env.restoreAnswers[kLoginUsers] = SteamFileOutcome::ReadOnly;
    env.refuseRememberPassword = true;
    EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::RegistryWriteFailed);
    ASSERT_EQ(env.messages.size(), 2u);
    EXPECT_EQ(env.messages[0], kWriteFailed);
    EXPECT_EQ(env.messages[1].title, kUnwrittenBox);
}

// Each file a patch could not write is one line of the one box; a missing file is not listed.
TEST(UnwrittenBox, EachPatchFailureIsALine) {
    const struct {
        SteamFileOutcome outcome;
        const char* reason;  // null: no box
    } cases[] = {
        {SteamFileOutcome::ReadOnly, "只读"},           {SteamFileOutcome::DoesNotRead, "无法读取"},
        {SteamFileOutcome::Held, "被占用"},             {SteamFileOutcome::ChangedMeanwhile, "写入时被更改"},
        {SteamFileOutcome::WriteFailed, "写入失败"},    {SteamFileOutcome::SeveralLinks, "有多个硬链接"},
        {SteamFileOutcome::OutOfMemory, "内存不足"},    {SteamFileOutcome::Missing, nullptr},
        {SteamFileOutcome::Unchanged, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        FakeEnvironment env = WithSteamFiles();
        env.patchAnswers[kConfig] = c.outcome;
        env.startedId = 0;  // told after "运行失败" as well
        EXPECT_EQ(RunSwitch(L"bob", false, L"", env), Outcome::StartFailed);
        std::vector<Message> expected{kStartFailed};
        if (c.reason != nullptr)
            expected.push_back({kUnwrittenBox, std::string("C:\\Steam\\config\\config.vdf：") + c.reason + "\n" + kChooserLine});
        EXPECT_EQ(env.messages, expected);
    }
}

TEST(UnwrittenBox, PathsAsTheUserReadsThem) {
    EXPECT_EQ(ShownPath(L"\\\\?\\C:\\Steam\\config\\config.vdf"), L"C:\\Steam\\config\\config.vdf");
    EXPECT_EQ(ShownPath(L"\\\\?\\UNC\\server\\share\\Steam"), L"\\\\server\\share\\Steam");
    EXPECT_EQ(ShownPath(L"C:\\Steam"), L"C:\\Steam");
    EXPECT_EQ(ShownPath(L"\\\\server\\share"), L"\\\\server\\share");
    // SteamPath as Steam writes it, with forward slashes: shown as Windows writes paths.
    EXPECT_EQ(ShownPath(L"c:/program files (x86)/steam\\config\\loginusers.vdf"),
              L"c:\\program files (x86)\\steam\\config\\loginusers.vdf");

    UnwrittenReport report;
    report.Add(L"\\\\?\\UNC\\pc\\s\\config.vdf", UnwrittenReason::ReadOnly);
    report.Add(L"\\\\?\\UNC\\pc\\s\\config.vdf", UnwrittenReason::Held);  // told after the first
    report.Add(L"\\\\?\\UNC\\pc\\s\\config.vdf", UnwrittenReason::ReadOnly);  // not twice
    report.Add(L"C:\\a.vdf", UnwrittenReason::NotPutBackCopyKept, L"\\\\?\\C:\\a.vdf.sorvella.20261213-120000.kept");
    report.Add(L"C:\\b.vdf", UnwrittenReason::WriteFailed);
    const auto narrow = [](const std::wstring& text) {
        std::string out;
        for (const wchar_t c : text) out += static_cast<char>(c);
        return out;
    };
    EXPECT_EQ(UnwrittenFilesText(report, L"C:\\b.vdf", narrow),
              "\\\\pc\\s\\config.vdf：只读；被占用\nC:\\a.vdf：恢复失败，原内容已保存为 C:\\a.vdf.sorvella.20261213-120000.kept\n" +
                  kChooserLine);
    // The state's box named a.vdf already, but not where its kept bytes are: that line stays.
    EXPECT_NE(UnwrittenFilesText(report, L"C:\\a.vdf", narrow).find("C:\\a.vdf："), std::string::npos);
    EXPECT_EQ(UnwrittenFilesText(UnwrittenReport{}, L"", narrow), "");
}

// Forgetting alice: her record out of loginusers.vdf (these lines, every other byte kept).
std::string WithoutAlice(const std::string& file) {
    const std::size_t from = file.find("\t\"76561198000000001\"");
    const std::size_t to = file.find("\t}\n", from) + 3;
    return file.substr(0, from) + file.substr(to);
}

const std::wstring kRemovedCopy = kLoginUsers + L".sorvella.20261213-120000.removed";
const std::string kCannotRemove = "无法移除账户";
const std::string kCannotRemoveText = kCannotRemove + "：C:\\Steam\\config\\loginusers.vdf（";

// The forget as a table: with and without a client, another session's client, each refusal,
// AutoLoginUser naming the account or another. A removal happens whole (the file without the
// account's lines, the file as it was beside it) or not at all; a client that was stopped is
// started again before any box.
TEST(Forget, EveryOutcome) {
    const std::string original = LoginUsers("1", "0");
    // After a forced end with config.vdf cut and not put back: its line in the rescue box.
    const std::string configLine =
        "C:\\Steam\\config\\config.vdf：恢复失败，原内容已保存为 "
        "C:\\Steam\\config\\config.vdf.sorvella.20261213-120000-2.kept";
    const struct {
        const char* name;
        std::vector<std::optional<ClientProcesses>> lists;
        std::wstring autoLoginUser;
        std::function<void(FakeEnvironment&)> setUp;
        Outcome outcome;
        bool removed;      // the file lost alice's record and its original is beside it
        bool stopped;      // a request to quit was made
        int startedAgain;  // clients started
        std::optional<std::wstring> autoLoginUserWritten;  // no value: not written
        std::vector<Message> messages;
    } cases[] = {
        // The lists: the forget's own look, before the request, after the wait, after the box
        // that asks, after the forced end.
        {"no client", {Clients({})}, L"ALICE", nullptr, Outcome::Done, true, false, 0, L"", {}},
        {"a client quits and comes back",
         {Clients({7}), Clients({7}), Clients({})},
         L"bob",
         nullptr,
         Outcome::Done,
         true,
         true,
         1,
         std::nullopt,
         {}},
        {"AutoLoginUser empty", {Clients({})}, L"", nullptr, Outcome::Done, true, false, 0, std::nullopt, {}},
        {"another session's client",
         {Clients({}, true)},
         L"alice",
         nullptr,
         Outcome::SteamStillRunning,
         false,
         false,
         0,
         std::nullopt,
         {kStillRunning}},
        {"another session's client beside ours",
         {Clients({7}, true)},
         L"alice",
         nullptr,
         Outcome::SteamStillRunning,
         false,
         false,
         0,
         std::nullopt,
         {kStillRunning}},
        {"the processes cannot be listed",
         {std::nullopt},
         L"alice",
         nullptr,
         Outcome::SteamStillRunning,
         false,
         false,
         0,
         std::nullopt,
         {kStillRunning}},
        {"a client that outlives its end",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7})},
         L"alice",
         nullptr,
         Outcome::SteamStillRunning,
         false,
         true,
         0,
         std::nullopt,
         {kStillRunning}},
        {"another switch holds the lock",
         {Clients({7})},
         L"alice",
         [](FakeEnvironment& env) { env.lockTaken = false; },
         Outcome::SteamStillRunning,
         false,
         false,
         0,
         std::nullopt,
         {kStillRunning}},
        {"read-only: nothing is stopped",
         {Clients({7})},
         L"alice",
         [](FakeEnvironment& env) { env.readOnly.insert(kLoginUsers); },
         Outcome::NotRemoved,
         false,
         false,
         0,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "只读）"}}},
        {"the original cannot be saved",
         {Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.removedCopyFails = true; },
         Outcome::NotRemoved,
         false,
         true,
         1,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "写入失败）"}}},
        {"held",
         {Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.patchAnswers[kLoginUsers] = SteamFileOutcome::Held; },
         Outcome::NotRemoved,
         false,
         false,
         0,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "被占用）"}}},
        {"changed meanwhile",
         {Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.patchAnswers[kLoginUsers] = SteamFileOutcome::ChangedMeanwhile; },
         Outcome::NotRemoved,
         false,
         true,
         1,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "写入时被更改）"}}},
        {"does not read",
         {Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.files[kLoginUsers] = "\"users\"\n{\n"; },
         Outcome::NotRemoved,
         false,
         false,
         0,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "无法读取）"}}},
        {"missing",
         {Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.files.erase(kLoginUsers); },
         Outcome::NotRemoved,
         false,
         false,
         0,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "无法读取）"}}},
        {"AutoLoginUser refused",
         {Clients({7}), Clients({7}), Clients({})},
         L"Alice",
         [](FakeEnvironment& env) { env.refuseAutoLoginUser = true; },
         Outcome::PartlyWritten,
         true,
         true,
         1,
         std::nullopt,
         {kWriteFailed}},
        {"a client ended by force does not start again",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.onTerminate = [&env] { env.startedId = 0; }; },
         Outcome::StartFailed,
         true,
         true,
         1,
         L"",
         {kStartFailed}},
        {"a forced end cut loginusers.vdf, put back",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [original](FakeEnvironment& env) {
             env.onTerminate = [&env, original] { env.files[kLoginUsers] = original.substr(0, 40); };
         },
         Outcome::PartlyWritten,
         true,
         true,
         1,
         L"",
         {{kUnwrittenBox,
           "C:\\Steam\\config\\loginusers.vdf：已恢复，Steam 写入的内容已保存为 "
           "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000.kept"}}},
        {"a forced end emptied loginusers.vdf, put back with no copy",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.onTerminate = [&env] { env.files[kLoginUsers] = "\r\n"; }; },
         Outcome::Done,
         true,
         true,
         1,
         L"",
         {}},
        {"a forced end cut loginusers.vdf, not put back",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [original](FakeEnvironment& env) {
             env.onTerminate = [&env, original] { env.files[kLoginUsers] = original.substr(0, 40); };
             env.restoreAnswers[kLoginUsers] = SteamFileOutcome::WriteFailed;
         },
         Outcome::NotRemoved,
         false,
         true,
         1,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText +
                              "恢复失败，原内容已保存为 "
                              "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000-2.kept）"}}},
        {"a forced end cut config.vdf, not put back",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [](FakeEnvironment& env) {
             env.onTerminate = [&env] { env.files[kConfig] = "\"InstallConfigStore\"\n{"; };
             env.restoreAnswers[kConfig] = SteamFileOutcome::WriteFailed;
         },
         Outcome::PartlyWritten,
         true,
         true,
         1,
         L"",
         {{kUnwrittenBox, configLine}}},
        {"取消 in the box that asks before a forced end",
         {Clients({7}), Clients({7})},
         L"alice",
         [](FakeEnvironment& env) { env.askAnswer = WaitingAnswer::Cancelled; },
         Outcome::Cancelled,
         false,
         true,
         0,
         std::nullopt,
         {}},
        {"the client quits while the box is up",
         {Clients({7}), Clients({7}), Clients({7}), Clients({})},
         L"alice",
         [](FakeEnvironment& env) { env.askAnswer = WaitingAnswer::EndedMeanwhile; },
         Outcome::Done,
         true,
         true,
         1,
         L"",
         {}},
        {"a client of this session started after the request",
         {Clients({7}), Clients({7}), Clients({8})},
         L"alice",
         nullptr,
         Outcome::SteamStillRunning,
         false,
         true,
         0,
         std::nullopt,
         {kStillRunning}},
        {"no record names the account",
         {Clients({})},
         L"alice",
         [](FakeEnvironment& env) {
             env.files[kLoginUsers] = "\"users\"\n{\n\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t}\n}\n";
         },
         Outcome::NotRemoved,
         false,
         false,
         0,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "未找到此账户）"}}},
        {"named only by a record's second AccountName",
         {Clients({})},
         L"alice",
         [](FakeEnvironment& env) {
             env.files[kLoginUsers] =
                 "\"users\"\n{\n\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n"
                 "\t\t\"AccountName\"\t\t\"alice\"\n\t}\n}\n";
         },
         Outcome::NotRemoved,
         false,
         false,
         0,
         std::nullopt,
         {{kCannotRemove, kCannotRemoveText + "未找到此账户）"}}},
        {"another session's client appears after a forced end that cut the file",
         {Clients({7}), Clients({7}), Clients({7}), Clients({7}), Clients({}, true)},
         L"alice",
         [original](FakeEnvironment& env) {
             env.onTerminate = [&env, original] { env.files[kLoginUsers] = original.substr(0, 40); };
         },
         Outcome::SteamStillRunning,
         false,
         true,
         1,
         std::nullopt,
         {{kUnwrittenBox,
           "C:\\Steam\\config\\loginusers.vdf：未恢复，原内容已保存为 "
           "C:\\Steam\\config\\loginusers.vdf.sorvella.20261213-120000.kept"},
          kStillRunning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = WithSteamFiles();
        env.lists = c.lists;
        env.texts["AutoLoginUser"] = c.autoLoginUser;
        if (c.setUp) c.setUp(env);
        const std::string before = env.files.count(kLoginUsers) != 0 ? env.files[kLoginUsers] : std::string();
        EXPECT_EQ(RunForget(L"alice", env), c.outcome);
        // The original is kept before a removal is tried, and stays whatever comes of it.
        const bool removalTried =
            c.removed || std::string(c.name) == "held" || std::string(c.name) == "changed meanwhile";
        if (removalTried) {
            EXPECT_EQ(env.files[kRemovedCopy], original);
        }
        if (c.removed) {
            EXPECT_EQ(env.files[kLoginUsers], WithoutAlice(original));
        } else {
            if (!removalTried) {
                EXPECT_EQ(env.files.count(kRemovedCopy), 0u);
            }
            if (c.outcome != Outcome::Done && env.restored.empty() && env.files.count(kLoginUsers) != 0 &&
                !env.onTerminate)
                EXPECT_EQ(env.files[kLoginUsers], before);
        }
        EXPECT_EQ(IndexOf(env.calls, "request shutdown") < env.calls.size(), c.stopped);
        EXPECT_EQ(ClientStarts(env), c.startedAgain);
        const auto written = env.writtenStrings.find("AutoLoginUser");
        EXPECT_EQ(written != env.writtenStrings.end(), c.autoLoginUserWritten.has_value());
        if (written != env.writtenStrings.end() && c.autoLoginUserWritten)
            EXPECT_EQ(written->second, *c.autoLoginUserWritten);
        EXPECT_EQ(env.messages, c.messages);
        // Nothing else of the switch: no other value, no other file patched.
        EXPECT_TRUE(env.writtenDwords.empty());
        EXPECT_EQ(IndexOf(env.calls, "patch C:\\Steam\\config\\config.vdf"), env.calls.size());
        // Every box after the client came back; and it comes back as it was asked to quit,
        // without arguments.
        const std::size_t start = IndexOf(env.calls, "start");
        for (std::size_t i = 0; i < env.calls.size() && start < env.calls.size(); ++i)
            if (env.calls[i].rfind("message ", 0) == 0) EXPECT_GT(i, start);
        for (const StartCall& start : env.starts)
            if (start.commandLine.find(L"-shutdown") == std::wstring::npos) {
                EXPECT_EQ(start.applicationPath, L"C:\\Steam\\steam.exe");
                EXPECT_EQ(start.commandLine, L"\"C:\\Steam\\steam.exe\" ");
            }
    }
}

// The order: lock, the clean stop, the file, then the registry, then the client.
TEST(Forget, TheFileIsWrittenAfterTheStopAndBeforeTheClientReturns) {
    FakeEnvironment env = WithSteamFiles();
    env.lists = {Clients({7}), Clients({7}), Clients({})};
    env.texts["AutoLoginUser"] = L"alice";
    EXPECT_EQ(RunForget(L"ALICE", env), Outcome::Done);
    EXPECT_EQ(env.calls.front(), "lock 20000");
    const std::size_t wait = IndexOf(env.calls, "wait 7,4242 10000");
    const std::size_t copy = IndexOf(env.calls, "save removed copy C:\\Steam\\config\\loginusers.vdf");
    const std::size_t patch = IndexOf(env.calls, "patch C:\\Steam\\config\\loginusers.vdf");
    EXPECT_LT(wait, copy);
    EXPECT_LT(copy, patch);
    const std::size_t registry = IndexOf(env.calls, "write Software\\Valve\\Steam\\AutoLoginUser");
    const std::size_t start = IndexOf(env.calls, "start");
    EXPECT_LT(wait, patch);
    EXPECT_LT(patch, registry);
    EXPECT_LT(registry, start);
    EXPECT_LT(start, env.calls.size());
}

// A record of the name under two keys and in another case: every one goes.
TEST(Forget, EveryRecordOfTheNameGoes) {
    FakeEnvironment env = WithSteamFiles();
    const std::string twice =
        "\"users\"\n{\n\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"Alice\"\n\t}\n\t\"2\"\n\t{"
        "\n\t\t\"AccountName\"\t\t\"bob\"\n"
        "\t}\n\t\"3\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t}\n}\n";
    env.files[kLoginUsers] = twice;
    EXPECT_EQ(RunForget(L"ALICE", env), Outcome::Done);
    EXPECT_EQ(env.files[kLoginUsers], "\"users\"\n{\n\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t}\n}\n");
    EXPECT_EQ(env.files[kRemovedCopy], twice);
}

// A name outside ASCII, read from the list's UTF-8 and handed on as UTF-16, is the same bytes
// as in Steam's file again: exactly its records go, not one that only starts like it.
TEST(Forget, ANameInAnyScriptMatchesItsRecordsExactly) {
    FakeEnvironment env = WithSteamFiles();
    const std::string record1 = "\t\"1\"\n\t{\n\t\t\"AccountName\"\t\t\"게임🎮\"\n\t}\n";
    const std::string record2 = "\t\"2\"\n\t{\n\t\t\"AccountName\"\t\t\"게임\"\n\t}\n";
    const std::string record3 = "\t\"3\"\n\t{\n\t\t\"AccountName\"\t\t\"게임🎮x\"\n\t}\n";
    env.files[kLoginUsers] = "\"users\"\n{\n" + record1 + record2 + record3 + "}\n";
    EXPECT_EQ(RunForget(base::Utf8ToWide("게임🎮"), env), Outcome::Done);
    EXPECT_EQ(env.files[kLoginUsers], "\"users\"\n{\n" + record2 + record3 + "}\n");
}

// Two forgets in a row, the second refused: the first one's original is still whole, and each
// removal has a copy of its own (never replaced).
TEST(Forget, EachRemovalKeepsItsOwnOriginal) {
    FakeEnvironment env = WithSteamFiles();
    const std::string original = env.files[kLoginUsers];
    EXPECT_EQ(RunForget(L"alice", env), Outcome::Done);
    const std::string afterFirst = env.files[kLoginUsers];
    env.patchAnswers[kLoginUsers] = SteamFileOutcome::WriteFailed;
    EXPECT_EQ(RunForget(L"bob", env), Outcome::NotRemoved);
    EXPECT_EQ(env.files[kRemovedCopy], original);
    const std::wstring second = kLoginUsers + L".sorvella.20261213-120000-2.removed";
    EXPECT_EQ(env.files[second], afterFirst);
    EXPECT_EQ(env.files[kLoginUsers], afterFirst);
    // A third, whole: a third copy; none of the earlier ones is touched.
    env.patchAnswers.clear();
    EXPECT_EQ(RunForget(L"bob", env), Outcome::Done);
    EXPECT_EQ(env.files[kRemovedCopy], original);
    EXPECT_EQ(env.files[second], afterFirst);
    EXPECT_EQ(env.files[kLoginUsers + L".sorvella.20261213-120000-3.removed"], afterFirst);
}

TEST(WideToUtf8, AsSteamsFilesHoldNames) {
    EXPECT_EQ(WideToUtf8(L"bob"), "bob");
    EXPECT_EQ(WideToUtf8(L"\u5F20\u4E09"), "\xE5\xBC\xA0\xE4\xB8\x89");
    EXPECT_EQ(WideToUtf8(L"\U0001F3AE"), "\xF0\x9F\x8E\xAE");
    EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0xD800)) + L"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(WideToUtf8(L"\u00FC"), "\xC3\xBC");
}

// Sign-in states: alice (account id 39735049) with the values each state writes.
const std::wstring kLocalConfig = L"C:\\Steam\\userdata\\39735049\\config\\localconfig.vdf";

std::string StateUsers(const char* wantsOffline, bool withSkip = true, const char* key = "76561198000000777") {
    return std::string("\"users\"\n{\n\t\"") + key + "\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"WantsOfflineMode\"\t\t\"" +
           wantsOffline + "\"\n" + (withSkip ? "\t\t\"SkipOfflineModeWarning\"\t\t\"0\"\n" : "") +
           "\t\t\"AutoLogin\"\t\t\"1\"\n\t}\n}\n";
}

std::string LocalConfig(const char* desired, const char* prefs, bool withDesired = true) {
    return std::string("\"UserLocalConfigStore\"\n{\n\t\"friends\"\n\t{\n\t\t\"SignIntoFriends\"\t\t\"1\"\n") +
           (withDesired ? std::string("\t\t\"PersonaStateDesired\"\t\t\"") + desired + "\"\n" : std::string()) +
           "\t}\n\t\"WebStorage\"\n\t{\n\t\t\"FriendStoreLocalPrefs_39735049\"\t\t\"{\\\"ePersonaState\\\":" + prefs +
           ",\\\"strNonFriendsAllowedToMsg\\\":\\\"\\\"}\"\n\t}\n}\n";
}

const std::string kStateBox = "无法设置登录状态";
const std::string kLocalConfigText = kStateBox + "：C:\\Steam\\userdata\\39735049\\config\\localconfig.vdf";
const std::string kLoginUsersText = kStateBox + "：C:\\Steam\\config\\loginusers.vdf";

TEST(SignInState, EachStateWritesItsValuesInPlace) {
    const struct {
        const char* name;
        SignInState state;
        std::string users, local;
        std::string usersAfter, localAfter;
    } cases[] = {
        {"invisible", SignInState::Invisible, StateUsers("0"), LocalConfig("1", "1"), StateUsers("0"), LocalConfig("7", "7")},
        {"invisible from offline", SignInState::Invisible, StateUsers("1"), LocalConfig("1", "10"), StateUsers("0"),
         LocalConfig("7", "7")},
        {"online", SignInState::Online, StateUsers("1"), LocalConfig("7", "7"), StateUsers("0"), LocalConfig("1", "1")},
        {"online with one place", SignInState::Online, StateUsers("0"), LocalConfig("7", "7", false), StateUsers("0"),
         LocalConfig("7", "1", false)},
        {"offline", SignInState::Offline, StateUsers("0"), LocalConfig("7", "7"),
         StateUsers("1").replace(StateUsers("1").find("Warning\"\t\t\"0"), 12, "Warning\"\t\t\"1"), LocalConfig("7", "7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env;
        env.files = {{kLoginUsers, c.users}, {kLocalConfig, c.local}};
        EXPECT_EQ(RunSwitch(L"alice", true, L"", env, c.state), Outcome::Done);
        EXPECT_EQ(env.files[kLoginUsers], c.usersAfter);
        EXPECT_EQ(env.files[kLocalConfig], c.localAfter);
        EXPECT_TRUE(env.messages.empty());
    }
}

// Checked before anything is stopped: the box, nothing touched, and from the command line the end.
TEST(SignInState, ValuesThatCannotBeWrittenStopTheSwitchBeforeItStarts) {
    const struct {
        const char* name;
        SignInState state;
        std::map<std::wstring, std::string> files;
        std::set<std::wstring> readOnly;
        std::string text;
    } cases[] = {
        {"invisible without localconfig.vdf", SignInState::Invisible, {{kLoginUsers, StateUsers("0")}}, {},
         kLocalConfigText},
        {"invisible with one place", SignInState::Invisible,
         {{kLoginUsers, StateUsers("0")}, {kLocalConfig, LocalConfig("1", "1", false)}}, {}, kLocalConfigText},
        {"localconfig.vdf that does not read", SignInState::Online,
         {{kLoginUsers, StateUsers("1")}, {kLocalConfig, "\"x\" {"}}, {}, kLocalConfigText},
        {"online with nothing to set", SignInState::Online, {{kLoginUsers, StateUsers("0")}}, {}, kLocalConfigText},
        {"offline without SkipOfflineModeWarning", SignInState::Offline, {{kLoginUsers, StateUsers("0", false)}}, {},
         kLoginUsersText},
        {"offline, loginusers.vdf read-only", SignInState::Offline, {{kLoginUsers, StateUsers("0")}}, {kLoginUsers},
         kLoginUsersText},
        {"invisible, localconfig.vdf read-only", SignInState::Invisible,
         {{kLoginUsers, StateUsers("0")}, {kLocalConfig, LocalConfig("1", "1")}}, {kLocalConfig}, kLocalConfigText},
        {"no loginusers.vdf", SignInState::Offline, {}, {}, kLoginUsersText},
        {"account in no record", SignInState::Offline,
         {{kLoginUsers, "\"users\"{\"76561198000000777\"{\"AccountName\" \"bob\"}}"}}, {}, "账户不在 loginusers.vdf 中"},
        {"a key that is no SteamID64", SignInState::Offline, {{kLoginUsers, StateUsers("0", true, "12345")}}, {},
         "账户不在 loginusers.vdf 中"},
    };
    for (const auto& c : cases) {
        for (const bool commandLine : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (commandLine ? ", command line" : ", menu"));
            FakeEnvironment env;
            env.files = c.files;
            env.readOnly = c.readOnly;
            env.lists = {Clients({7})};
            EXPECT_EQ(RunSwitch(L"ALICE", commandLine, L"", env, c.state), Outcome::StateNotWritable);
            EXPECT_EQ(env.messages, (std::vector<Message>{{kStateBox, c.text}}));
            EXPECT_EQ(env.endCount, commandLine ? 1 : 0);
            EXPECT_EQ(std::count(env.calls.begin(), env.calls.end(), "list"), 0);  // nothing stopped
            EXPECT_TRUE(env.writtenStrings.empty());
            EXPECT_TRUE(env.starts.empty());
            EXPECT_EQ(env.files, c.files);
        }
    }
}

// Found possible before, impossible once the client has ended: the switch is completed without
// the state, and the box tells so once the client runs.
TEST(SignInState, AValueLostWhileTheClientQuitIsToldAfterTheStart) {
    const struct {
        const char* name;
        SignInState state;
        std::function<void(FakeEnvironment&)> onQuit;
        bool othersRunning;
        std::string text;
    } cases[] = {
        {"the client dropped a place", SignInState::Invisible,
         [](FakeEnvironment& env) { env.files[kLocalConfig] = LocalConfig("1", "1", false); }, false, kLocalConfigText},
        {"the client dropped a flag", SignInState::Offline,
         [](FakeEnvironment& env) { env.files[kLoginUsers] = StateUsers("0", false); }, false, kLoginUsersText},
        {"loginusers.vdf no longer reads: localconfig.vdf skipped", SignInState::Online,
         [](FakeEnvironment& env) { env.files[kLoginUsers] = "{"; }, false, kLoginUsersText},
        // alice's WantsOfflineMode is "1": the state's first file is loginusers.vdf.
        {"a client of another session", SignInState::Invisible, nullptr, true, kLoginUsersText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env;
        env.files = {{kLoginUsers, StateUsers("1")}, {kLocalConfig, LocalConfig("1", "1")}};
        env.lists = {Clients({7}, c.othersRunning), Clients({}, c.othersRunning)};
        if (c.onQuit) env.onShutdownRequest = [&env, &c] { c.onQuit(env); };
        EXPECT_EQ(RunSwitch(L"alice", false, L"", env, c.state),
                  Outcome::PartlyWritten);  // "无法设置登录状态" after the stop
        // The state's box first; then, for another session's client, the box that says so (the
        // state's file is not named twice).
        std::vector<std::string> last{"start", "message " + kStateBox, "end"};
        std::vector<Message> messages{{kStateBox, c.text}};
        if (c.othersRunning) {
            last.insert(last.end() - 1, "message " + kUnwrittenBox);
            messages.push_back({kUnwrittenBox, kOtherSessionLine + "\n" + kChooserLine});
        }
        ASSERT_GE(env.calls.size(), last.size());
        EXPECT_EQ(std::vector<std::string>(env.calls.end() - static_cast<std::ptrdiff_t>(last.size()), env.calls.end()), last);
        EXPECT_EQ(env.messages, messages);
        if (c.state == SignInState::Online) {
            EXPECT_EQ(env.files[kLocalConfig], LocalConfig("1", "1"));
        }
    }
}

TEST(SignInState, KeepWritesNoStateValue) {
    FakeEnvironment env;
    env.files = {{kLoginUsers, StateUsers("1")}, {kLocalConfig, LocalConfig("7", "7")}};
    EXPECT_EQ(RunSwitch(L"alice", true, L"", env), Outcome::Done);
    EXPECT_EQ(env.files[kLoginUsers], StateUsers("1"));
    EXPECT_EQ(env.files[kLocalConfig], LocalConfig("7", "7"));
}

}  // namespace

// Launch on the account the running client has signed in now: the client stays, its files stay,
// the registry values are written and the program is started with the arguments for the client
// to take over.
namespace handoff {

const std::string kUsers =
    "\"users\"\n{\n\t\"76561197960265729\"\n\t{\n\t\t\"AccountName\"\t\t\"alice\"\n\t\t\"RememberPassword\"\t\t\"1\"\n"
    "\t\t\"AutoLogin\"\t\t\"1\"\n\t\t\"WantsOfflineMode\"\t\t\"0\"\n\t\t\"SkipOfflineModeWarning\"\t\t\"0\"\n\t}\n"
    "\t\"76561197960265730\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n\t\t\"RememberPassword\"\t\t\"0\"\n"
    "\t\t\"AutoLogin\"\t\t\"0\"\n\t}\n}\n";

// alice (account id 1) is signed in by the client 7 of this session, which quits when asked.
FakeEnvironment SignedIn() {
    FakeEnvironment env;
    env.files = {{kLoginUsers, kUsers}, {kConfig, Config("0")}};
    env.dwords = {{"ActiveUser", 1}, {"pid", 7}};
    env.clientsHere = {7};
    env.lists = {Clients({7}), Clients({})};
    return env;
}

bool Called(const FakeEnvironment& env, const std::string& call) {
    return std::find(env.calls.begin(), env.calls.end(), call) != env.calls.end();
}

TEST(HandOff, OnlyTheAccountSignedInNowByAClientOfThisSession) {
    const struct {
        const char* name;
        std::wstring account;
        std::function<void(FakeEnvironment&)> change;
        SignInState state;
        bool handOff;
    } cases[] = {
        {"signed in, the name in another case", L"ALICE", [](FakeEnvironment&) {}, SignInState::Keep, true},
        {"another account", L"bob", [](FakeEnvironment&) {}, SignInState::Keep, false},
        {"an account in no record", L"carol", [](FakeEnvironment&) {}, SignInState::Keep, false},
        {"with a sign-in state", L"alice", [](FakeEnvironment&) {}, SignInState::Offline, false},
        {"nobody signed in", L"alice", [](FakeEnvironment& env) { env.dwords["ActiveUser"] = 0; }, SignInState::Keep,
         false},
        {"no ActiveUser published", L"alice", [](FakeEnvironment& env) { env.dwords.erase("ActiveUser"); },
         SignInState::Keep, false},
        {"no pid published", L"alice", [](FakeEnvironment& env) { env.dwords.erase("pid"); }, SignInState::Keep,
         false},
        {"the pid dead or another session's", L"alice", [](FakeEnvironment& env) { env.clientsHere.clear(); },
         SignInState::Keep, false},
        {"the id of a record that is not listed", L"bob", [](FakeEnvironment& env) { env.dwords["ActiveUser"] = 2; },
         SignInState::Keep, false},
        {"loginusers.vdf does not read", L"alice",
         [](FakeEnvironment& env) { env.readAnswers[kLoginUsers] = SteamFileRead::Held; }, SignInState::Keep, false},
        {"no Steam folder", L"alice", [](FakeEnvironment& env) { env.texts.erase("SteamPath"); }, SignInState::Keep,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = SignedIn();
        c.change(env);
        const std::map<std::wstring, std::string> filesBefore = env.files;
        EXPECT_EQ(RunSwitch(c.account, true, L" -applaunch 440", env, c.state), Outcome::Done);
        EXPECT_EQ(Called(env, "request shutdown"), !c.handOff);
        EXPECT_EQ(env.writtenStrings["AutoLoginUser"], c.account);
        EXPECT_EQ(env.writtenDwords["RememberPassword"], 1u);
        ASSERT_FALSE(env.starts.empty());
        EXPECT_EQ(env.starts.back().commandLine, L"\"C:\\Steam\\steam.exe\"  -applaunch 440");
        EXPECT_EQ(env.endCount, 1);
        if (!c.handOff) continue;
        // Nothing looked for, stopped, kept or patched: the files as they were.
        EXPECT_EQ(env.calls,
                  (std::vector<std::string>{"lock 20000", "read Software\\Valve\\Steam\\SteamExe",
                                            "read Software\\Valve\\Steam\\SteamPath",
                                            "read Software\\Valve\\Steam\\ActiveProcess\\ActiveUser",
                                            "read Software\\Valve\\Steam\\ActiveProcess\\pid", "client here? 7",
                                            "read file C:\\Steam\\config\\loginusers.vdf",
                                            "write Software\\Valve\\Steam\\AutoLoginUser",
                                            "write Software\\Valve\\Steam\\RememberPassword", "start", "end"}));
        EXPECT_EQ(env.files, filesBefore);
        EXPECT_EQ(env.starts.size(), 1u);
        EXPECT_EQ(env.starts[0].workingDirectory, L"C:\\Steam");
        EXPECT_TRUE(env.messages.empty());
    }
}

// An account's default state applies where no state is given, but never on the account signed
// in now: the hand-over stays a hand-over. A state given wins over the default.
TEST(HandOff, ADefaultStateNeverTurnsItIntoAFullSwitch) {
    const struct {
        const char* name;
        std::wstring account;
        SignInState state;
        SignInState defaultState;
        bool signedIn;
        bool handOff;
        const char* wantsOfflineMode;  // alice's, after the switch
    } cases[] = {
        {"signed in, default offline: handed over", L"alice", SignInState::Keep, SignInState::Offline, true, true,
         "0"},
        {"not signed in, default offline: applied", L"alice", SignInState::Keep, SignInState::Offline, false, false,
         "1"},
        {"signed in, a state given: a full switch in it, the default aside", L"alice", SignInState::Offline,
         SignInState::Online, true, false, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = SignedIn();
        if (!c.signedIn) env.dwords["ActiveUser"] = 0;
        EXPECT_EQ(RunSwitch(c.account, true, L"", env, c.state, c.defaultState), Outcome::Done);
        EXPECT_EQ(Called(env, "request shutdown"), !c.handOff);
        const std::string wants = std::string("\"WantsOfflineMode\"\t\t\"") + c.wantsOfflineMode + "\"";
        EXPECT_NE(env.files[kLoginUsers].find(wants), std::string::npos) << env.files[kLoginUsers];
    }
}

// The program started is the one a request to quit would use: SteamExe, else the running
// client's image, else SteamPath\steam.exe; with none, "运行失败" and nothing else changes.
TEST(HandOff, TheProgramRequestProgramPicks) {
    const struct {
        const char* name;
        std::optional<std::wstring> steamExe;
        std::set<std::wstring> existing;
        std::map<std::uint32_t, std::wstring> images;
        std::wstring program;
    } cases[] = {
        {"SteamExe", L"C:\\Steam\\steam.exe", {L"C:\\Steam\\steam.exe"}, {{7, L"D:\\Other\\steam.exe"}},
         L"C:\\Steam\\steam.exe"},
        {"the client's image", L"C:\\Gone\\steam.exe", {L"C:\\Steam\\steam.exe"}, {{7, L"D:\\Other\\steam.exe"}},
         L"D:\\Other\\steam.exe"},
        {"the Steam folder's", std::nullopt, {L"C:\\Steam\\steam.exe"}, {}, L"C:\\Steam\\steam.exe"},
        {"none", std::nullopt, {}, {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env = SignedIn();
        if (c.steamExe)
            env.texts["SteamExe"] = *c.steamExe;
        else
            env.texts.erase("SteamExe");
        env.existing = c.existing;
        env.images = c.images;
        const std::map<std::wstring, std::string> filesBefore = env.files;
        const Outcome outcome = RunSwitch(L"alice", false, L" -applaunch 440", env);
        EXPECT_FALSE(Called(env, "list"));
        EXPECT_FALSE(Called(env, "request shutdown"));
        EXPECT_EQ(env.files, filesBefore);
        EXPECT_EQ(env.writtenStrings["AutoLoginUser"], L"alice");
        if (c.program.empty()) {
            EXPECT_EQ(outcome, Outcome::StartFailed);
            EXPECT_TRUE(env.starts.empty());
            EXPECT_EQ(env.messages, std::vector<Message>{kStartFailed});
            EXPECT_EQ(env.endCount, 0);
            continue;
        }
        EXPECT_EQ(outcome, Outcome::Done);
        ASSERT_EQ(env.starts.size(), 1u);
        EXPECT_EQ(env.starts[0].applicationPath, c.program);
        EXPECT_EQ(env.starts[0].commandLine, L"\"" + c.program + L"\"  -applaunch 440");
    }
}

TEST(HandOff, AStartThatFailsIsTold) {
    FakeEnvironment env = SignedIn();
    env.startedId = 0;
    EXPECT_EQ(RunLaunchSelected(1, L"alice", L"", env), Outcome::StartFailed);
    EXPECT_EQ(env.messages, std::vector<Message>{kStartFailed});
    EXPECT_EQ(env.endCount, 0);
    EXPECT_FALSE(Called(env, "request shutdown"));
}

TEST(HandOff, ARefusedRegistryWriteStartsNothing) {
    for (const bool autoLoginUser : {true, false}) {
        SCOPED_TRACE(autoLoginUser ? "AutoLoginUser" : "RememberPassword");
        FakeEnvironment env = SignedIn();
        env.refuseAutoLoginUser = autoLoginUser;
        env.refuseRememberPassword = !autoLoginUser;
        const std::map<std::wstring, std::string> filesBefore = env.files;
        EXPECT_EQ(RunLaunchSelected(1, L"alice", L" -applaunch 440", env), Outcome::RegistryWriteFailed);
        EXPECT_EQ(env.messages, std::vector<Message>{kWriteFailed});
        EXPECT_TRUE(env.starts.empty());
        EXPECT_FALSE(Called(env, "list"));
        EXPECT_EQ(env.files, filesBefore);
        EXPECT_EQ(env.endCount, 0);
    }
}

}  // namespace handoff
