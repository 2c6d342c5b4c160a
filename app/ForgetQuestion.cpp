/*
 * Builds the forget question from the name, then appends the stop-client line before the sign-out
 * line, each only when its flag is set.
 */
#include "app/ForgetQuestion.h"

#include "base/UiText.h"

std::string ForgetQuestion(const std::string& name, bool clientOfThisSessionRuns, bool signedInNow) {
    std::string text = base::SayWith(base::UiText::kForgetQuestion, name);
    if (clientOfThisSessionRuns) text += base::Say(base::UiText::kForgetStopsClient);
    if (signedInNow) text += base::Say(base::UiText::kForgetSignsOut);
    return text;
}
