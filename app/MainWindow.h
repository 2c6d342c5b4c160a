#pragma once
// The main window: built hidden at start-up, shown after the optional direct switch.

// Creates MainWindow, binds MainPage, creates the six controls and registers their handlers.
void BuildMainWindow();
// Shows MainWindow in its normal state.
void ShowMainWindow();
// The About button: opens the maker's page in the browser; the result is ignored.
void OpenAboutPage();
