// The switch procedure and its three callers, walked with a fake system: every outcome, the
// registry writes that are hard to refuse for real, and the client's command line.
#include "switching/SwitchProcedure.h"

#include <gtest/gtest.h>

#include <map>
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

// Records every call in order and answers as configured.
class FakeEnvironment final : public SwitchEnvironment {
public:
    // Configuration.
    long long runningAfterStop = -1;
    bool refuseAutoLoginUser = false;
    bool refuseRememberPassword = false;
    std::uint32_t startedId = 4242;
    std::map<std::string, std::wstring> texts{{"SteamExe", L"C:\\Steam\\steam.exe"},
                                              {"SteamPath", L"C:\\Steam"}};

    // What happened.
    std::vector<std::string> calls;
    std::map<std::string, std::wstring> writtenStrings;
    std::map<std::string, std::uint32_t> writtenDwords;
    std::vector<Message> messages;
    std::vector<StartCall> starts;
    int endCount = 0;

    void KillProcessByName(const std::string& name) override { calls.push_back("kill " + name); }
    void WaitForStoppedProcess(int milliseconds) override {
        calls.push_back("wait " + std::to_string(milliseconds));
    }
    long long FindProcessByName(const std::string& name) override {
        calls.push_back("find " + name);
        return runningAfterStop;
    }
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
    std::uint32_t StartProcess(const std::wstring& applicationPath, const std::wstring& workingDirectory,
                               int hidden, const std::wstring& commandLine) override {
        calls.push_back("start");
        starts.push_back({applicationPath, workingDirectory, hidden, commandLine});
        return startedId;
    }
    void ShowMessage(const std::string& title, const std::string& text) override {
        calls.push_back("message " + title);
        messages.push_back({title, text});
    }
    void EndProgram() override {
        calls.push_back("end");
        ++endCount;
    }
};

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
SwitchOutcome RunAs(Caller caller, const std::wstring& account, std::wstring_view passThrough,
                    FakeEnvironment& env) {
    switch (caller) {
        case Caller::CommandLine:
            return RunSwitch(account, /*endWhenSteamRuns=*/true, passThrough, env);
        case Caller::LaunchButton:
            return RunLaunchSelected(1, account, passThrough, env);
        case Caller::NewButton:
            return RunPrepareNewAccount(account, passThrough, env);
    }
    return SwitchOutcome::NothingEntered;
}

enum class Scenario { Started, StillRunning, AutoLoginUserRefused, RememberPasswordRefused, StartFailed };

struct OutcomeRow {
    Scenario scenario;
    Caller caller;
    SwitchOutcome outcome;
    std::vector<Message> messages;
    bool ends;
    std::vector<std::string> calls;
};

const std::vector<std::string> kStopAndCheck = {"kill steam.exe", "wait 500", "find steam.exe"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kWrites = {"write Software\\Valve\\Steam\\AutoLoginUser",
                                          "write Software\\Valve\\Steam\\RememberPassword"};
const std::vector<std::string> kReadsAndStart = {"read Software\\Valve\\Steam\\SteamExe",
                                                 "read Software\\Valve\\Steam\\SteamPath", "start"};

std::vector<OutcomeRow> OutcomeTable() {
    std::vector<OutcomeRow> rows;
    for (Caller caller : {Caller::CommandLine, Caller::LaunchButton, Caller::NewButton}) {
        const bool commandLine = caller == Caller::CommandLine;
        rows.push_back({Scenario::Started,
                        caller,
                        SwitchOutcome::Started,
                        {},
                        true,
                        Join(Join(Join(kStopAndCheck, kWrites), kReadsAndStart), {"end"})});
        rows.push_back({Scenario::StillRunning,
                        caller,
                        SwitchOutcome::SteamStillRunning,
                        {kStillRunning},
                        commandLine,
                        commandLine ? Join(kStopAndCheck, {"message Steam仍在运行", "end"})
                                    : Join(kStopAndCheck, {"message Steam仍在运行"})});
        rows.push_back(
            {Scenario::AutoLoginUserRefused,
             caller,
             SwitchOutcome::RegistryWriteFailed,
             {kWriteFailed},
             false,
             Join(kStopAndCheck, {"write Software\\Valve\\Steam\\AutoLoginUser", "message 写入失败"})});
        rows.push_back({Scenario::RememberPasswordRefused,
                        caller,
                        SwitchOutcome::RegistryWriteFailed,
                        {kWriteFailed},
                        false,
                        Join(Join(kStopAndCheck, kWrites), {"message 写入失败"})});
        rows.push_back({Scenario::StartFailed,
                        caller,
                        SwitchOutcome::StartFailed,
                        {kStartFailed},
                        false,
                        Join(Join(Join(kStopAndCheck, kWrites), kReadsAndStart), {"message 运行失败"})});
    }
    return rows;
}

TEST(SwitchProcedure, EveryOutcomeForEveryCaller) {
    for (const OutcomeRow& row : OutcomeTable()) {
        SCOPED_TRACE(std::string(CallerName(row.caller)) + ", scenario " +
                     std::to_string(static_cast<int>(row.scenario)));
        FakeEnvironment env;
        if (row.scenario == Scenario::StillRunning) env.runningAfterStop = 1234;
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
        env.runningAfterStop = 0;  // a process id of 0 is still a process: only -1 means none
        EXPECT_EQ(RunAs(caller, L"alice", L" -a", env), SwitchOutcome::SteamStillRunning);
        EXPECT_TRUE(env.writtenStrings.empty());
        EXPECT_TRUE(env.writtenDwords.empty());
        EXPECT_TRUE(env.starts.empty());
    }
}

// A list of processes that cannot be taken after the stop says nothing about the client: it
// counts as still running, so no second client is started beside it and nothing is written.
TEST(SwitchProcedure, FailedLookupAfterTheStopCountsAsStillRunning) {
    for (Caller caller : {Caller::CommandLine, Caller::LaunchButton, Caller::NewButton}) {
        SCOPED_TRACE(CallerName(caller));
        FakeEnvironment env;
        env.runningAfterStop = kProcessLookupFailed;
        EXPECT_EQ(RunAs(caller, L"alice", L"", env), SwitchOutcome::SteamStillRunning);
        EXPECT_EQ(env.messages, std::vector<Message>{kStillRunning});
        EXPECT_TRUE(env.writtenStrings.empty());
        EXPECT_TRUE(env.writtenDwords.empty());
        EXPECT_TRUE(env.starts.empty());
        EXPECT_EQ(env.endCount, caller == Caller::CommandLine ? 1 : 0);
    }
}

TEST(SwitchProcedure, WritesTheAccountAndRememberPassword) {
    FakeEnvironment env;
    EXPECT_EQ(RunSwitch(L" 张三 ab \uAC8C", true, L"", env), SwitchOutcome::Started);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L" 张三 ab \uAC8C");  // unchanged, blanks kept
    EXPECT_EQ(env.writtenDwords.at("RememberPassword"), 1u);
}

TEST(SwitchProcedure, EmptyAccountIsWrittenAsEmptyText) {
    FakeEnvironment env;
    EXPECT_EQ(RunSwitch(L"", true, L"", env), SwitchOutcome::Started);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"");
}

TEST(SwitchProcedure, AutoLoginUserRefusedLeavesRememberPasswordUnwritten) {
    FakeEnvironment env;
    env.refuseAutoLoginUser = true;
    EXPECT_EQ(RunSwitch(L"alice", true, L"", env), SwitchOutcome::RegistryWriteFailed);
    EXPECT_TRUE(env.writtenDwords.empty());
    EXPECT_TRUE(env.starts.empty());
}

TEST(SwitchProcedure, RememberPasswordRefusedKeepsTheNewAutoLoginUser) {
    FakeEnvironment env;
    env.refuseRememberPassword = true;
    EXPECT_EQ(RunSwitch(L"alice", false, L"", env), SwitchOutcome::RegistryWriteFailed);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"alice");
    EXPECT_EQ(env.messages, std::vector<Message>{kWriteFailed});
    EXPECT_TRUE(env.starts.empty());
}

TEST(SwitchProcedure, StartsTheClientInSteamPathVisibly) {
    FakeEnvironment env;
    env.texts = {{"SteamExe", L"D:\\\uAC8C\uC784\\Steam\\steam.exe"},
                 {"SteamPath", L"D:\\\uAC8C\uC784\\Steam"}};
    EXPECT_EQ(RunSwitch(L"alice", true, L" -silent \"-title=Gr\u00FC\u00DFe \U0001F3AE\"", env),
              SwitchOutcome::Started);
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
    EXPECT_EQ(RunSwitch(L"alice", true, L" -a", env), SwitchOutcome::StartFailed);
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
    EXPECT_EQ(RunLaunchSelected(0, L"", L" -a", env), SwitchOutcome::NoAccountSelected);
    EXPECT_EQ(env.messages, std::vector<Message>{kNoAccount});
    EXPECT_EQ(env.calls, std::vector<std::string>{"message 无任何账户"});
}

TEST(LaunchSelected, SwitchesToTheSelectedItemsText) {
    FakeEnvironment env;
    EXPECT_EQ(RunLaunchSelected(3, L"carol", L"", env), SwitchOutcome::Started);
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
        EXPECT_EQ(RunPrepareNewAccount(input, L"", env), SwitchOutcome::NothingEntered) << input.size();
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
        EXPECT_EQ(RunPrepareNewAccount(c.typed, L"", env), SwitchOutcome::Started);
        EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), c.written);
    }
}

TEST(PrepareNewAccount, StillRunningReturnsToTheWindow) {
    FakeEnvironment env;
    env.runningAfterStop = 77;
    EXPECT_EQ(RunPrepareNewAccount(L"alice", L"", env), SwitchOutcome::SteamStillRunning);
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
    EXPECT_EQ(RunNewAccountFlow(false, askName, L"", env), SwitchOutcome::InputBoxMissing);
    EXPECT_FALSE(asked);
    ASSERT_EQ(env.messages.size(), 1u);
    EXPECT_EQ(env.messages[0].title, "无法新建");
    EXPECT_EQ(env.calls.size(), 1u);  // the message only
}

TEST(NewAccountFlow, TypedNameIsSwitchedTo) {
    FakeEnvironment env;
    EXPECT_EQ(RunNewAccountFlow(
                  true, [] { return std::wstring(L"alice\r\nbob"); }, L" -a", env),
              SwitchOutcome::Started);
    EXPECT_EQ(env.writtenStrings.at("AutoLoginUser"), L"alicebob");
    ASSERT_EQ(env.starts.size(), 1u);
    EXPECT_EQ(env.starts[0].commandLine, L"\"C:\\Steam\\steam.exe\"  -a");
}

TEST(NewAccountFlow, UntouchedBoxDoesNothing) {
    FakeEnvironment env;
    EXPECT_EQ(RunNewAccountFlow(
                  true, [] { return std::wstring(512, L' '); }, L"", env),
              SwitchOutcome::NothingEntered);
    EXPECT_TRUE(env.calls.empty());
}

}  // namespace
