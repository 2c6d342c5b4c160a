// Finding an account by typing, in the real main window with 100,000 accounts: the time one key
// takes, from WM_CHAR to its return (the item found, made current and its details shown), for
// the worst keys: one no name starts with (every item is looked at) and the last character of a
// long start that only the last account has.
//
//   type_to_find.exe [accounts]   prints the median and the slowest of 21 keys of each kind
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "bench/BenchClock.h"
#include "ui/Toolkit.h"

namespace {

double KeyMs(wchar_t character) {
    const double start = bench::Now();
    SendMessageW(MainWindow, WM_CHAR, character, 1);
    return (bench::Now() - start) * 1000;
}

void Report(const char* what, std::vector<double> times) {
    double slowest = 0;
    for (const double t : times) slowest = t > slowest ? t : slowest;
    std::printf("%-46s median %7.2f ms  slowest %7.2f ms\n", what, bench::Median(times), slowest);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (!ui::StartModule()) return 1;
    ui::SetDefaultFont("微软雅黑", 12, 5);
    BuildMainWindow();
    for (int i = 1; i <= count; ++i) {
        const std::string name = "user" + std::to_string(i);
        const std::string key = std::to_string(76561197960265728ULL + static_cast<unsigned>(i));
        AccountList.Append(SteamAccount{name, name, "1", i == 1 ? "1" : "0", "1700000000", key});
    }
    FillAccountPicker();
    std::printf("%d accounts, the first one current\n", AccountPicker.ItemCount());

    std::vector<double> none;
    for (int run = 0; run < 21; ++run) {
        // Each after a pause of its own: the time is the key's, so it is set far apart.
        none.push_back(KeyMs(L'x'));
        SendMessageW(MainWindow, WM_KEYDOWN, VK_HOME, 0);
    }
    Report("a key no name starts with (all items looked at)", none);

    const std::wstring last = L"USER" + std::to_wstring(count);
    std::vector<double> longest;
    for (int run = 0; run < 21; ++run) {
        SendMessageW(MainWindow, WM_KEYDOWN, VK_HOME, 0);
        for (std::size_t i = 0; i + 1 < last.size(); ++i) SendMessageW(MainWindow, WM_CHAR, last[i], 1);
        longest.push_back(KeyMs(last.back()));
    }
    Report("the last key of the last account's name", longest);
    std::printf("current after it: %s\n", AccountPicker.ItemText(AccountPicker.CurrentIndex()).c_str());
    ReleaseGlobalState();
    return 0;
}
