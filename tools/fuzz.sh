#!/usr/bin/env bash
# Builds a fuzz target natively (clang, libFuzzer, ASan, UBSan) and runs it for a bounded time on
# a copy of its seed corpus.
# Usage: tools/fuzz.sh [--out DIR] [seconds] [target]
#   target: vdf_fuzz (the account file's path, the default), json_diff_fuzz (the JSON reader
#   against RapidJSON), vdf_patch_fuzz (the patches of Steam's files) or settings_fuzz (changes
#   of Sorvella.ini); each has its seeds in tests/fuzz/<target without _fuzz>_corpus, the
#   file reader's in tests/fuzz/corpus; tests/fuzz/<target without _fuzz>.dict, when there is
#   one, lists tokens for the fuzzer to try.
#   --out DIR: a long run to keep. The target is copied into DIR and run from there, so later
#   builds leave it alone; the corpus it grows stays in DIR/corpus, crash and timeout inputs go
#   to DIR/artifacts, its output to DIR/fuzz.log. Run it niced in the background, e.g.
#     nohup nice -n 19 tools/fuzz.sh --out /work/fuzzlong 3900 json_diff_fuzz >/dev/null 2>&1 &
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=""
if [ "${1:-}" = "--out" ]; then
    out=$2
    shift 2
fi
seconds=${1:-60}
target=${2:-vdf_fuzz}
src="$root/tests/fuzz/$target.cpp"
if [ ! -f "$src" ]; then
    echo "no fuzz target $target"
    exit 0
fi
seeds="$root/tests/fuzz/${target%_fuzz}_corpus"
[ "$target" = vdf_fuzz ] && seeds="$root/tests/fuzz/corpus"

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DSORVELLA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$target" >/dev/null
options=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
dict="$root/tests/fuzz/${target%_fuzz}.dict"
[ -f "$dict" ] && options+=(-dict="$dict")

if [ -n "$out" ]; then
    mkdir -p "$out/corpus" "$out/artifacts"
    cp "$build/$target" "$out/$target"
    cp -n "$seeds"/* "$out/corpus"/ 2>/dev/null || true
    echo "fuzz: $target for ${seconds}s from $out/$target, log $out/fuzz.log, pid $$"
    status=0
    "$out/$target" "${options[@]}" -artifact_prefix="$out/artifacts/" "$out/corpus" >"$out/fuzz.log" 2>&1 ||
        status=$?
    echo "fuzz: ended with status $status" >>"$out/fuzz.log"
    exit "$status"
fi

work="$build/$target-corpus"
rm -rf "$work"
mkdir -p "$work"
cp "$seeds"/* "$work"/ 2>/dev/null || true
"$build/$target" "${options[@]}" -artifact_prefix="$build/" "$work" 2>&1 | tail -n 15
echo "fuzz: $target ${seconds}s without a crash"
