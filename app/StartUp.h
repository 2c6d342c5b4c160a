#pragma once
#include <windows.h>

// The notification-area resident's run (tray/Resident.h): the resident sits above the window it
// opens, so the program's entry hands it in.
using ResidentFunction = int (*)();

// The start-up sequence: arguments, toolkit, window, accounts, picker, optional direct switch,
// show, message loop; with -tray (and no -user=) runResident instead of the window. Returns the
// run's exit code: that of the last switch or forget tried (or of a failure told before the
// window), 0 for none and what runResident returns.
int StartUp(ResidentFunction runResident);

// Dispatches the thread's messages while window exists; returns the wParam of the last message.
WPARAM RunMessageLoop(HWND window, int flag);
