#include "app/AccountPicker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "accounts/AvatarCache.h"
#include "app/AccountPickerView.h"
#include "app/ActiveProcess_win.h"
#include "app/Globals.h"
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
constexpr const char* kSignedInNote = "已登录";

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
    MainWindowPicker picker;
    FillAccountPicker(AccountList, picker);
}

void ShowAccountDetails() {
    MainWindowPicker picker;
    ShowAccountDetails(AccountList, picker);
}

base::UniqueKernelHandle ShowSignedInAccount() {
    SignedInAccount signedIn = ReadSignedInAccount(AccountList);
    const int item = PickerItemOf(AccountList, signedIn.position);
    if (item != SignedInItem) {
        if (SignedInItem != 0) AccountPicker.SetItemNote(SignedInItem, {});
        SignedInItem = item;
        if (item != 0) AccountPicker.SetItemNote(item, kSignedInNote);
    }
    return std::move(signedIn.client);
}

std::wstring AvatarFileOfItem(int index) {
    if (!Avatars.itemsListed) {
        Avatars.itemsListed = true;
        const std::vector<std::uint64_t> keys =
            ListAvatarKeys(SteamDirectoryWide, ui::kMaxPictureFileBytes);
        Avatars.items = ItemsWithCachedAvatars(AccountList, keys);
    }
    const auto found =
        std::lower_bound(Avatars.items.begin(), Avatars.items.end(), index,
                         [](const ItemAvatar& item, int wanted) { return item.index < wanted; });
    if (found == Avatars.items.end() || found->index != index) return {};
    return AvatarFilePath(SteamDirectoryWide, AccountList.SteamIdAt(found->position));
}

void ReleaseAvatarLookup() noexcept {
    SignedInItem = 0;
    Avatars.itemsListed = false;
    std::vector<ItemAvatar>().swap(Avatars.items);
}
