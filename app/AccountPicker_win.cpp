#include "app/AccountPicker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "accounts/AccountFile.h"
#include "accounts/AvatarCache.h"
#include "accounts/VdfPatch.h"
#include "app/AccountPickerView.h"
#include "app/ActiveProcess_win.h"
#include "app/Globals.h"
#include "base/UiText.h"
#include "base/Utf8.h"
#include "settings/SettingsFileIo.h"
#include "ui/PngHeader.h"

namespace {

// The picker items whose record has a file in the Steam directory's avatar cache, listed once
// when the open list first asks.
struct AvatarLookup {
    bool itemsListed = false;
    std::vector<ItemAvatar> items;
};
AvatarLookup Avatars;

// The item that carries the signed-in mark, 0 for none.
int SignedInItem = 0;
// The order of the items, and whether the window shows the hidden accounts (the window's alone,
// never stored).
AccountOrder PickerOrder;
bool ShowingHidden = false;

// An account's note as the window shows it (UTF-8).
std::string NoteOfRecord(const AccountSettings* own) {
    if (own == nullptr || own->noteUtf8.empty()) return {};
    return own->noteUtf8;
}

// The grey texts of an item: its note and its marks.
void MarkItem(int item, bool signedIn) {
    const AccountSettings* own =
        SettingsOfRecord(AccountList, PickerOrder.PositionOf(item), ProgramSettings.settings);
    AccountPicker.SetItemNote(item, NoteOfRecord(own), ItemMarkText(signedIn, own != nullptr && own->hidden));
}

// Every item's note, and the note as a second text typing finds the item by.
void MarkItems() {
    if (ProgramSettings.settings.Empty()) return;
    for (int item = 1; item <= PickerOrder.Count(); ++item) {
        const AccountSettings* own =
            SettingsOfRecord(AccountList, PickerOrder.PositionOf(item), ProgramSettings.settings);
        if (own == nullptr) continue;
        const std::string note = NoteOfRecord(own);
        if (note.empty() && !own->hidden) continue;
        AccountPicker.SetItemNote(item, note, ItemMarkText(false, own->hidden));
        AccountPicker.SetItemFindText(item, note);
    }
}

// The program's own picker, labels and picture.
class MainWindowPicker final : public AccountPickerView {
public:
    void SetItems(int count, std::function<std::string_view(int)> text) override {
        AccountPicker.SetItems(count, std::move(text));
    }
    [[nodiscard]] int ItemCount() const override { return AccountPicker.ItemCount(); }
    [[nodiscard]] int CurrentIndex() const override { return AccountPicker.CurrentIndex(); }
    [[nodiscard]] std::string ItemText(int index) const override { return AccountPicker.ItemText(index); }
    void SetCurrentIndex(int index) override { AccountPicker.SetCurrentIndex(index); }
    void SetNicknameText(std::string_view text) override { NicknameLabel.SetText(text); }
    void SetLastLoginText(std::string_view text) override { LastLoginLabel.SetText(text); }
    void SetPicture(std::string_view steamId64Key, std::string_view personaName) override {
        AvatarPicture.SetAccessibleDescription(personaName);
        AvatarPicture.SetFile(steamId64Key.empty() ? std::wstring()
                                                   : AvatarFilePath(SteamDirectoryWide, steamId64Key));
    }
};

}  // namespace

void FillAccountPicker() {
    // New items carry no mark.
    SignedInItem = 0;
    Avatars.itemsListed = false;
    std::vector<ItemAvatar>().swap(Avatars.items);
    PickerOrder.Build(AccountList, ProgramSettings.settings, ShowingHidden);
    MainWindowPicker picker;
    FillPickerViewInOrder(AccountList, PickerOrder, picker);
    MarkItems();
}

bool ShowingHiddenAccounts() noexcept { return ShowingHidden; }

void SetShowingHiddenAccounts(bool show) noexcept { ShowingHidden = show; }

std::size_t RecordOfItem(int index) noexcept { return PickerOrder.PositionOf(index); }

void ListAccountsAgain() {
    const AccountOrder before = PickerOrder;
    const int shown = AccountPicker.CurrentIndex();
    FillAccountPicker();
    const int now = ItemAfterChange(before, shown, PickerOrder);
    if (now != 0) {
        AccountPicker.SetCurrentIndex(now);
        ShowAccountDetails();
    } else {
        ShowNoAccount();
    }
    (void)ShowSignedInAccount();
}

void ShowAccountDetails() {
    MainWindowPicker picker;
    ShowPickerViewDetails(AccountList, picker);
}

base::UniqueKernelHandle ShowSignedInAccount() {
    SignedInAccount signedIn = ReadSignedInAccount(AccountList);
    const int item = PickerOrder.ItemOf(signedIn.position);
    if (item != SignedInItem) {
        if (SignedInItem != 0) MarkItem(SignedInItem, false);
        SignedInItem = item;
        if (item != 0) MarkItem(item, true);
    }
    return std::move(signedIn.client);
}

std::wstring AvatarFileOfItem(int index) {
    if (!Avatars.itemsListed) {
        Avatars.itemsListed = true;
        const std::vector<std::uint64_t> keys = ListAvatarKeys(SteamDirectoryWide, ui::kMaxPictureFileBytes);
        Avatars.items = ItemsWithCachedAvatars(AccountList, PickerOrder, keys);
    }
    const auto found =
        std::lower_bound(Avatars.items.begin(), Avatars.items.end(), index,
                         [](const ItemAvatar& item, int wanted) { return item.index < wanted; });
    if (found == Avatars.items.end() || found->index != index) return {};
    return AvatarFilePath(SteamDirectoryWide, AccountList.SteamIdAt(found->position));
}

void ShowNoAccount() {
    // As the window starts with no account.
    NicknameLabel.SetText(base::Say(base::UiText::kNicknameLabel));
    LastLoginLabel.SetText(base::Say(base::UiText::kLastLoginLabel));
    AvatarPicture.SetAccessibleDescription({});
    AvatarPicture.SetFile({});
}

void ReleaseAvatarLookup() noexcept {
    SignedInItem = 0;
    PickerOrder = AccountOrder();
    ShowingHidden = false;
    Avatars.itemsListed = false;
    std::vector<ItemAvatar>().swap(Avatars.items);
}

namespace {

// The nearest item from start on, stepping by step, whose name is not name (A to Z folded: the
// records forgotten with it); 0 when there is none.
int NeighbourOf(int start, int step, const std::string& name) {
    const int count = AccountPicker.ItemCount();
    for (int index = start; index >= 1 && index <= count; index += step)
        if (!VdfKeyEquals(AccountPicker.ItemText(index), name)) return index;
    return 0;
}

// The first item named exactly name; 0 when none is.
int ItemNamed(const std::string& name) {
    const int count = AccountPicker.ItemCount();
    for (int index = 1; index <= count; ++index)
        if (AccountPicker.ItemText(index) == name) return index;
    return 0;
}

}  // namespace

void ReadAccountsAgain(int forgottenItem, const std::string& forgottenName) {
    const int after = NeighbourOf(forgottenItem + 1, 1, forgottenName);
    const int before = NeighbourOf(forgottenItem - 1, -1, forgottenName);
    const std::string afterName = after != 0 ? AccountPicker.ItemText(after) : std::string();
    const std::string beforeName = before != 0 ? AccountPicker.ItemText(before) : std::string();
    // The items read their texts from the records: none is left to read the old ones while the
    // new ones are read (a message box about the file pumps messages).
    AccountPicker.SetItems(0, [](int) { return std::string_view(); });
    Avatars.itemsListed = false;
    std::vector<ItemAvatar>().swap(Avatars.items);
    AccountRecords records;
    if (!LoadAccountsFromDirectory(SteamDirectoryWide, records, ShowProgramMessage)) records.Clear();
    AccountList = std::move(records);
    FillAccountPicker();

    int shown = 0;
    if (after != 0) shown = ItemNamed(afterName);
    if (shown == 0 && before != 0) shown = ItemNamed(beforeName);
    if (shown == 0) shown = std::min(forgottenItem, AccountPicker.ItemCount());
    if (shown != 0) {
        AccountPicker.SetCurrentIndex(shown);
        ShowAccountDetails();
    } else {
        ShowNoAccount();
    }
    // The mark follows the new items; the message loop keeps waiting on the client it knows of,
    // and a client started since publishes its sign-in, which the loop sees.
    (void)ShowSignedInAccount();
}
