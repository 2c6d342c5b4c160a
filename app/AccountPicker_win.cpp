#include "app/AccountPicker.h"

#include <utility>

#include "app/AccountPickerView.h"
#include "app/Globals.h"

namespace {

// The program's own picker and labels.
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
