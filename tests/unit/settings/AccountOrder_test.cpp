// The list's order and visibility as a table: Steam's records and Sorvella's settings in, the
// shown accounts and the preselection out.
#include "settings/AccountOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One Steam record per row; as the cases below use them, mostRecent "1" marks Steam's preselection
// and remember "0" marks a record the list leaves out.
struct Record {
    const char* name;
    const char* key;
    const char* mostRecent = "0";
    const char* remember = "1";
};

// The tables name accounts 1, 2, 3...; the file's sections are SteamID64s, so each short key
// stands for one: "3" is 76561198000000003.
std::string Id(const std::string& shortKey) {
    // Pads the short key with the leading digits of the 17-digit base, for example "12" becomes
    // 765611980000000 followed by 12, so keys of up to 17 digits map one to one.
    return std::string("76561198000000000").substr(0, 17 - shortKey.size()) + shortKey;
}

// Appends the records in the table's order, so file order in the cases is row order; every field
// but name, remember, mostRecent and key is the same for each record.
AccountRecords Records(const std::vector<Record>& records) {
    AccountRecords list;
    for (const Record& r : records)
        list.Append(SteamAccount{r.name, "", r.remember, r.mostRecent, "100", Id(r.key)});
    return list;
}

// The settings text with each "[N]" written as its SteamID64.
Settings Parse(const std::string& shortText) {
    std::string text;
    for (std::size_t at = 0; at < shortText.size(); ++at) {
        // Only a '[' with a later ']' is rewritten; a '[' with none after it is copied unchanged.
        const std::size_t close = shortText[at] == '[' ? shortText.find(']', at) : std::string::npos;
        if (close == std::string::npos) {
            text += shortText[at];
            continue;
        }
        text += "[" + Id(shortText.substr(at + 1, close - at - 1)) + "]";
        // Jumping to the ']' lets the loop's ++at resume just after it.
        at = close;
    }
    Settings settings;
    std::size_t line = 0;
    // Every case's text must parse without a problem, the unreadable "pin=x" included, so that
    // case tests the order and not the parser.
    EXPECT_EQ(ParseSettings(text, settings, line), SettingsProblem::None);
    return settings;
}

// The shown names, "*" after the preselected one.
std::string Shown(const AccountRecords& records, const AccountOrder& order) {
    std::string shown;
    // Items count from 1 to Count(), and each one is mapped back to its record position.
    for (int item = 1; item <= order.Count(); ++item) {
        if (!shown.empty()) shown += ' ';
        shown += std::string(records.At(order.PositionOf(item)).AccountName);
        if (item == order.Preselected()) shown += '*';
        // Checks that ItemOf undoes PositionOf for every shown item.
        EXPECT_EQ(order.ItemOf(order.PositionOf(item)), item);
    }
    return shown;
}

TEST(AccountOrder, PinnedFirstHiddenLeftOutPreselectionMovesOn) {
    const AccountRecords records = Records({
        {"a", "1"},
        {"b", "2", "1"},          // Steam's preselection
        {"gone", "9", "0", "0"},  // not listed
        {"c", "3"},
        {"d", "4"},
    });
    // For example, "[4] pin=1, [1] pin=7" puts d (pin 1) before a (pin 7), then the unpinned b and
    // c follow in file order, giving "d a b* c".
    const struct {
        const char* name;
        const char* settings;
        bool showHidden;
        const char* shown;
    } cases[] = {
        {"no settings", "", false, "a b* c d"},
        {"pinned by pin, then the rest in file order", "[4]\npin=1\n[1]\npin=7\n", false, "d a b* c"},
        {"equal pins keep the file's order", "[4]\npin=2\n[3]\npin=2\n", false, "c d a b*"},
        {"a hidden account left out", "[3]\nhidden=1\n", false, "a b* d"},
        {"shown with the hidden ones", "[3]\nhidden=1\n", true, "a b* c d"},
        {"a hidden preselection: the next shown one", "[2]\nhidden=1\n", false, "a c* d"},
        {"hidden preselection pinned: the next in the list's order", "[2]\npin=1\nhidden=1\n", false,
         "a* c d"},
        {"the preselection hidden and every one after it: the one before",
         "[2]\nhidden=1\n[3]\nhidden=1\n[4]\nhidden=1\n", false, "a*"},
        {"every account hidden", "[1]\nhidden=1\n[2]\nhidden=1\n[3]\nhidden=1\n[4]\nhidden=1\n", false, ""},
        {"settings of a record not listed change nothing", "[9]\npin=1\n", false, "a b* c d"},
        {"a pin that does not read", "[4]\npin=x\n", false, "a b* c d"},
    };
    // Each case builds a fresh order from the same records.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountOrder order;
        order.Build(records, Parse(c.settings), c.showHidden);
        EXPECT_EQ(Shown(records, order), c.shown);
    }
}

TEST(AccountOrder, ANonListedRecordBeforeOthersKeepsPositionsApart) {
    const AccountRecords records = Records({{"x", "1", "0", "0"}, {"a", "2"}, {"b", "3", "1"}});
    AccountOrder order;
    order.Build(records, Settings(), false);
    EXPECT_EQ(Shown(records, order), "a b*");
    // Position 1 holds the unlisted x, so it maps to no item (0), while item 1, a, sits at
    // position 2; items and positions are counted apart.
    EXPECT_EQ(order.ItemOf(1), 0);
    EXPECT_EQ(order.PositionOf(1), 2u);
}

TEST(AccountOrder, TheItemAfterAChangeIsTheSameRecordOrItsNeighbour) {
    const AccountRecords records = Records({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    AccountOrder before;
    before.Build(records, Settings(), false);
    const struct {
        const char* name;
        const char* settings;
        int shownBefore;
        int shownAfter;
    } cases[] = {
        {"pinned: the same account, now first", "[2]\npin=1\n", 2, 1},
        {"hidden: the next one", "[2]\nhidden=1\n", 2, 2},                 // c
        {"the last one hidden: the one before", "[3]\nhidden=1\n", 3, 2},  // b
        {"all hidden: none", "[1]\nhidden=1\n[2]\nhidden=1\n[3]\nhidden=1\n", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountOrder after;
        after.Build(records, Parse(c.settings), false);
        // With before showing a b c, hiding b makes c the new item 2, hiding c falls back to b as
        // item 2, and hiding all three leaves 0.
        EXPECT_EQ(ItemAfterChange(before, c.shownBefore, after), c.shownAfter);
    }
}

TEST(AccountOrder, SettingsOfANameAreTheFirstMatchingRecordsFolded) {
    const AccountRecords records = Records({{"Alice", "1"}, {"alice", "2"}});
    const Settings settings = Parse("[1]\nstate=offline\n[2]\nstate=online\n");
    // The name matches regardless of case, and the first matching record, key 1, wins, so the
    // state is offline, not online.
    const AccountSettings* own = SettingsOfName(records, "ALICE", settings);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->state, SignInState::Offline);
    // A name that matches no record gives no settings at all.
    EXPECT_EQ(SettingsOfName(records, "bob", settings), nullptr);
}

}  // namespace
