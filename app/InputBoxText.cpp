#include "app/InputBoxText.h"

const std::string& UntouchedInputBoxResult() {
    static const std::string blanks(kInputBoxTextSize, ' ');
    return blanks;
}

std::string InputBoxContent(std::string_view prompt) {
    std::string content(prompt.substr(0, kInputBoxTextSize));
    content.resize(kInputBoxTextSize, ' ');
    return content;
}

InputBoxTexts InputBoxTextsWithDefaults(std::string_view title, std::string_view prompt,
                                        const std::vector<std::string>& buttonTexts) {
    InputBoxTexts texts;
    texts.title = title.empty() ? std::string("输入框") : std::string(title);
    texts.prompt = prompt.empty() ? std::string("请输入内容") : std::string(prompt);
    if (buttonTexts.size() < 2) {
        texts.firstButton = "确认";
        texts.secondButton = "取消";
    } else {
        texts.firstButton = buttonTexts[0];
        texts.secondButton = buttonTexts[1];
    }
    return texts;
}
