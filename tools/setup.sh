#!/usr/bin/env bash
# Installs what building and testing Sorvella needs on a Debian 12 machine, when it is missing.
# Sourced by build.sh, run.sh, test.sh and bench.sh. Needs root for apt-get.
set -u

sorvella_setup() {
    local packages=(cmake make g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix
        binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 wine wine64 xvfb xdotool imagemagick
        fonts-wqy-microhei xcompmgr trayer x11-utils locales googletest rapidjson-dev clang libclang-rt-14-dev lld-14 llvm-14 python3)
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "setup: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >/dev/null
        # wine32 is never wanted: these kernels cannot run 32-bit code.
        apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null || {
            echo "setup: apt-get install failed" >&2
            return 1
        }
    fi
    # Code page 936 under Wine needs the zh_CN.UTF-8 locale.
    if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
        sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen
        locale-gen >/dev/null
    fi
}

sorvella_setup
