#pragma once
// How a run of the program went, as its exit code tells scripts: every switch, forget and
// start-up failure returns one of these, and ExitCodeOf is the one place they become a code.
// Plain C++.

enum class Outcome {
    // 0: done, and no box after it.
    Done,
    // The new-account box gave no name: nothing was tried, the code stays as it was.
    NothingEntered,
    // 1: nothing switched or removed, and a box said why.
    Cancelled,            // "取消" in the box that asks before a forced end
    SteamStillRunning,    // "Steam仍在运行" (also another switch's lock, no program to ask)
    NoAccountSelected,    // "无任何账户"
    RegistryWriteFailed,  // the switch's "写入失败"
    StateNotWritable,     // "无法设置登录状态" before anything was stopped
    InvalidState,         // "无效的状态"
    InvalidGame,          // "无效的游戏": -play= without a game number in range
    SteamFolderUnread,    // "Steam目录读取失败"
    AccountFileUnread,    // "失败": loginusers.vdf does not read
    NotRemoved,           // "无法移除账户"
    InputBoxMissing,      // "无法新建"
    ResidentNotFound,     // a second -tray found no resident to show (no box)
    // 2: done in part, after a stop or a registry write.
    PartlyWritten,  // "部分 Steam 文件未写入", "无法设置登录状态" after the stop, forget's "写入失败"
    StartFailed,  // "运行失败"
    // A -user= switch done without the account's defaults: "无法读取设置" said Sorvella.ini
    // does not read.
    DoneWithoutSettings,
    // 3.
    OutOfMemory,  // "内存不足"
};

// The process's exit code for an outcome: 0, 1, 2 or 3 (the README's table).
[[nodiscard]] unsigned ExitCodeOf(Outcome outcome) noexcept;
