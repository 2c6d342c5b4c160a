// Filling the account picker and showing the picked account's details, on a stand-in for the
// drop-down list and the labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AccountPickerView.h"
#include "app/DateText.h"

namespace {

class FakePicker final : public AccountPickerView {
public:
    void AddItem(std::string_view text) override { items.emplace_back(text); }
    [[nodiscard]] int ItemCount() const override { return static_cast<int>(items.size()); }
    [[nodiscard]] int CurrentIndex() const override { return current; }
    [[nodiscard]] std::string ItemText(int index) const override {
        return index >= 1 && index <= ItemCount() ? items[index - 1] : std::string();
    }
    void SetCurrentIndex(int index) override { current = index; }
    void SetNicknameText(std::string_view text) override { nickname = text; }
    void SetLastLoginText(std::string_view text) override { lastLogin = text; }

    std::vector<std::string> items;
    int current = 0;
    std::string nickname = "用户昵称: ";
    std::string lastLogin = "上次登入: ";
};

AccountRecords Records(const std::vector<SteamAccount>& accounts) {
    AccountRecords list;
    for (const SteamAccount& account : accounts) list.Append(account);
    return list;
}

// 2023-11-15 04:00 UTC: the same date at UTC and in Shanghai.
constexpr const char* kStamp = "1700020800";
constexpr const char* kDate = "上次登入: 2023年11月15日";

TEST(FillAccountPicker, ListsRememberedAccountsAndPreselectsTheLastMostRecent) {
    const struct {
        const char* name;
        std::vector<SteamAccount> accounts;
        std::vector<std::string> items;
        int current;
        std::string nickname;
    } cases[] = {
        {"no accounts", {}, {}, 0, "用户昵称: "},
        {"none remembered", {{"a", "A", "0", "1", kStamp}, {"b", "B", "", "1", kStamp}}, {}, 0, "用户昵称: "},
        {"remembered means exactly 1",
         {{"a", "A", " 1", "1", kStamp}, {"b", "B", "1 ", "0", kStamp}, {"c", "C", "1", "0", kStamp}},
         {"c"},
         0,
         "用户昵称: "},
        {"most recent preselected",
         {{"a", "A", "1", "0", kStamp}, {"b", "B", "1", "1", kStamp}, {"c", "C", "1", "", kStamp}},
         {"a", "b", "c"},
         2,
         "用户昵称: B"},
        {"the later of two most recent",
         {{"a", "A", "1", "1", kStamp}, {"b", "B", "1", "0", kStamp}, {"c", "C", "1", "1", kStamp}},
         {"a", "b", "c"},
         3,
         "用户昵称: C"},
        {"most recent but not remembered is neither listed nor chosen",
         {{"a", "A", "1", "1", kStamp}, {"b", "B", "0", "1", kStamp}},
         {"a"},
         1,
         "用户昵称: A"},
        {"most recent means exactly 1",
         {{"a", "A", "1", "1 ", kStamp}, {"b", "B", "1", "true", kStamp}},
         {"a", "b"},
         0,
         "用户昵称: "},
        {"duplicate names give two items; the later record's details",
         {{"same", "First", "1", "1", kStamp}, {"same", "Second", "1", "0", kStamp}},
         {"same", "same"},
         1,
         "用户昵称: Second"},
        {"a later record that is not listed still decides",
         {{"same", "Listed", "1", "1", kStamp}, {"same", "Hidden", "0", "0", kStamp}},
         {"same"},
         1,
         "用户昵称: Hidden"},
        {"names that differ in case are different accounts",
         {{"Bob", "Upper", "1", "1", kStamp}, {"bob", "Lower", "1", "0", kStamp}},
         {"Bob", "bob"},
         1,
         "用户昵称: Upper"},
        {"empty persona leaves the bare caption", {{"a", "", "1", "1", kStamp}}, {"a"}, 1, "用户昵称: "},
        {"empty account name is listed", {{"", "Nameless", "1", "1", kStamp}}, {""}, 1, "用户昵称: Nameless"},
    };
    for (const auto& c : cases) {
        const AccountRecords accounts = Records(c.accounts);
        FakePicker picker;
        FillAccountPicker(accounts, picker);
        EXPECT_EQ(picker.items, c.items) << c.name;
        EXPECT_EQ(picker.current, c.current) << c.name;
        EXPECT_EQ(picker.nickname, c.nickname) << c.name;
        EXPECT_EQ(picker.lastLogin, c.current == 0 ? "上次登入: " : kDate) << c.name;
    }
}

TEST(ShowAccountDetails, FollowsThePickedItem) {
    const AccountRecords accounts = Records({{"a", "Alpha", "1", "1", kStamp},
                                             {"b", "小雨", "1", "0", "1700000000000"},
                                             {"a", "Alpha again", "1", "0", kStamp},
                                             {"c", "Gamma", "1", "0", "not a number"}});
    FakePicker picker;
    FillAccountPicker(accounts, picker);
    ASSERT_EQ(picker.items, (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_EQ(picker.nickname, "用户昵称: Alpha again");

    picker.current = 2;
    ShowAccountDetails(accounts, picker);
    EXPECT_EQ(picker.nickname, "用户昵称: 小雨");
    EXPECT_EQ(picker.lastLogin, "上次登入: " + TimestampToDateText("1700000000000"));

    picker.current = 4;
    ShowAccountDetails(accounts, picker);
    EXPECT_EQ(picker.nickname, "用户昵称: Gamma");
    EXPECT_EQ(picker.lastLogin, "上次登入: " + TimestampToDateText(""));

    // Picking the first of the two "a" items shows the later record too, again and again.
    for (int pick = 0; pick < 2; ++pick) {
        picker.current = 1;
        ShowAccountDetails(accounts, picker);
        EXPECT_EQ(picker.nickname, "用户昵称: Alpha again");
        EXPECT_EQ(picker.lastLogin, kDate);
    }
}

TEST(ShowAccountDetails, NothingCurrentChangesNothing) {
    const AccountRecords accounts = Records({{"", "Nameless", "1", "0", kStamp}});
    FakePicker picker;
    FillAccountPicker(accounts, picker);
    ShowAccountDetails(accounts, picker);
    EXPECT_EQ(picker.nickname, "用户昵称: ");
    EXPECT_EQ(picker.lastLogin, "上次登入: ");
}

}  // namespace
