// The switch's floor: a program that starts and ends at once. Built like the product (static,
// stripped, GUI subsystem) by tools/bench.sh.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
