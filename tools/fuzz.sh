#!/usr/bin/env bash
# Builds the file reader's fuzz target natively (clang, libFuzzer, ASan, UBSan) and runs it for a
# bounded time on a copy of the seed corpus. Usage: tools/fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
src="$root/tests/fuzz/vdf_fuzz.cpp"
if [ ! -f "$src" ]; then
    echo "no fuzz target yet"
    exit 0
fi
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DSORVELLA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target vdf_fuzz >/dev/null
work="$build/corpus"
rm -rf "$work"
mkdir -p "$work"
cp "$root"/tests/fuzz/corpus/* "$work"/ 2>/dev/null || true
"$build/vdf_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" 2>&1 | tail -n 15
echo "fuzz: ${seconds}s without a crash"
