// Where a start-up with many accounts spends its time, stage by stage, in one process: the
// window built hidden, the accounts loaded from a generated loginusers.vdf on disk, the picker
// filled, the window shown and painted once. Each figure is the median of several rounds; each
// round builds everything afresh and releases it again. Prints figures only; nothing here passes
// or fails.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "accounts/AccountFile.h"
#include "app/AccountPicker.h"
#include "app/Globals.h"
#include "app/MainWindow.h"
#include "bench/AccountFiles.h"
#include "bench/BenchClock.h"
#include "ui/Toolkit.h"

namespace {

using bench::Median;
using bench::Now;

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring steam = std::wstring(temp) + L"SorvellaStages";
    CreateDirectoryW(steam.c_str(), nullptr);
    CreateDirectoryW((steam + L"\\config").c_str(), nullptr);
    const std::wstring file = steam + L"\\config\\loginusers.vdf";

    std::printf("%9s %10s %9s %9s %9s %9s %9s %9s\n", "accounts", "bytes", "window", "load", "picker", "show",
                "total", "release");
    for (const std::size_t accounts : {100, 10000, 100000}) {
        const std::string vdf = accountfiles::Normal(accounts);
        if (!WriteFileBytes(file, vdf)) {
            std::printf("cannot write %ls\n", file.c_str());
            return 0;
        }
        const int rounds = accounts <= 10000 ? 9 : 5;
        std::vector<double> window, load, picker, show, total, release;
        for (int i = 0; i <= rounds; ++i) {
            (void)ui::StartModule();  // the release below shuts it down
            ui::SetDefaultFont("微软雅黑", 12, 5);
            const double t0 = Now();
            BuildMainWindow();
            const double t1 = Now();
            const bool loaded =
                LoadAccountsFromDirectory(steam, AccountList, [](const std::string&, const std::string&) {});
            const double t2 = Now();
            FillAccountPicker();
            const double t3 = Now();
            ShowMainWindow();
            UpdateWindow(MainWindow);
            const double t4 = Now();
            Pump();
            const double t5 = Now();
            ReleaseGlobalState();
            const double t6 = Now();
            Pump();
            if (!loaded || AccountList.Count() != 0) std::printf("round %d: not loaded or not released\n", i);
            if (i == 0) continue;  // warms the caches and the heap
            window.push_back(t1 - t0);
            load.push_back(t2 - t1);
            picker.push_back(t3 - t2);
            show.push_back(t4 - t3);
            total.push_back(t4 - t0);
            release.push_back(t6 - t5);
        }
        std::printf("%9zu %10zu %7.2fms %7.2fms %7.2fms %7.2fms %7.2fms %7.2fms\n", accounts, vdf.size(),
                    Median(window) * 1e3, Median(load) * 1e3, Median(picker) * 1e3, Median(show) * 1e3,
                    Median(total) * 1e3, Median(release) * 1e3);
        std::printf("figure stages_load_ms_%zu %.2f\nfigure stages_picker_ms_%zu %.2f\n", accounts,
                    Median(load) * 1e3, accounts, Median(picker) * 1e3);
    }
    DeleteFileW(file.c_str());
    RemoveDirectoryW((steam + L"\\config").c_str());
    RemoveDirectoryW(steam.c_str());
    std::printf(
        "medians; window: the hidden window and its controls; load: the file read, rewritten,\n"
        "converted, parsed and listed; picker: filled; show: shown and painted once; release:\n"
        "what the program frees at its end\n");
    return 0;
}
