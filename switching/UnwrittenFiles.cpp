/*
 * Turns the file layer's read and write outcomes into reasons, gathers them per file in an
 * UnwrittenReport, and renders the report as the box's UTF-8 text. Add merges later reports for
 * the same path into that file's later list and skips exact repeats, so each path gets one line.
 * Lists and LeavesUnwritten let the switch ask about a file before patching it. Rendering runs
 * from UnwrittenFilesText through UnwrittenFilesLines and UnwrittenReasonOf to CauseText. Paths
 * are made readable by ShownPath and converted by the caller's toMessage.
 */
#include "switching/UnwrittenFiles.h"
#include "base/UiText.h"

// For outcomes that need no telling, this returns false and leaves reason untouched.
bool ReasonOfOutcome(SteamFileOutcome outcome, UnwrittenReason& reason) noexcept {
    switch (outcome) {
        case SteamFileOutcome::Written:
        case SteamFileOutcome::Unchanged:
        case SteamFileOutcome::Missing:
            return false;
        case SteamFileOutcome::DoesNotRead:
            reason = UnwrittenReason::DoesNotRead;
            return true;
        case SteamFileOutcome::Held:
            reason = UnwrittenReason::Held;
            return true;
        case SteamFileOutcome::ReadOnly:
            reason = UnwrittenReason::ReadOnly;
            return true;
        case SteamFileOutcome::ChangedMeanwhile:
            reason = UnwrittenReason::ChangedMeanwhile;
            return true;
        case SteamFileOutcome::WriteFailed:
            reason = UnwrittenReason::WriteFailed;
            return true;
        case SteamFileOutcome::SeveralLinks:
            reason = UnwrittenReason::SeveralLinks;
            return true;
        case SteamFileOutcome::OutOfMemory:
            reason = UnwrittenReason::OutOfMemory;
            return true;
    }
    // A value outside the listed enumerators is reported as WriteFailed rather than dropped.
    reason = UnwrittenReason::WriteFailed;
    return true;
}

bool ReasonOfRead(SteamFileRead read, UnwrittenReason& reason) noexcept {
    switch (read) {
        case SteamFileRead::Read:
        case SteamFileRead::Missing:
            return false;
        case SteamFileRead::DoesNotRead:
            reason = UnwrittenReason::DoesNotRead;
            return true;
        case SteamFileRead::Held:
            reason = UnwrittenReason::Held;
            return true;
        case SteamFileRead::OutOfMemory:
            reason = UnwrittenReason::OutOfMemory;
            return true;
    }
    // A value outside the listed enumerators is reported as DoesNotRead.
    reason = UnwrittenReason::DoesNotRead;
    return true;
}

const char* ReasonText(UnwrittenReason reason) noexcept {
    switch (reason) {
        case UnwrittenReason::ReadOnly:
            return base::Say(base::UiText::kReasonReadOnly);
        case UnwrittenReason::DoesNotRead:
            return base::Say(base::UiText::kReasonDoesNotRead);
        case UnwrittenReason::Held:
            return base::Say(base::UiText::kReasonHeld);
        case UnwrittenReason::ChangedMeanwhile:
            return base::Say(base::UiText::kReasonChangedMeanwhile);
        case UnwrittenReason::WriteFailed:
            return base::Say(base::UiText::kReasonWriteFailed);
        case UnwrittenReason::SeveralLinks:
            return base::Say(base::UiText::kReasonSeveralLinks);
        case UnwrittenReason::OutOfMemory:
            return base::Say(base::UiText::kReasonOutOfMemory);
        case UnwrittenReason::NotPutBackCopyKept:
            return base::Say(base::UiText::kReasonNotPutBackCopyKept);
        case UnwrittenReason::NotPutBackCopyLost:
            return base::Say(base::UiText::kReasonNotPutBackCopyLost);
        case UnwrittenReason::NotPutBack:
            return base::Say(base::UiText::kReasonNotPutBack);
        case UnwrittenReason::PutBackSteamsCopyKept:
            return base::Say(base::UiText::kReasonPutBackSteamsCopyKept);
        case UnwrittenReason::AccountNotFound:
            return base::Say(base::UiText::kReasonAccountNotFound);
    }
    // Any value outside the listed enumerators gets the write-failure text.
    return base::Say(base::UiText::kReasonWriteFailed);
}

void UnwrittenReport::Add(const std::wstring& pathWide, UnwrittenReason reason,
                          const std::wstring& copyPathWide, bool copyLost) {
    for (UnwrittenFile& file : files) {
        if (file.pathWide != pathWide) continue;
        // A cause equal in all three fields to the first one, or to any later one, is dropped. A
        // cause that differs only in copyLost is added.
        if (file.reason == reason && file.copyPathWide == copyPathWide && file.copyLost == copyLost) return;
        for (const UnwrittenCause& cause : file.later)
            if (cause.reason == reason && cause.copyPathWide == copyPathWide && cause.copyLost == copyLost) return;
        file.later.push_back({reason, copyPathWide, copyLost});
        return;
    }
    // A new path's first reason fills the file's own fields, and later starts empty.
    files.push_back({pathWide, reason, copyPathWide, copyLost, {}});
}

bool UnwrittenReport::Lists(const std::wstring& pathWide) const {
    for (const UnwrittenFile& file : files)
        if (file.pathWide == pathWide) return true;
    return false;
}

// For example, a file with PutBackSteamsCopyKept followed by Held returns true because of Held.
// One with only PutBackSteamsCopyKept causes, even with different copies, returns false, and so
// does an unlisted path.
bool UnwrittenReport::LeavesUnwritten(const std::wstring& pathWide) const {
    for (const UnwrittenFile& file : files) {
        if (file.pathWide != pathWide) continue;
        if (file.reason != UnwrittenReason::PutBackSteamsCopyKept) return true;
        for (const UnwrittenCause& cause : file.later)
            if (cause.reason != UnwrittenReason::PutBackSteamsCopyKept) return true;
    }
    return false;
}

std::wstring ShownPath(std::wstring_view pathWide) {
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLong = L"\\\\?\\";
    std::wstring shown;
    // The UNC prefix is tested first because it starts with the long prefix. For example,
    // \\?\UNC\host\share\x becomes \\host\share\x, and \\?\C:/Steam/config becomes
    // C:\Steam\config.
    if (pathWide.substr(0, kUnc.size()) == kUnc)
        shown = L"\\\\" + std::wstring(pathWide.substr(kUnc.size()));
    else if (pathWide.substr(0, kLong.size()) == kLong)
        shown = pathWide.substr(kLong.size());
    else
        shown = pathWide;
    // Slashes are turned into backslashes only after the prefix check, so a prefix written with
    // forward slashes is left in place.
    for (wchar_t& c : shown)
        if (c == L'/') c = L'\\';
    return shown;
}

namespace {

std::string CauseText(const UnwrittenCause& cause,
                      const std::function<std::string(const std::wstring&)>& toMessage) {
    std::string reason = ReasonText(cause.reason);
    // For the two copy-kept reasons, the copy's path follows the reason text directly.
    // NotPutBackCopyLost's text already tells of the loss, so copyLost adds nothing to it.
    switch (cause.reason) {
        case UnwrittenReason::NotPutBackCopyKept:
        case UnwrittenReason::PutBackSteamsCopyKept:
            reason += toMessage(ShownPath(cause.copyPathWide));
            return reason;
        case UnwrittenReason::NotPutBackCopyLost:
            return reason;
        default:
            break;
    }
    // For other reasons, a copy's path takes precedence: copyLost is told only when no path is
    // set.
    if (!cause.copyPathWide.empty())
        reason.append(base::Say(base::UiText::kCopyKept)).append(toMessage(ShownPath(cause.copyPathWide)));
    else if (cause.copyLost)
        reason += base::Say(base::UiText::kCopyLost);
    return reason;
}

// Whether the cause tells where kept bytes are, or that they are not anywhere.
bool AboutCopy(const UnwrittenCause& cause) noexcept {
    // NotPutBack counts as being about the bytes even when no copy field is set.
    return !cause.copyPathWide.empty() || cause.copyLost || cause.reason == UnwrittenReason::NotPutBackCopyKept ||
           cause.reason == UnwrittenReason::NotPutBackCopyLost || cause.reason == UnwrittenReason::NotPutBack;
}

// The first cause is rebuilt from the file's own fields so that it is rendered the same way as the
// later ones.
UnwrittenCause FirstCause(const UnwrittenFile& file) { return {file.reason, file.copyPathWide, file.copyLost}; }

}  // namespace

std::string UnwrittenReasonOf(const UnwrittenFile& file,
                              const std::function<std::string(const std::wstring&)>& toMessage) {
    // The first reason comes first and the later ones follow in the order they arose, each joined
    // with kReasonsJoined.
    std::string reasons = CauseText(FirstCause(file), toMessage);
    for (const UnwrittenCause& cause : file.later)
        reasons.append(base::Say(base::UiText::kReasonsJoined)).append(CauseText(cause, toMessage));
    return reasons;
}

std::string UnwrittenFilesLines(const UnwrittenReport& report, const std::wstring& leaveOutWide,
                                const std::function<std::string(const std::wstring&)>& toMessage) {
    std::string text;
    // A newline goes only between facts, so the text never starts or ends with one.
    const auto line = [&text](const std::string& fact) {
        if (!text.empty()) text += '\n';
        text += fact;
    };
    // The other-session line, when set, is always the first line.
    if (report.otherSession) line(base::Say(base::UiText::kOtherSession));
    for (const UnwrittenFile& file : report.files) {
        // Another box named that file; a copy's path, or its loss, is told all the same.
        bool aboutCopy = AboutCopy(FirstCause(file));
        for (const UnwrittenCause& cause : file.later) aboutCopy = aboutCopy || AboutCopy(cause);
        // A file is skipped only when none of its causes is about a copy and its path equals
        // leaveOutWide exactly. An empty leaveOutWide skips nothing.
        if (!aboutCopy && !leaveOutWide.empty() && file.pathWide == leaveOutWide) continue;
        line(base::SayWith(base::UiText::kWithReason, toMessage(ShownPath(file.pathWide)),
                           UnwrittenReasonOf(file, toMessage)));
    }
    return text;
}

std::string UnwrittenFilesText(const UnwrittenReport& report, const std::wstring& leaveOutWide,
                               const std::function<std::string(const std::wstring&)>& toMessage) {
    std::string text = UnwrittenFilesLines(report, leaveOutWide, toMessage);
    // Empty text gets no closing line, so a caller can test for empty to decide whether to show
    // the box at all.
    if (text.empty()) return text;
    // The closing text is appended directly, with no line break added here.
    text += base::Say(base::UiText::kMayAskForAccount);
    return text;
}
