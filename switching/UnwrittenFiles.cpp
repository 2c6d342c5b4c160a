#include "switching/UnwrittenFiles.h"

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
    reason = UnwrittenReason::DoesNotRead;
    return true;
}

const char* ReasonText(UnwrittenReason reason) noexcept {
    switch (reason) {
        case UnwrittenReason::ReadOnly:
            return "只读";
        case UnwrittenReason::DoesNotRead:
            return "无法读取";
        case UnwrittenReason::Held:
            return "被占用";
        case UnwrittenReason::ChangedMeanwhile:
            return "写入时被更改";
        case UnwrittenReason::WriteFailed:
            return "写入失败";
        case UnwrittenReason::SeveralLinks:
            return "有多个硬链接";
        case UnwrittenReason::OutOfMemory:
            return "内存不足";
        case UnwrittenReason::NotPutBackCopyKept:
            return "恢复失败，原内容已保存为 ";
        case UnwrittenReason::NotPutBackCopyLost:
            return "恢复失败，未能保存原内容";
    }
    return "写入失败";
}

void UnwrittenReport::Add(const std::wstring& pathWide, UnwrittenReason reason,
                          const std::wstring& copyPathWide) {
    if (!Lists(pathWide)) files.push_back({pathWide, reason, copyPathWide});
}

bool UnwrittenReport::Lists(const std::wstring& pathWide) const {
    for (const UnwrittenFile& file : files)
        if (file.pathWide == pathWide) return true;
    return false;
}

std::wstring ShownPath(std::wstring_view pathWide) {
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view kLong = L"\\\\?\\";
    if (pathWide.substr(0, kUnc.size()) == kUnc) return L"\\\\" + std::wstring(pathWide.substr(kUnc.size()));
    if (pathWide.substr(0, kLong.size()) == kLong) return std::wstring(pathWide.substr(kLong.size()));
    return std::wstring(pathWide);
}

std::string UnwrittenReasonOf(const UnwrittenFile& file,
                              const std::function<std::string(const std::wstring&)>& toMessage) {
    std::string reason = ReasonText(file.reason);
    if (file.reason == UnwrittenReason::NotPutBackCopyKept) reason += toMessage(ShownPath(file.copyPathWide));
    return reason;
}

std::string UnwrittenFilesLines(const UnwrittenReport& report, const std::wstring& leaveOutWide,
                                const std::function<std::string(const std::wstring&)>& toMessage) {
    std::string text;
    const auto line = [&text](const std::string& fact) {
        if (!text.empty()) text += '\n';
        text += fact;
    };
    if (report.otherSession) line("Steam 正在另一个 Windows 会话中运行");
    for (const UnwrittenFile& file : report.files) {
        // Another box named that file; a kept copy's path is told all the same.
        const bool putBack = file.reason == UnwrittenReason::NotPutBackCopyKept ||
                             file.reason == UnwrittenReason::NotPutBackCopyLost;
        if (!putBack && !leaveOutWide.empty() && file.pathWide == leaveOutWide) continue;
        line(toMessage(ShownPath(file.pathWide)) + "：" + UnwrittenReasonOf(file, toMessage));
    }
    return text;
}

std::string UnwrittenFilesText(const UnwrittenReport& report, const std::wstring& leaveOutWide,
                               const std::function<std::string(const std::wstring&)>& toMessage) {
    std::string text = UnwrittenFilesLines(report, leaveOutWide, toMessage);
    if (text.empty()) return text;
    text += "\nSteam 启动时可能会要求选择账户。";
    return text;
}
