// How loading the accounts grows with their number, inside one process: loginusers.vdf files of
// 100, 10,000 and 100,000 generated accounts (bench/AccountFiles.h, as tools/bench.sh writes
// them) are loaded as the program loads them (read, rewritten, converted and parsed a piece at a
// time into the records), the median of several rounds. Beside it, the converted text, made
// whole beforehand, is parsed alone by our reader (AccountTextParser, records included) and by
// RapidJSON's DOM parse, the yardstick. Memory a round frees is used again by the next, so these
// figures leave out what a fresh process pays to touch new memory; the start-ups of
// tools/bench.sh include it. Prints figures only; nothing here passes or fails. The "figure"
// lines are read by tools/bench.sh.
#include <windows.h>

// RapidJSON still derives from std::iterator, which C++17 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <rapidjson/document.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <string>
#include <vector>

#include "accounts/AccountFile.h"
#include "accounts/BuildAccountList.h"
#include "accounts/VdfRewrite.h"
#include "bench/AccountFiles.h"
#include "bench/BenchClock.h"

namespace {

using bench::Median;
using bench::Now;

struct Round {
    double load = 0, reader = 0, rapidjson = 0;
    bool ok = false;
};

Round TimeOneRound(const std::wstring& steamDirectory, const std::string& converted, std::size_t accounts) {
    Round round;
    AccountRecords list;
    const double t0 = Now();
    const bool loaded =
        LoadAccountsFromDirectory(steamDirectory, list, [](const std::string&, const std::string&) {});
    round.load = Now() - t0;
    bool ok = loaded && list.Count() == accounts;

    {
        AccountRecords parsed;
        const double r0 = Now();
        AccountTextParser parser(converted.size(), HashKey{1, 2});
        parser.Feed(converted);
        ok = parser.Finish(parsed) && ok;
        round.reader = Now() - r0;
        ok = ok && parsed.Count() == accounts;
    }
    {
        rapidjson::Document document;
        const double r0 = Now();
        document.Parse(converted.c_str(), converted.size());
        round.rapidjson = Now() - r0;
        ok = ok && !document.HasParseError() && document.IsObject() &&
             document.MemberCount() == static_cast<rapidjson::SizeType>(accounts);
    }
    round.ok = ok;
    return round;
}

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

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring steam = std::wstring(temp) + L"SorvellaLoadAccounts";
    CreateDirectoryW(steam.c_str(), nullptr);
    CreateDirectoryW((steam + L"\\config").c_str(), nullptr);
    const std::wstring file = steam + L"\\config\\loginusers.vdf";
    std::printf("%9s %10s %10s %11s | %10s %10s %6s\n", "accounts", "bytes", "load", "us/account", "reader",
                "rapidjson", "ratio");
    double perAccount100 = 0, perAccount10k = 0, perAccount100k = 0, ratio10k = 0, ratio100k = 0;
    for (const std::size_t accounts : {100, 10000, 100000}) {
        const std::string vdf = accountfiles::Normal(accounts);
        if (!WriteFileBytes(file, vdf)) {
            std::printf("cannot write the file\n");
            return 0;
        }
        std::string converted = ReadAccountText(file);
        TrimTail(converted);
        const int rounds = accounts <= 100 ? 51 : accounts <= 10000 ? 11 : 5;
        (void)TimeOneRound(steam, converted, accounts);  // warms the allocator and the caches
        std::vector<double> load, reader, rapid;
        bool ok = true;
        for (int i = 0; i < rounds; ++i) {
            const Round r = TimeOneRound(steam, converted, accounts);
            ok = ok && r.ok;
            load.push_back(r.load);
            reader.push_back(r.reader);
            rapid.push_back(r.rapidjson);
        }
        if (!ok) {
            std::printf("%9zu: the text did not load\n", accounts);
            continue;
        }
        const double t = Median(load), ours = Median(reader), theirs = Median(rapid);
        const double perAccount = t * 1e6 / static_cast<double>(accounts);
        std::printf("%9zu %10zu %8.2fms %11.3f | %8.2fms %8.2fms %5.2fx\n", accounts, vdf.size(), t * 1e3,
                    perAccount, ours * 1e3, theirs * 1e3, ours / theirs);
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
    RemoveDirectoryW((steam + L"\\config").c_str());
    RemoveDirectoryW(steam.c_str());
    std::printf(
        "medians; load: from the file to the records, as the program loads; reader: our parse of the\n"
        "converted text into records, rapidjson: its DOM parse of the same text; ratio: reader / "
        "rapidjson\n");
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
