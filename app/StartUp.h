#pragma once
#include <windows.h>

// The start-up sequence: arguments, toolkit, window, accounts, picker, optional direct switch,
// show, message loop. Returns the run's exit code: that of the last switch or forget tried (or
// of a failure told before the window), 0 for none and for the resident.
int StartUp();

// Dispatches the thread's messages while window exists; returns the wParam of the last message.
WPARAM RunMessageLoop(HWND window, int flag);
