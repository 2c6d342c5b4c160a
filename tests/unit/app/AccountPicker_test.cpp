// Filling the account picker and showing the picked account's details, on a stand-in for the
// drop-down list and the labels.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/AccountFile.h"
#include "app/AccountPickerView.h"
#include "app/DateText.h"
#include "base/Utf8.h"

namespace {

// Stands in for the view and keeps what the filler writes in public fields, so the tests compare
// them directly; item indexes run from 1, and 0 in current means no item is picked.
class FakePicker final : public AccountPickerView {
public:
    // The items' texts, each asked for as the real list asks for the ones it draws.
    void SetItems(int count, std::function<std::string_view(int)> text) override {
        items.clear();
        // Asks for the texts of indexes 1 to count in order and stores text(index) at items[index
        // - 1], the same 1-based mapping ItemText reads back.
        for (int index = 1; index <= count; ++index) items.emplace_back(text(index));
        // A refill starts with nothing picked, so a case that expects current 0 passes only if the
        // filler chooses no item.
        current = 0;
    }
    [[nodiscard]] int ItemCount() const override { return static_cast<int>(items.size()); }
    [[nodiscard]] int CurrentIndex() const override { return current; }
    [[nodiscard]] std::string ItemText(int index) const override {
        // Any index outside 1..ItemCount(), 0 included, gives an empty string: with three items,
        // ItemText(4) is "".
        return index >= 1 && index <= ItemCount() ? items[index - 1] : std::string();
    }
    void SetCurrentIndex(int index) override { current = index; }
    void SetNicknameText(std::string_view text) override { nickname = text; }
    void SetLastLoginText(std::string_view text) override { lastLogin = text; }
    void SetPicture(std::string_view key, std::string_view personaName) override {
        pictures.push_back(std::string(key) + "|" + std::string(personaName));
    }

    std::vector<std::string> items;
    int current = 0;
    // Both labels start as the bare captions, so the cases with nothing current can check that the
    // details were left as they were.
    std::string nickname = "用户昵称: ";
    std::string lastLogin = "上次登入: ";
    std::vector<std::string> pictures;  // "key|persona" for each SetPicture
};

// Appends in the given order, so record positions count from 1 in input order; At(1) is the first
// record passed.
AccountRecords Records(const std::vector<SteamAccount>& accounts) {
    AccountRecords list;
    for (const SteamAccount& account : accounts) list.Append(account);
    return list;
}

// 2023-11-15 04:00 UTC: the same date at UTC and in Shanghai.
constexpr const char* kStamp = "1700020800";
// Every record in the picker tables carries kStamp, so this is the expected last-login label
// whenever an item is current.
constexpr const char* kDate = "上次登入: 2023年11月15日";

// Read from the table: a record is listed only when RememberPassword is exactly "1"; current is
// the item of the last listed record whose MostRecent is exactly "1"; the nickname comes from the
// last record with that item's name, even when that record is not listed.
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
        {"listed records after an unlisted one keep their own details",
         {{"a", "A", "1", "0", kStamp}, {"b", "B", "0", "0", kStamp}, {"c", "C", "1", "1", kStamp},
          {"d", "D", "1", "0", kStamp}},
         {"a", "c", "d"},
         2,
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
        FillPickerView(accounts, picker);
        EXPECT_EQ(picker.items, c.items) << c.name;
        EXPECT_EQ(picker.current, c.current) << c.name;
        EXPECT_EQ(picker.nickname, c.nickname) << c.name;
        // No item current means the label keeps its caption; otherwise each case's record has
        // kStamp, so kDate is expected.
        EXPECT_EQ(picker.lastLogin, c.current == 0 ? "上次登入: " : kDate) << c.name;
    }
}

TEST(ShowAccountDetails, FollowsThePickedItem) {
    const AccountRecords accounts = Records({{"a", "Alpha", "1", "1", kStamp},
                                             {"b", "小雨", "1", "0", "1700000000000"},
                                             {"a", "Alpha again", "1", "0", kStamp},
                                             {"c", "Gamma", "1", "0", "not a number"}});
    FakePicker picker;
    FillPickerView(accounts, picker);
    ASSERT_EQ(picker.items, (std::vector<std::string>{"a", "b", "a", "c"}));
    // Item 1 is preselected because record 1 is most recent, but its details come from record 3,
    // the later record named "a".
    EXPECT_EQ(picker.nickname, "用户昵称: Alpha again");

    // Setting current directly plays the part of a user's pick, since ShowPickerViewDetails reads
    // it back through CurrentIndex.
    picker.current = 2;
    ShowPickerViewDetails(accounts, picker);
    EXPECT_EQ(picker.nickname, "用户昵称: 小雨");
    // The expected date is built by TimestampToDateText itself, so this checks which record's
    // timestamp reaches the label, not how a 13-digit value is formatted.
    EXPECT_EQ(picker.lastLogin, "上次登入: " + TimestampToDateText("1700000000000"));

    picker.current = 4;
    ShowPickerViewDetails(accounts, picker);
    EXPECT_EQ(picker.nickname, "用户昵称: Gamma");
    // A timestamp that is not a number is expected to give the same text as an empty one.
    EXPECT_EQ(picker.lastLogin, "上次登入: " + TimestampToDateText(""));

    // Picking the first of the two "a" items shows the later record too, again and again.
    for (int pick = 0; pick < 2; ++pick) {
        picker.current = 1;
        ShowPickerViewDetails(accounts, picker);
        EXPECT_EQ(picker.nickname, "用户昵称: Alpha again");
        EXPECT_EQ(picker.lastLogin, kDate);
    }
}

TEST(ShowAccountDetails, NothingCurrentChangesNothing) {
    // The only record has MostRecent "0", so filling leaves current at 0, and showing details must
    // leave both captions in place.
    const AccountRecords accounts = Records({{"", "Nameless", "1", "0", kStamp}});
    FakePicker picker;
    FillPickerView(accounts, picker);
    ShowPickerViewDetails(accounts, picker);
    EXPECT_EQ(picker.nickname, "用户昵称: ");
    EXPECT_EQ(picker.lastLogin, "上次登入: ");
}

// A record with its key, as loginusers.vdf keys it.
SteamAccount Keyed(const char* key, const char* name, const char* persona, const char* remember = "1",
                   const char* mostRecent = "0") {
    // Every keyed record gets kStamp, so these tests vary only the key, names and the two flags.
    SteamAccount account;
    account.AccountName = name;
    account.PersonaName = persona;
    account.RememberPassword = remember;
    account.MostRecent = mostRecent;
    account.Timestamp = kStamp;
    account.SteamId = key;
    return account;
}

// The key reaches SetPicture only when it is seventeen digits; the short key, the path and the
// empty key each give an empty key with the persona still passed.
TEST(ShowAccountDetails, ThePictureIsTheShownRecordsOnlyForAKeyOfSeventeenDigits) {
    const AccountRecords accounts =
        Records({Keyed("76561198012345678", "a", "Alpha", "1", "1"), Keyed("76561198087654321", "b", "Beta"),
                 Keyed("7656119808765432", "c", "Short key"), Keyed("..\\..\\boot.ini", "d", "Path"),
                 Keyed("", "e", "No key"), Keyed("76561198099988877", "b", "Beta later", "0")});
    FakePicker picker;
    FillPickerView(accounts, picker);
    // Filling draws the picture once, for item 1, the preselected record.
    EXPECT_EQ(picker.pictures, (std::vector<std::string>{"76561198012345678|Alpha"}));
    const struct {
        int item;
        const char* picture;
    } picks[] = {
        // b's details and picture are those of the later record named b, listed or not.
        {2, "76561198099988877|Beta later"}, {3, "|Short key"}, {4, "|Path"}, {5, "|No key"},
        {1, "76561198012345678|Alpha"},
    };
    for (const auto& pick : picks) {
        picker.current = pick.item;
        ShowPickerViewDetails(accounts, picker);
        EXPECT_EQ(picker.pictures.back(), pick.picture) << pick.item;
    }
    // With nothing current, nothing changes.
    picker.current = 0;
    // Counting the pictures before and after shows that ShowPickerViewDetails makes no SetPicture
    // call when current is 0.
    const std::size_t before = picker.pictures.size();
    ShowPickerViewDetails(accounts, picker);
    EXPECT_EQ(picker.pictures.size(), before);
}

TEST(ItemsWithCachedAvatars, EachItemTakesItsOwnRecordsFile) {
    const AccountRecords accounts =
        Records({Keyed("76561198000000001", "a", "A"), Keyed("76561198000000002", "hidden", "H", "0"),
                 Keyed("76561198000000003", "b", "B"), Keyed("not a key", "c", "C"),
                 Keyed("76561198000000005", "b", "B again"), Keyed("76561198000000006", "d", "D")});
    // 76561198000000002 belongs only to the record that is not listed, and 76561198000000099
    // matches no record, so neither may give an item.
    const std::vector<std::uint64_t> cached = {76561198000000002ULL, 76561198000000003ULL,
                                               76561198000000005ULL, 76561198000000006ULL,
                                               76561198000000099ULL};
    const std::vector<ItemAvatar> items = ItemsWithCachedAvatars(accounts, cached);
    // Items: a (1), b (2), c (3), b (4), d (5); the second b keeps its own record's file, and the
    // record not listed gives no item.
    ASSERT_EQ(items.size(), 3u);
    // Item 2, the first "b", pairs with record position 3, its own record, although its shown
    // details come from the later "b" at position 5.
    EXPECT_EQ(items[0].index, 2);
    EXPECT_EQ(items[0].position, 3u);
    EXPECT_EQ(items[1].index, 4);
    EXPECT_EQ(items[1].position, 5u);
    EXPECT_EQ(items[2].index, 5);
    EXPECT_EQ(items[2].position, 6u);
    // An empty cache gives nothing and costs one look.
    EXPECT_TRUE(ItemsWithCachedAvatars(accounts, {}).empty());
}

// The Steam client's file layouts, each from the file on disk through the load into the picker:
// which accounts are listed and which one is preselected.
class FileLayout : public testing::Test {
protected:
    // Writes the fixture as a Steam directory's loginusers.vdf and loads it.
    AccountRecords LoadFixture(const std::string& name) {
        std::string source = __FILE__;
        // Cuts the source path at its last "unit" and adds the fixture folder:
        // tests/unit/app/AccountPicker_test.cpp becomes tests/fixtures/layouts/ plus the name.
        source = source.substr(0, source.rfind("unit")) + "fixtures/layouts/" + name;
        // A path beginning with '/' gets the drive Z: in front, so the file is opened through a
        // drive-letter path.
        if (!source.empty() && source.front() == '/') source = "Z:" + source;
        // Binary mode on both ends copies the fixture's bytes as they are, with no translation of
        // line endings.
        std::ifstream in(source, std::ios::binary);
        EXPECT_TRUE(in.good()) << source;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The file is truncated on each write because every case in a test reuses the same config
        // directory.
        std::ofstream(config_ + "\\loginusers.vdf", std::ios::binary | std::ios::trunc) << bytes.str();

        AccountRecords list;
        // The loader takes the Steam directory as UTF-16; any message it raises becomes a test
        // failure, so a fixture that makes it complain fails even if the records look right.
        EXPECT_TRUE(LoadAccountsFromDirectory(
            base::Utf8ToWide(steam_), list,
            [](const std::string& title, const std::string&) { ADD_FAILURE() << "message " << title; }));
        return list;
    }
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id in the name keeps separate test processes out of each other's folder;
        // every test in one process reuses it.
        steam_ = std::string(temp) + "sorvella-layout-" + std::to_string(GetCurrentProcessId());
        config_ = steam_ + "\\config";
        // The results are not checked, so a folder left behind by an earlier run is simply reused.
        CreateDirectoryA(steam_.c_str(), nullptr);
        CreateDirectoryA(config_.c_str(), nullptr);
    }
    void TearDown() override {
        // The file goes first because RemoveDirectoryA removes only empty directories.
        DeleteFileA((config_ + "\\loginusers.vdf").c_str());
        RemoveDirectoryA(config_.c_str());
        RemoveDirectoryA(steam_.c_str());
    }

private:
    // The Steam directory handed to the loader; config_ is its config subdirectory, where
    // loginusers.vdf is written.
    std::string steam_;
    std::string config_;
};

TEST_F(FileLayout, PreselectsTheAccountSignedInLast) {
    const struct {
        const char* file;
        std::vector<std::string> items;
        int current;
        std::string nickname;
    } cases[] = {
        // Since 2026: neither mostrecent nor MostRecent; AutoLogin "1" marks the last sign-in.
        {"today.vdf", {"kestrel_main", "quill_smurf", "ember_alt"}, 2, "用户昵称: Gogurt"},
        // The oldest clients: mostrecent in lower case.
        {"mostrecent.vdf", {"old_one", "old_two", "old_three"}, 2, "用户昵称: 旧号"},
        // AllowAutoLogin "1" on three accounts is another setting: MostRecent decides.
        {"allowautologin-mostrecent.vdf",
         {"lin_xiaoyu", "frostbyte_cn", "zhang_wei_88"},
         2,
         "用户昵称: 寒霜Frost"},
        // Per record: a MostRecent "0" is not overruled by AutoLogin "1"; a record with only
        // AutoLogin "1" counts as most recent, and of several the last one wins; AllowAutoLogin
        // alone counts for nothing.
        {"mixed.vdf",
         {"kept_mostrecent", "mostrecent_zero", "autologin_only", "allow_only"},
         3,
         "用户昵称: AL"},
        // The AutoLogin account whose password is not remembered: neither listed nor selected.
        {"today-not-remembered.vdf", {"kestrel_main", "ember_alt"}, 0, "用户昵称: "},
    };
    for (const auto& c : cases) {
        // Each case overwrites the one loginusers.vdf before loading, so the cases run one after
        // another in the same folder.
        const AccountRecords accounts = LoadFixture(c.file);
        FakePicker picker;
        FillPickerView(accounts, picker);
        EXPECT_EQ(picker.items, c.items) << c.file;
        EXPECT_EQ(picker.current, c.current) << c.file;
        EXPECT_EQ(picker.nickname, c.nickname) << c.file;
    }
}

TEST_F(FileLayout, MostRecentTakesAutoLoginOnlyWhenBothSpellingsAreEmpty) {
    const AccountRecords accounts = LoadFixture("mixed.vdf");
    ASSERT_EQ(accounts.Count(), 4u);
    // Record 3 has only AutoLogin "1" and takes it as MostRecent; record 4 has only AllowAutoLogin
    // and stays empty.
    const char* expected[] = {"1", "0", "1", ""};
    for (std::size_t position = 1; position <= accounts.Count(); ++position)
        EXPECT_EQ(accounts.At(position).MostRecent, expected[position - 1]) << position;
}

}  // namespace
