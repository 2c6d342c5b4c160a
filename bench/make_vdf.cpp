// Writes a generated loginusers.vdf (bench/AccountFiles.h): tools/bench.sh makes its files with
// it, and the small hostile seeds of tests/fuzz/corpus came from it:
//
//   make_vdf KIND PATH COUNT [SIZE]
//     KIND: normal, long-run, colliding-keys, shared-name, deep-nesting or too-deep
//     COUNT: accounts (deep-nesting and too-deep: as many as SIZE holds, COUNT ignored)
//     SIZE: the file's size in bytes, reached with blanks in a field the window does not show
//           (long-run: the run's length makes it)
//
// Plain C++: it builds natively as well as for Windows.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/AccountFiles.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_vdf KIND PATH COUNT [SIZE]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::size_t count = std::strtoull(argv[3], nullptr, 10);
    const std::size_t size = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0;
    constexpr std::size_t kDeepest = 254;  // with the root object and the account's block: 256
    std::string vdf;
    if (kind == "normal") {
        vdf = accountfiles::Normal(count);
        accountfiles::PadTo(vdf, size);
    } else if (kind == "long-run") {
        vdf = accountfiles::LongRun(count, size);
    } else if (kind == "colliding-keys") {
        vdf = accountfiles::CollidingKeysFile(count, size);
    } else if (kind == "shared-name") {
        vdf = accountfiles::SharedName(count, size);
    } else if (kind == "deep-nesting") {
        vdf = accountfiles::DeepNesting(kDeepest, size);
    } else if (kind == "too-deep") {
        vdf = accountfiles::DeepNesting(kDeepest + 1, size);
    } else {
        std::fprintf(stderr, "make_vdf: unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(vdf.data(), static_cast<std::streamsize>(vdf.size()));
    if (!out) {
        std::fprintf(stderr, "make_vdf: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[2], vdf.size());
    return 0;
}
