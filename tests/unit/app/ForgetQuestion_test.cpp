// The question asked before an account is forgotten: the sentence with the name, then the lines
// for a running client and for the account signed in now, each on its own line, in that order.
#include "app/ForgetQuestion.h"

#include <gtest/gtest.h>

#include <string>

#include "base/UiText.h"

namespace {

constexpr char kQuestion[] =
    "从此电脑的 Steam 账户列表中移除“alice”？Steam 将不再列出此账户；原文件另存为 "
    "loginusers.vdf.sorvella.‹日期-时间›.removed。";
constexpr char kClientLine[] = "Steam 将先退出，完成后重新启动。";
constexpr char kSignedInLine[] = "此账户将退出登录。";

TEST(ForgetQuestion, LinesFollowTheQuestionInTheirOrder) {
    struct Case {
        bool clientRuns;
        bool signedIn;
        std::string expected;
    };
    const Case cases[] = {
        {false, false, kQuestion},
        {true, false, std::string(kQuestion) + "\n" + kClientLine},
        {false, true, std::string(kQuestion) + "\n" + kSignedInLine},
        {true, true, std::string(kQuestion) + "\n" + kClientLine + "\n" + kSignedInLine},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ForgetQuestion("alice", c.clientRuns, c.signedIn), c.expected)
            << "client runs: " << c.clientRuns << ", signed in: " << c.signedIn;
    }
}

// The English box: the same lines in the same order, the name in plain quotes.
TEST(ForgetQuestion, EnglishLinesFollowTheQuestionInTheirOrder) {
    base::SetUiLanguage(Language::kEnglish);
    const std::string question =
        "Remove \"alice\" from this PC's list of Steam accounts? Steam will no longer list this account; the "
        "old "
        "file is kept as loginusers.vdf.sorvella.‹date-time›.removed.";
    const std::string clientLine = "Steam will quit first and start again afterwards.";
    const std::string signedInLine = "This account will be signed out.";
    EXPECT_EQ(ForgetQuestion("alice", false, false), question);
    EXPECT_EQ(ForgetQuestion("alice", true, true), question + "\n" + clientLine + "\n" + signedInLine);
    EXPECT_EQ(ForgetQuestion("alice", false, true), question + "\n" + signedInLine);
    base::SetUiLanguage(Language::kChinese);
}

TEST(ForgetQuestion, TheNameStandsAsItIsBetweenTheQuotes) {
    // Two-byte characters, blanks and quotes of the name's own are not touched.
    struct Case {
        std::string name;
    };
    const Case cases[] = {{"张伟"}, {"a b"}, {"“q”"}, {"x\"y"}, {""}};
    for (const Case& c : cases) {
        const std::string text = ForgetQuestion(c.name, false, false);
        const std::string before = "从此电脑的 Steam 账户列表中移除“";
        ASSERT_EQ(text.compare(0, before.size(), before), 0) << c.name;
        const std::string after =
            "”？Steam 将不再列出此账户；原文件另存为 loginusers.vdf.sorvella.‹日期-时间›.removed。";
        EXPECT_EQ(text.substr(before.size()), c.name + after) << c.name;
    }
}

}  // namespace
