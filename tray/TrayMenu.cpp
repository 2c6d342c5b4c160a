#include "tray/TrayMenu.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/AccountPickerView.h"
#include "base/UiText.h"

namespace {

std::string DoubleAmpersands(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // In UTF-8 no byte of a longer character is below 0x80, so every "&" is the character itself.
    for (const char c : text) {
        result += c;
        if (c == '&') result += '&';
    }
    return result;
}

}  // namespace

std::uint64_t TimestampSeconds(std::string_view timestamp) noexcept {
    if (timestamp.empty()) return 0;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : timestamp) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMax - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::string TrayAccountText(std::string_view accountName, std::string_view personaName) {
    std::string text(accountName);
    // "bob (bob)" says nothing the name alone does not.
    if (!personaName.empty() && personaName != accountName)
        text = base::SayWith(base::UiText::kNameWithDetail, text, personaName);
    return DoubleAmpersands(text);
}

namespace {

// The listed records in the menu's order, each name once, at most kTrayMenuAccounts of them;
// more is set when a listed name is left out. A bounded selection rather than a sort: the menu
// shows ten of what may be 100,000 records.
std::vector<std::size_t> MenuOrder(const AccountRecords& accounts, std::size_t signedIn,
                                   const Settings* settings, bool& more, std::size_t limit = kTrayMenuAccounts) {
    // Each listed record's sort key: the signed-in one first, then the pinned ones by pin, then
    // the preselection (the last record marked "most recent", as the picker takes it), then by
    // Timestamp. A hidden account only while it is signed in.
    struct Candidate {
        std::size_t position;
        int rank;  // 0 signed in, 1 pinned, 2 preselected, 3 the rest
        std::uint64_t seconds;
        std::string_view name;
        std::uint64_t pin;
    };
    std::vector<Candidate> candidates;
    std::size_t preselected = 0;
    for (std::size_t position = 1; position <= accounts.Count(); ++position) {
        const SteamAccount account = accounts.At(position);
        if (!IsListed(account)) continue;
        if (account.MostRecent == "1") preselected = position;
        const AccountSettings* own =
            settings != nullptr && !settings->Empty() ? settings->Find(account.SteamId) : nullptr;
        if (own != nullptr && own->hidden && position != signedIn) continue;
        candidates.push_back({position, 3, TimestampSeconds(account.Timestamp), account.AccountName,
                              own != nullptr ? own->pin : 0});
    }
    for (Candidate& candidate : candidates) {
        if (candidate.position == signedIn)
            candidate.rank = 0;
        else if (candidate.pin != 0)
            candidate.rank = 1;
        else if (candidate.position == preselected)
            candidate.rank = 2;
    }
    const auto before = [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.rank == 1 && a.pin != b.pin) return a.pin < b.pin;
        if (a.seconds != b.seconds) return a.seconds > b.seconds;
        return a.position < b.position;
    };
    std::vector<std::size_t> order;
    std::vector<std::string_view> names;
    more = false;
    for (;;) {
        // The first record, in the menu's order, of a name not shown yet.
        const Candidate* best = nullptr;
        for (const Candidate& candidate : candidates) {
            if (std::find(names.begin(), names.end(), candidate.name) != names.end()) continue;
            if (best == nullptr || before(candidate, *best)) best = &candidate;
        }
        if (best == nullptr) return order;
        if (order.size() == limit) {
            more = true;
            return order;
        }
        order.push_back(best->position);
        names.push_back(best->name);
    }
}

const AccountSettings* OwnSettings(const AccountRecords& accounts, std::size_t position, const TrayMenuState& state) {
    return state.settings != nullptr && !state.settings->Empty() ? state.settings->Find(accounts.SteamIdAt(position))
                                                                 : nullptr;
}

// An account's item, as the tray names it: the note in the persona name's place, the hidden mark.
TrayMenuItem AccountItem(const AccountRecords& accounts, std::size_t position, const TrayMenuState& state) {
    const SteamAccount account = accounts.At(position);
    const AccountSettings* own = OwnSettings(accounts, position, state);
    const std::string note = own != nullptr && !own->noteUtf8.empty() && state.noteText
                                 ? state.noteText(own->noteUtf8)
                                 : std::string();
    std::string text = TrayAccountText(account.AccountName, note.empty() ? account.PersonaName : note);
    if (own != nullptr && own->hidden) text.append(" · ").append(base::Say(base::UiText::kHiddenMark));
    return {TrayMenuItem::Kind::Account, std::move(text), position == state.signedInPosition, false, position};
}

}  // namespace

std::vector<TrayGame> BuildTrayGames(const AccountRecords& accounts, const TrayMenuState& state,
                                     const std::vector<InstalledGame>& games,
                                     const std::vector<AccountPlayTimes>& played) {
    std::vector<TrayGame> menu;
    if (state.switchUnderWay || state.accounts != TrayAccounts::Read) return menu;
    // Only the accounts the tray may show count, and the play times of a name count once (its
    // first record in the tray's order).
    std::vector<AccountPlayTimes> shown;
    for (const AccountPlayTimes& times : played) {
        const SteamAccount account = accounts.At(times.position);
        const AccountSettings* own = OwnSettings(accounts, times.position, state);
        if (!IsListed(account) || (own != nullptr && own->hidden && times.position != state.signedInPosition))
            continue;
        shown.push_back(times);
    }
    for (const GamePlayers& entry : OrderGamesByPlay(games, shown, kGameMenuLimit)) {
        TrayGame game;
        game.appId = games[entry.game].appId;
        std::string name = DoubleAmpersands(games[entry.game].nameUtf8);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        game.text = std::move(name);
        std::vector<std::string_view> names;  // the accounts listed, at most kTrayMenuAccounts
        for (const auto& player : entry.players) {
            if (names.size() == kTrayMenuAccounts) break;
            const std::string_view name = accounts.At(player.first).AccountName;
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            game.accounts.push_back(AccountItem(accounts, player.first, state));
        }
        const std::size_t playedCount = game.accounts.size();
        bool more = false;
        for (const std::size_t position :
             MenuOrder(accounts, state.signedInPosition, state.settings, more, kTrayMenuAccounts + playedCount)) {
            if (names.size() == kTrayMenuAccounts) break;
            const std::string_view name = accounts.At(position).AccountName;
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            if (playedCount != 0 && game.accounts.size() == playedCount)
                game.accounts.push_back({TrayMenuItem::Kind::Separator, {}, false, false, 0});
            game.accounts.push_back(AccountItem(accounts, position, state));
        }
        menu.push_back(std::move(game));
    }
    return menu;
}

std::vector<TrayMenuItem> BuildTrayMenu(const AccountRecords& accounts, const TrayMenuState& state) {
    std::vector<TrayMenuItem> items;
    using Kind = TrayMenuItem::Kind;
    const auto add = [&items](Kind kind, std::string text, bool checked = false, bool greyed = false,
                              std::size_t position = 0) {
        items.push_back({kind, std::move(text), checked, greyed, position});
    };

    if (!state.switchUnderWay) {
        bool more = false;
        const std::vector<std::size_t> order =
            state.accounts == TrayAccounts::Read
                ? MenuOrder(accounts, state.signedInPosition, state.settings, more)
                : std::vector<std::size_t>();
        if (state.accounts == TrayAccounts::NoSteamDirectory) {
            add(Kind::Note, base::Say(base::UiText::kSteamFolderUnread), false, true);
        } else if (state.accounts == TrayAccounts::NotParsed) {
            add(Kind::Note, base::Say(base::UiText::kAccountListUnread), false, true);
        } else if (order.empty()) {
            add(Kind::Note, base::Say(base::UiText::kNoAccounts), false, true);
        }
        for (const std::size_t position : order) items.push_back(AccountItem(accounts, position, state));
        if (more) add(Kind::MoreAccounts, base::Say(base::UiText::kMoreAccounts));
        add(Kind::Separator, {});
    }
    add(Kind::OpenWindow, base::Say(base::UiText::kOpenSorvella));
    add(Kind::PlayByGame, base::Say(base::UiText::kPlayByGame), false,
        state.switchUnderWay || state.accounts == TrayAccounts::NoSteamDirectory);
    add(Kind::StartAtSignIn, base::Say(base::UiText::kStartAtSignIn), state.startsAtSignIn,
        state.switchUnderWay);
    add(Kind::Separator, {});
    add(Kind::Exit, base::Say(base::UiText::kExit), false, state.switchUnderWay);
    return items;
}
