#pragma once
// What the box asks before an account is forgotten on this PC. Plain C++: tested as a table.
// The box's title and buttons are base::UiText::kForgetTitle, kForgetAccept and kCancel.
#include <string>

// The box's text for the account name (UTF-8 text, as the picker shows it): the question,
// then one line each for what else happens, in the order it happens: the client of this session
// quits first and is started again, and the account signed in now is signed out.
[[nodiscard]] std::string ForgetQuestion(const std::string& name, bool clientOfThisSessionRuns,
                                         bool signedInNow);
