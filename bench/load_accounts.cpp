// How loading the accounts grows with their number: loginusers.vdf files of 100, 10,000 and
// 100,000 accounts are read, rewritten and converted to code page 936 in one pass (as the
// program reads them), then parsed and made into the list, the two timed apart (the median of
// several rounds). Beside it, the same
// converted text is parsed alone by our JsonReader and by RapidJSON's DOM parse, the yardstick.
// Prints figures only; nothing here passes or fails. The "figure" lines are read by
// tools/bench.sh.
#include <windows.h>

// RapidJSON still derives from std::iterator, which C++17 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <rapidjson/document.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "accounts/AccountFile.h"
#include "accounts/BuildAccountList.h"
#include "accounts/JsonReader.h"
#include "accounts/VdfRewrite.h"

#include "bench/BenchClock.h"

namespace {

using bench::Median;
using bench::Now;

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

struct Round {
    double readAndConvert = 0, parseAndList = 0, reader = 0, list = 0, rapidjson = 0;
    bool ok = false;
    std::size_t records = 0;
};

Round TimeOneRound(const std::wstring& file, int accounts) {
    Round round;
    const double t0 = Now();
    std::string text = ReadAccountText(file);
    const double t1 = Now();
    const std::string ansi = text;  // for the readers alone, below
    const double t2 = Now();
    AccountRecords list;
    const bool parsed = ParseAccountText(std::move(text), list);
    const double t3 = Now();
    round.readAndConvert = t1 - t0;
    round.parseAndList = t3 - t2;
    round.records = list.Count();

    // Parse alone, both readers on the same text. Our reader is handed a copy made before the
    // clock starts, as the product hands it the converted text it owns, and works in it;
    // RapidJSON reads the text and copies the strings into its allocator.
    bool readerOk = false;
    {
        JsonReader document;
        std::string handedOver = ansi;
        const double r0 = Now();
        readerOk = document.Parse(handedOver);
        round.reader = Now() - r0;
        readerOk = readerOk && document.MemberNames().size() == static_cast<std::size_t>(accounts);
    }
    bool rapidOk = false;
    {
        rapidjson::Document document;
        const double r0 = Now();
        document.Parse(ansi.c_str(), ansi.size());
        round.rapidjson = Now() - r0;
        rapidOk = !document.HasParseError() && document.IsObject() &&
                  document.MemberCount() == static_cast<rapidjson::SizeType>(accounts);
    }
    round.ok = parsed && readerOk && rapidOk && round.records == static_cast<std::size_t>(accounts);
    return round;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"sorvella-load-accounts.vdf";
    std::printf("%9s %10s %12s %10s %10s %11s | %10s %10s %10s %6s\n", "accounts", "bytes", "read+convert",
                "parse+list", "total", "us/account", "list", "reader", "rapidjson", "ratio");
    double perAccount100 = 0, perAccount10k = 0, perAccount100k = 0, ratio10k = 0, ratio100k = 0;
    for (const int accounts : {100, 10000, 100000}) {
        const std::string vdf = MakeVdf(accounts);
        if (!WriteFileBytes(file, vdf)) {
            std::printf("cannot write the file\n");
            return 0;
        }
        const int rounds = accounts <= 100 ? 51 : accounts <= 10000 ? 9 : 5;
        (void)TimeOneRound(file, accounts);  // warms the allocator and the caches
        std::vector<double> readAndConvert, parseAndList, total, reader, list, rapid;
        bool ok = true;
        std::size_t records = 0;
        for (int i = 0; i < rounds; ++i) {
            const Round r = TimeOneRound(file, accounts);
            ok = ok && r.ok;
            records = r.records;
            readAndConvert.push_back(r.readAndConvert);
            parseAndList.push_back(r.parseAndList);
            total.push_back(r.readAndConvert + r.parseAndList);
            reader.push_back(r.reader);
            list.push_back(r.list);
            rapid.push_back(r.rapidjson);
        }
        if (!ok) {
            std::printf("%9d: the text did not load (%zu records)\n", accounts, records);
            continue;
        }
        const double t = Median(total), ours = Median(reader), theirs = Median(rapid);
        const double perAccount = t * 1e6 / accounts;
        std::printf("%9d %10zu %10.2fms %8.2fms %8.2fms %11.3f | %8.2fms %8.2fms %8.2fms %5.2fx\n",
                    accounts, vdf.size(), Median(readAndConvert) * 1e3, Median(parseAndList) * 1e3, t * 1e3, perAccount, Median(list) * 1e3, ours * 1e3,
                    theirs * 1e3, ours / theirs);
        if (accounts == 100) perAccount100 = perAccount;
        if (accounts == 10000) {
            perAccount10k = perAccount;
            ratio10k = ours / theirs;
        }
        if (accounts == 100000) {
            perAccount100k = perAccount;
            ratio100k = ours / theirs;
        }
    }
    DeleteFileW(file.c_str());
    std::printf(
        "medians of several rounds; list: BuildAccountList alone; reader and rapidjson: parse alone of\n"
        "the same converted text; ratio: reader / rapidjson\n");
    if (perAccount10k > 0 && perAccount100k > 0) {
        std::printf(
            "figure load_us_per_account_10000 %.3f\nfigure load_us_per_account_100000 %.3f\n"
            "figure load_per_account_growth %.2f\nfigure reader_vs_rapidjson %.2f\n"
            "figure reader_vs_rapidjson_10000 %.2f\n",
            perAccount10k, perAccount100k, perAccount100k / perAccount10k, ratio100k, ratio10k);
    }
    if (perAccount100 > 0 && perAccount100k > 0) {
        std::printf("figure load_per_account_growth_100 %.2f\n", perAccount100k / perAccount100);
    }
    return 0;
}
