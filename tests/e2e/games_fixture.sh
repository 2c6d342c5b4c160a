# Shared by the tests of the game menus, -list=games and -play=: a Steam folder with two
# libraries and each account's play times. Source it after lib.sh.

manifest() { # FOLDER APPID NAME [STATEFLAGS]
    mkdir -p "$1"
    printf '"AppState"\n{\n\t"appid"\t\t"%s"\n\t"Universe"\t\t"1"\n\t"name"\t\t"%s"\n\t"StateFlags"\t\t"%s"\n\t"installdir"\t\t"x"\n}\n' \
        "$2" "$3" "${4:-4}" >"$1/appmanifest_$2.acf"
}

played() { # ACCOUNT_ID "APPID SECONDS"...: the account's localconfig.vdf with these play times
    local file="$STEAM_DIR_UNIX/userdata/$1/config/localconfig.vdf" entry
    shift
    mkdir -p "$(dirname "$file")"
    {
        printf '"UserLocalConfigStore"\n{\n\t"Software"\n\t{\n\t\t"Valve"\n\t\t{\n\t\t\t"Steam"\n\t\t\t{\n\t\t\t\t"apps"\n\t\t\t\t{\n'
        for entry in "$@"; do
            set -- $entry
            printf '\t\t\t\t\t"%s"\n\t\t\t\t\t{\n\t\t\t\t\t\t"LastPlayed"\t\t"%s"\n\t\t\t\t\t}\n' "$1" "$2"
        done
        printf '\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n'
    } >"$file"
}

# games_create: C:\Steam and "C:\Games Lib" as libraries: Team Fortress 2 (440), Aardvark (1) and
# the redistributables (never a game) in the first; Dota 2™ (570) and a Counter-Strike 2 (730)
# not fully installed in the second.
games_create() {
    local apps="$STEAM_DIR_UNIX/steamapps" lib="$WINEPREFIX/drive_c/Games Lib/steamapps"
    rm -rf "$WINEPREFIX/drive_c/Games Lib"
    mkdir -p "$apps"
    printf '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"C:\\\\Steam"\n\t}\n\t"1"\n\t{\n\t\t"path"\t\t"c:/games lib/"\n\t}\n}\n' \
        >"$apps/libraryfolders.vdf"
    manifest "$apps" 440 "Team Fortress 2"
    manifest "$apps" 228980 "Steamworks Common Redistributables"
    manifest "$apps" 1 "Aardvark"
    manifest "$lib" 570 "Dota 2™"
    manifest "$lib" 730 "Counter-Strike 2" 1026
}
