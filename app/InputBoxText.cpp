/*
 * Supplies the input box's fixed-size texts: a result of 512 blanks, the prompt fitted to exactly
 * 512 bytes, and the title, prompt and button texts with defaults filled in.
 */
#include "app/InputBoxText.h"
#include "base/UiText.h"

#include "base/Utf8.h"

const std::string& UntouchedInputBoxResult() {
    // A function-local static, built once on the first call and shared by every caller through the
    // reference.
    static const std::string blanks(kInputBoxTextSize, ' ');
    return blanks;
}

std::string InputBoxContent(std::string_view prompt) {
    // Cut between characters: a character that would cross the size is left out whole.
    std::size_t kept = 0;
    while (kept < prompt.size()) {
        const std::size_t next = kept + base::Utf8CharLengthAt(prompt, kept);
        // Example: a 510-byte prompt followed by a 3-byte character keeps 510 bytes, and two
        // blanks pad it to 512.
        if (next > kInputBoxTextSize) break;
        kept = next;
    }
    std::string content(prompt.substr(0, kept));
    content.resize(kInputBoxTextSize, ' ');
    return content;
}

InputBoxTexts InputBoxTextsWithDefaults(std::string_view title, std::string_view prompt,
                                        const std::vector<std::string>& buttonTexts) {
    InputBoxTexts texts;
    texts.title = title.empty() ? std::string(base::Say(base::UiText::kInputBoxTitle)) : std::string(title);
    texts.prompt =
        prompt.empty() ? std::string(base::Say(base::UiText::kInputBoxPrompt)) : std::string(prompt);
    // A single button text is ignored as well: both defaults are used together.
    if (buttonTexts.size() < 2) {
        texts.firstButton = base::Say(base::UiText::kOk);
        texts.secondButton = base::Say(base::UiText::kCancel);
    } else {
        texts.firstButton = buttonTexts[0];
        texts.secondButton = buttonTexts[1];
    }
    return texts;
}
