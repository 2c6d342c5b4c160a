/*
 * Turns the account records and the tray state into the ordered list of tray menu items. Outside a
 * switch, it shows one of two things, followed by a separator: a note saying why there is no list,
 * or up to kTrayMenuAccounts account items with one item per account name. The open-window,
 * start-at-sign-in and exit items always close the menu. Each account item carries its 1-based
 * record position, and its text comes from TrayAccountText, which doubles ampersands.
 */
#include "app/TrayMenu.h"

#include <algorithm>
#include <limits>

#include "app/AccountPickerView.h"

namespace {

// Every '&' is doubled so that a Windows menu shows it literally rather than as an accelerator
// mark: "A&B" becomes "A&&B".
std::string DoubleAmpersands(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // "&" is a single byte in code page 936 and never the second byte of a character (those
    // start at 0x40), so every one is the character itself.
    for (const char c : text) {
        result += c;
        if (c == '&') result += '&';
    }
    return result;
}

}  // namespace

// Reads a whole string of decimal digits. It gives 0 for empty text, for any non-digit and for a
// value past 64 bits, so "1700" gives 1700 and "17a" gives 0.
std::uint64_t TimestampSeconds(std::string_view timestamp) noexcept {
    if (timestamp.empty()) return 0;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : timestamp) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // value * 10 + digit fits only while value is at most (max - digit) / 10.
        if (value > (kMax - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::string TrayAccountText(std::string_view accountName, std::string_view personaName) {
    std::string text(accountName);
    if (!personaName.empty()) text.append("（").append(personaName).append("）");
    return DoubleAmpersands(text);
}

std::vector<TrayMenuItem> BuildTrayMenu(const AccountRecords& accounts, const TrayMenuState& state) {
    std::vector<TrayMenuItem> items;
    using Kind = TrayMenuItem::Kind;

    if (!state.switchUnderWay) {
        if (state.accounts == TrayAccounts::NoSteamDirectory) {
            items.push_back({Kind::Note, "Steam目录读取失败", false, true, 0});
        } else if (state.accounts == TrayAccounts::NotParsed) {
            items.push_back({Kind::Note, "数据解析失败", false, true, 0});
        } else {
            // The listed records, and the picker's preselection: the last one signed in "most
            // recently".
            std::vector<std::size_t> listed;
            std::size_t preselected = 0;
            bool signedInListed = false;
            // Positions run from 1, so a preselected of 0 means no record is marked most recent;
            // when several records are, the last one wins.
            for (std::size_t position = 1; position <= accounts.Count(); ++position) {
                const SteamAccount account = accounts.At(position);
                if (!IsListed(account)) continue;
                listed.push_back(position);
                if (account.MostRecent == "1") preselected = position;
                if (position == state.signedInPosition) signedInListed = true;
            }
            if (listed.empty()) {
                items.push_back({Kind::Note, "无任何账户", false, true, 0});
            } else {
                std::vector<std::size_t> order;
                order.reserve(listed.size());
                if (signedInListed) order.push_back(state.signedInPosition);
                if (preselected != 0) order.push_back(preselected);
                std::vector<std::size_t> rest = listed;
                // Newest timestamp first. The stable sort keeps record order among equal
                // timestamps, including every record whose timestamp reads as 0.
                std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
                    return TimestampSeconds(accounts.At(a).Timestamp) > TimestampSeconds(accounts.At(b).Timestamp);
                });
                order.insert(order.end(), rest.begin(), rest.end());

                // Each name once: a switch goes to a name, so two records of one name are one item.
                std::vector<std::string_view> shownNames;
                std::size_t left = 0;
                for (const std::size_t position : order) {
                    const SteamAccount account = accounts.At(position);
                    // The signed-in and preselected positions come up again in rest; this check by
                    // name drops the repeats.
                    if (std::find(shownNames.begin(), shownNames.end(), account.AccountName) != shownNames.end())
                        continue;
                    // The more-accounts item appears only when a new name turns up past the limit;
                    // extra records whose names are already shown add nothing.
                    if (shownNames.size() == kTrayMenuAccounts) {
                        ++left;
                        break;
                    }
                    shownNames.push_back(account.AccountName);
                    items.push_back({Kind::Account, TrayAccountText(account.AccountName, account.PersonaName),
                                     signedInListed && position == state.signedInPosition, false, position});
                }
                if (left != 0) items.push_back({Kind::MoreAccounts, "更多账户…", false, false, 0});
            }
        }
        items.push_back({Kind::Separator, {}, false, false, 0});
    }
    items.push_back({Kind::OpenWindow, "打开 Sorvella", false, false, 0});
    items.push_back({Kind::StartAtSignIn, "开机时启动", state.startsAtSignIn, state.switchUnderWay, 0});
    items.push_back({Kind::Separator, {}, false, false, 0});
    items.push_back({Kind::Exit, "退出", false, state.switchUnderWay, 0});
    return items;
}
