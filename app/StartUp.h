#pragma once
#include <windows.h>

// The start-up sequence: arguments, toolkit, window, accounts, picker, optional direct switch,
// show, message loop. Returns the exit code: 0, or RunResident's for -tray.
int StartUp();

// Dispatches the thread's messages while window exists; returns the wParam of the last message.
WPARAM RunMessageLoop(HWND window, int flag);
