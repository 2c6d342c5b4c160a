#include "app/AccountPicker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "accounts/AvatarCache.h"
#include "app/AccountPickerView.h"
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
    MainWindowPicker picker;
    FillAccountPicker(AccountList, picker);
}

void ShowAccountDetails() {
    MainWindowPicker picker;
    ShowAccountDetails(AccountList, picker);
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
    Avatars.itemsListed = false;
    std::vector<ItemAvatar>().swap(Avatars.items);
}
