// What the patcher of Steam's files costs on the largest text it takes: a loginusers.vdf of
// kVdfPatchLimit bytes made of the shortest tokens there are (an empty key with an empty value,
// four bytes: 16 M token pairs), inside one record of the account switched to. For each
// planner: its time and how far it raised the process's peak committed memory above the peak
// with the text alone. The planners read the text as a stream, so the figure stays near zero
// whatever the count of tokens; for contrast, the list of every entry (ParseVdf, which tests
// and tools use) is built for a text an eighth that size. Prints figures only; nothing here
// passes or fails. Not part of tools/bench.sh; run it after a win64 build with
//   tools/wine-exec.sh build/win64/bench/vdf_patch_memory.exe
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "accounts/VdfPatch.h"
#include "bench/BenchClock.h"

namespace {

std::size_t PeakCommitted() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakPagefileUsage;
}

// One record of the account, padded with empty pairs to size bytes.
std::string ShortTokens(std::size_t size) {
    const std::string head = "\"users\"\n{\n\t\"76561198000000001\"\n\t{\n\t\t\"AccountName\"\t\t\"bob\"\n";
    const std::string tail = "\t\t\"AutoLogin\"\t\t\"0\"\n\t\t\"Timestamp\"\t\t\"1\"\n\t}\n}\n";
    std::string text;
    text.reserve(size);
    text += head;
    while (text.size() + 4 + tail.size() <= size) text += "\"\"\"\"";
    text += tail;
    return text;
}

void Measure(const char* name, const std::function<bool()>& plan, std::size_t base) {
    const double start = bench::Now();
    const bool reads = plan();
    const double seconds = bench::Now() - start;
    const std::size_t peak = PeakCommitted();
    std::printf("%-30s %s %7.0f ms, peak +%.1f MB\n", name, reads ? "read   " : "REFUSED", seconds * 1000,
                peak > base ? static_cast<double>(peak - base) / (1024 * 1024) : 0.0);
}

}  // namespace

int main() {
    const std::string text = ShortTokens(kVdfPatchLimit);
    std::printf("text: %.1f MB, %zu token pairs\n", static_cast<double>(text.size()) / (1024 * 1024),
                (text.size() - 120) / 4);
    const std::size_t base = PeakCommitted();
    std::vector<VdfEdit> edits;
    edits.reserve(16);  // the few edits these plans give, so their growth is not counted
    Measure(
        "PlanLoginUsersEdits",
        [&] {
            return PlanLoginUsersEdits(text, {"bob", 1800000000, SignInState::Offline}, edits);
        },
        base);
    std::size_t removed = 0;
    Measure(
        "PlanLoginUsersRemoval", [&] { return PlanLoginUsersRemoval(text, "bob", edits, removed); }, base);
    Measure(
        "PlanConfigEdits", [&] { return PlanConfigEdits(text, edits); }, base);
    unsigned found = 0;
    Measure(
        "PlanLocalConfigEdits", [&] { return PlanLocalConfigEdits(text, 1, kPersonaOnline, edits, found); },
        base);
    std::size_t count = 0;
    Measure(
        "CountVdfRecords", [&] { return CountVdfRecords(text, count); }, base);
    LoginUsersAccountInfo info;
    Measure(
        "FindLoginUsersAccount", [&] { return FindLoginUsersAccount(text, "bob", info); }, base);

    // The list of every entry, for contrast, on an eighth of the size.
    const std::string eighth = ShortTokens(kVdfPatchLimit / 8);
    const std::size_t before = PeakCommitted();
    std::vector<VdfEntry> entries;
    const bool reads = ParseVdf(eighth, entries);
    const std::size_t peak = PeakCommitted();
    std::printf("ParseVdf on %.1f MB             %s %zu entries, peak +%.1f MB (%zu bytes an entry)\n",
                static_cast<double>(eighth.size()) / (1024 * 1024), reads ? "read" : "REFUSED",
                entries.size(), static_cast<double>(peak - before) / (1024 * 1024), sizeof(VdfEntry));
    return 0;
}
