#pragma once
// What a switch could not write in Steam's files, gathered while it runs and told once, in the
// box "部分 Steam 文件未写入" after the client has started. Plain C++.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/SteamFilePolicy.h"

// Every way one of Steam's files stays unwritten: the file layer's failures, then the put-back's.
enum class UnwrittenReason {
    ReadOnly,
    DoesNotRead,
    Held,
    ChangedMeanwhile,
    WriteFailed,
    SeveralLinks,
    OutOfMemory,
    NotPutBackCopyKept,     // the put-back failed; the bytes kept before the forced end are in a copy
    NotPutBackCopyLost,     // ... and no copy could be saved either
    NotPutBack,             // not tried (a client of another session may be saving the file)
    PutBackSteamsCopyKept,  // put back; what the client had written is in a copy (copyPathWide)
    AccountNotFound,        // a forget: no record names the account
};

// The reason a file layer's outcome gives; false for an outcome that needs no telling (written,
// unchanged, or a file that is not there).
[[nodiscard]] bool ReasonOfOutcome(SteamFileOutcome outcome, UnwrittenReason& reason) noexcept;
// The same for a read.
[[nodiscard]] bool ReasonOfRead(SteamFileRead read, UnwrittenReason& reason) noexcept;

// The reason's text in the box (UTF-8); the copy's path follows NotPutBackCopyKept's
// and PutBackSteamsCopyKept's.
[[nodiscard]] const char* ReasonText(UnwrittenReason reason) noexcept;

// One reason a file is listed for, with its copy.
struct UnwrittenCause {
    UnwrittenReason reason = UnwrittenReason::WriteFailed;
    // Where the bytes kept before the forced end are (PutBackSteamsCopyKept: what the client
    // wrote); empty when no copy was made.
    std::wstring copyPathWide;
    bool copyLost = false;  // a copy was wanted and could not be saved
};

struct UnwrittenFile {
    std::wstring pathWide;  // as opened under SteamPath
    // The first reason, as the fields of UnwrittenCause.
    UnwrittenReason reason = UnwrittenReason::WriteFailed;
    std::wstring copyPathWide;
    bool copyLost = false;
    // The reasons that arose after it, in order.
    std::vector<UnwrittenCause> later{};
};

// What the box tells: a client of another (or an unknown) Windows session, and the files.
struct UnwrittenReport {
    bool otherSession = false;
    std::vector<UnwrittenFile> files;

    // Adds a file's reason; a file already listed keeps its reasons and gains this one after them
    // (the same reason with the same copy is not told twice).
    void Add(const std::wstring& pathWide, UnwrittenReason reason, const std::wstring& copyPathWide = {},
             bool copyLost = false);
    [[nodiscard]] bool Lists(const std::wstring& pathWide) const;
    // Whether the file is listed as left unwritten: not to be patched now. A file put back with
    // the client's bytes in a copy (and for no other reason) is whole again, and is patched.
    [[nodiscard]] bool LeavesUnwritten(const std::wstring& pathWide) const;
};

// A path as the user reads it: a "\\?\" prefix dropped, "\\?\UNC\" turned into "\\", and
// forward slashes (SteamPath holds them) as the backslashes Windows writes.
[[nodiscard]] std::wstring ShownPath(std::wstring_view pathWide);

// The box's text, one line per fact; leaveOutWide (a file another box named already) is not
// listed unless the line is about its kept bytes. Empty when there is nothing to tell. toMessage turns a path
// into message text.
[[nodiscard]] std::string UnwrittenFilesText(
    const UnwrittenReport& report, const std::wstring& leaveOutWide,
    const std::function<std::string(const std::wstring&)>& toMessage);

// The box's lines without its last one, for a box that ends otherwise; empty when there is
// nothing to tell.
[[nodiscard]] std::string UnwrittenFilesLines(
    const UnwrittenReport& report, const std::wstring& leaveOutWide,
    const std::function<std::string(const std::wstring&)>& toMessage);

// One file's reasons as its line tells them, joined by "；" in the order they arose; a reason
// with a copy names it ("，原内容已保存为 PATH"), one whose copy was lost says so.
[[nodiscard]] std::string UnwrittenReasonOf(const UnwrittenFile& file,
                                            const std::function<std::string(const std::wstring&)>& toMessage);
