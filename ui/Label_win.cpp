// The label: one line of left-aligned text.
#include "base/Utf8.h"
#include "ui/Drawing_win.h"
#include "ui/Element_win.h"
#include "ui/Toolkit.h"

namespace ui {

struct Label::Impl final : detail::Element {
    std::string text;
    std::wstring wideText;

    bool cut = false;  // the text did not fit when last drawn: the tooltip shows it whole

    // Cut here with "…" where it does not fit: GDI+'s own trimming is not there on every system.
    void Paint(Gdiplus::Graphics& g, detail::PaintState) override {
        const Gdiplus::RectF box = detail::ToRectF(PixelBounds());
        const std::wstring shown = detail::FitWithEllipsis(wideText, box.Width, Dpi());
        cut = shown != wideText;
        detail::DrawLine(g, shown, box, detail::ThemeColor(ui::Role::kText), detail::TextAlign::kLeft, Dpi());
    }
    [[nodiscard]] bool TakesMouse() const noexcept override { return cut; }
    [[nodiscard]] std::wstring_view TooltipText() const noexcept override {
        return cut ? std::wstring_view(wideText) : std::wstring_view();
    }
    [[nodiscard]] long Role() const noexcept override { return ROLE_SYSTEM_STATICTEXT; }
    void Describe(detail::Description& description) const override {
        description.name = wideText;
        description.state = STATE_SYSTEM_READONLY;
    }
};

Label::Label() : impl_(std::make_unique<Impl>()) {}
Label::~Label() = default;

void Label::Create(HWND parent, int x, int y, int width, int height, std::string_view caption) {
    SetText(caption);
    impl_->Attach(parent, RECT{x, y, x + width, y + height});
}

void Label::SetText(std::string_view text) {
    impl_->text.assign(text);
    impl_->wideText = base::Utf8ToWide(text);
    impl_->Invalidate();
    // A label's text is its name to a screen reader.
    impl_->NotifyChanged(EVENT_OBJECT_NAMECHANGE);
}

std::string Label::Text() const { return impl_->text; }

void Label::Release() noexcept {
    if (!impl_) return;
    impl_->Detach();
    std::string().swap(impl_->text);
    std::wstring().swap(impl_->wideText);
}

}  // namespace ui
