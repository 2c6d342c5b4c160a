#!/usr/bin/env bash
# Builds the 32-bit product (build/win32/Sorvella.exe: clang and lld with link-time
# optimisation) and the 64-bit test build with its tests (build/win64, GCC). win32-gcc builds the
# product with MinGW-w64's GCC instead (build/win32-gcc), as a MinGW build on Windows does.
# Usage: tools/build.sh [win32|win64|win32-gcc]...
# SORVELLA_TARGETS="Sorvella standin_steam" builds only those targets.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(win32 win64)
jobs=$(nproc)
for t in "${targets[@]}"; do
    # A tree configured with other compilers than its toolchain file names now (the product's
    # moved to the win32 thread model) is configured afresh: CMake keeps the first compiler.
    case $t in
        win32) toolchain="$root/cmake/toolchain-clang-i686.cmake" ;;
        win32-gcc) toolchain="$root/cmake/toolchain-mingw-i686.cmake" ;;
        win64) toolchain="$root/cmake/toolchain-mingw-x86_64.cmake" ;;
        *) toolchain="" ;;
    esac
    compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' "$toolchain" 2>/dev/null)
    if [ -n "$compiler" ] && [ -f "$root/build/$t/CMakeCache.txt" ] &&
        ! grep -qs "/$compiler\"" "$root/build/$t"/CMakeFiles/*/CMakeCXXCompiler.cmake; then
        rm -rf "$root/build/$t/CMakeCache.txt" "$root/build/$t/CMakeFiles"
    fi
    case $t in
        win32) cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
                   -DSORVELLA_TESTS=OFF -DSORVELLA_LTO=ON >/dev/null ;;
        win32-gcc) cmake -S "$root" -B "$root/build/win32-gcc" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
                   -DSORVELLA_TESTS=OFF >/dev/null ;;
        win64) cmake -S "$root" -B "$root/build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
                   -DSORVELLA_TESTS=ON >/dev/null ;;
        *) echo "unknown build $t" >&2; exit 2 ;;
    esac
    log="$root/build/$t/build.log"
    target_args=()
    for target in ${SORVELLA_TARGETS:-}; do target_args+=(--target "$target"); done
    if ! cmake --build "$root/build/$t" -j"$jobs" "${target_args[@]}" >"$log" 2>&1; then
        grep -vE '^\[ *[0-9]+%\]' "$log" >&2
        echo "build $t failed" >&2
        exit 1
    fi
    grep -E 'warning:' "$log" | sort -u | head -n 20 || true
done
