#!/usr/bin/env bash
# The product as shipped: the 32-bit build imports only DLLs that Windows always takes from its
# own folder (its known DLLs: a copy planted beside the program is never loaded before the
# program's first line) and stays within its size goal; the test build imports the same. Every
# other library (GDI+ among them) is loaded at run time from the system folder.
set -u
export LC_ALL=C
fail() { echo "FAIL [product]: $*" >&2; exit 1; }
allowed='^(kernel32|user32|gdi32|advapi32|ole32|msvcrt|shell32|oleaut32|comdlg32)\.dll$'

check_imports() {  # objdump exe
    local dlls
    dlls=$("$1" -p "$2" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
    [ -n "$dlls" ] || fail "no import table read from $2"
    echo "$2 imports: $(echo $dlls)"
    local dll
    for dll in $dlls; do
        [[ $dll =~ $allowed ]] || fail "$2 imports $dll, which is not a Windows system DLL"
    done
}

check_imports x86_64-w64-mingw32-objdump "$SORVELLA_EXE"
product="${SORVELLA_PRODUCT:-$SORVELLA_SOURCE/build/win32/Sorvella.exe}"
if [ -f "$product" ]; then
    check_imports i686-w64-mingw32-objdump "$product"
    i686-w64-mingw32-objdump -f "$product" | grep -q 'file format pei-i386' || fail "$product is not a 32-bit PE"
    size=$(stat -c %s "$product")
    # The 200 KB goal is a figure that tools/bench.sh prints; the test keeps the hard 300 KB limit.
    echo "32-bit product: $size bytes (limit: at most 307200)"
    [ "$size" -le 307200 ] || fail "the 32-bit product is $size bytes, over the 300 KB limit"
else
    echo "no 32-bit product at $product; build it with tools/build.sh" >&2
    exit 1
fi

# The manifest both builds carry (plain UTF-8 in the resources): the user's own rights with no
# virtualization (asInvoker), and every system it was written for, so that no write goes to the
# VirtualStore and no compatibility mode of an older Windows applies.
check_manifest() {  # exe
    local want
    for want in '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
        '<compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">' \
        '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>' \
        '<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>' \
        '<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>' \
        '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
        grep -qaF -- "$want" "$1" || fail "$1: the manifest lacks $want"
    done
    echo "$1: manifest asInvoker, Windows 7 to 11"
}
check_manifest "$SORVELLA_EXE"
check_manifest "$product"
