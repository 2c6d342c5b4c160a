#include "app/ForgetQuestion.h"

std::string ForgetQuestion(const std::string& name, bool clientOfThisSessionRuns, bool signedInNow) {
    std::string text =
        "从此电脑的 Steam 账户列表中移除“" + name +
        "”？Steam 将不再列出此账户；原文件另存为 loginusers.vdf.sorvella.<日期-时间>.removed。";
    if (clientOfThisSessionRuns) text += "\nSteam 将先退出，完成后重新启动。";
    if (signedInNow) text += "\n此账户将退出登录。";
    return text;
}
