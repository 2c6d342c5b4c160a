// How loading the accounts grows with their number: loginusers.vdf texts of 100, 10,000 and
// 100,000 accounts go through the rewrite, the conversion to the ANSI code page, the parse and
// the building of the list, timed apart. RapidJSON's DOM parse of the same converted text is
// printed beside it as a yardstick. Prints figures only; nothing here passes or fails.
#include <windows.h>

// RapidJSON still derives from std::iterator, which C++17 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <rapidjson/document.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdio>
#include <string>

#include "accounts/AccountFile.h"
#include "accounts/BuildAccountList.h"
#include "accounts/VdfRewrite.h"

namespace {

std::string MakeVdf(int accounts) {
    std::string vdf = "\"users\"\n{\n";
    for (int i = 0; i < accounts; ++i) {
        const std::string n = std::to_string(i);
        vdf += "\t\"7656119800" + std::string(7 - std::min<std::size_t>(7, n.size()), '0') + n + "\"\n\t{\n";
        vdf += "\t\t\"AccountName\"\t\t\"player_" + n + "\"\n";
        vdf += "\t\t\"PersonaName\"\t\t\"" + std::string(i % 3 == 0 ? u8"玩家" : "Player ") + n + "\"\n";
        vdf += "\t\t\"RememberPassword\"\t\t\"1\"\n";
        vdf += "\t\t\"WantsOfflineMode\"\t\t\"0\"\n";
        vdf += "\t\t\"SkipOfflineModeWarning\"\t\t\"0\"\n";
        vdf += "\t\t\"AllowAutoLogin\"\t\t\"1\"\n";
        vdf += std::string("\t\t\"MostRecent\"\t\t\"") + (i + 1 == accounts ? "1" : "0") + "\"\n";
        vdf += "\t\t\"Timestamp\"\t\t\"" + std::to_string(1600000000 + i) + "\"\n";
        vdf += "\t}\n";
    }
    vdf += "}\n";
    return vdf;
}

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / frequency;
}

}  // namespace

int main() {
    std::printf("%9s %10s %10s %10s %10s %10s %12s %12s\n", "accounts", "bytes", "rewrite", "convert",
                "parse+list", "total", "us/account", "rapidjson");
    for (const int accounts : {100, 10000, 100000}) {
        const std::string vdf = MakeVdf(accounts);
        const double t0 = Now();
        const std::string json = RewriteVdfAsJson(vdf);
        const double t1 = Now();
        const std::string ansi = Utf8ToAnsi(json);
        const double t2 = Now();
        AccountRecords list;
        const bool parsed = ParseAccountText(ansi, list);
        const double t3 = Now();

        rapidjson::Document document;
        const double r0 = Now();
        document.Parse(ansi.c_str(), ansi.size());
        const double r1 = Now();

        if (!parsed || list.Count() != static_cast<std::size_t>(accounts) || document.HasParseError()) {
            std::printf("%9d: the text did not load (%zu records)\n", accounts, list.Count());
            continue;
        }
        std::printf("%9d %10zu %8.2fms %8.2fms %8.2fms %8.2fms %12.3f %10.2fms\n", accounts, vdf.size(),
                    (t1 - t0) * 1e3, (t2 - t1) * 1e3, (t3 - t2) * 1e3, (t3 - t0) * 1e3,
                    (t3 - t0) * 1e6 / accounts, (r1 - r0) * 1e3);
    }
    std::printf("rapidjson: DOM parse of the converted text only (no list), for comparison\n");
    return 0;
}
