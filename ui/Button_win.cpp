// The push button: caption, optional icon beside it, optional tooltip, click event.
#include "base/Text.h"
#include "ui/Internal_win.h"
#include "ui/Toolkit.h"

namespace ui {

namespace {
constexpr int kIconSize = 16;
constexpr int kIconGap = 4;
}  // namespace

struct Button::Impl final : detail::Element {
    std::wstring caption;
    std::wstring tooltip;
    detail::GdiplusPtr<Gdiplus::Bitmap> icon;
    std::function<void()> onClick;
    bool spaceDown = false;  // Space went down on the focused button and has not come up

    void Paint(Gdiplus::Graphics& g, detail::PaintState state) override {
        using namespace detail;
        const Gdiplus::RectF box = ToRectF(Bounds());
        const bool pressed = state.pressed || spaceDown;
        const COLORREF face = pressed     ? theme::kPressedFace
                              : state.hot ? theme::kHotFace
                                          : theme::kControlFace;
        const COLORREF border = pressed     ? theme::kPressedBorder
                                : state.hot ? theme::kHotBorder
                                            : theme::kControlBorder;
        FillRoundRect(g, box, 4, ColorFromRef(face));
        StrokeRoundRect(g, box, 4, ColorFromRef(border));

        // Icon and caption side by side, centred together on the button.
        const float textWidth = caption.empty() ? 0 : MeasureText(caption, 0).Width;
        const float iconWidth = icon ? static_cast<float>(kIconSize) : 0;
        const float gap = icon && !caption.empty() ? static_cast<float>(kIconGap) : 0;
        const float total = iconWidth + gap + textWidth;
        float x = box.X + (box.Width - total) / 2;
        if (x < box.X + 2) x = box.X + 2;
        if (icon) {
            const float y = box.Y + (box.Height - kIconSize) / 2;
            const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            CheckStatus(g.DrawImage(
                icon.get(), Gdiplus::RectF(static_cast<float>(static_cast<int>(x)),
                                           static_cast<float>(static_cast<int>(y)), kIconSize, kIconSize)));
            g.SetInterpolationMode(mode);
            x += iconWidth + gap;
        }
        DrawLine(g, caption, Gdiplus::RectF(x, box.Y, box.X + box.Width - x, box.Height),
                 ColorFromRef(theme::kText), icon ? TextAlign::kLeft : TextAlign::kCenter);
    }

    void OnClick() override {
        // A copy: the handler may release this button (ending the program does).
        if (std::function<void()> handler = onClick) handler();
    }

    // Enter clicks at once; Space presses the button and clicks when it comes up, as a system
    // button does, so a held Space clicks once.
    bool OnKeyDown(WPARAM key) override {
        if (GetKeyState(VK_MENU) < 0) return false;
        if (key == VK_RETURN) {
            OnClick();
            return true;
        }
        if (key != VK_SPACE) return false;
        if (!spaceDown) {
            spaceDown = true;
            Invalidate();
        }
        return true;
    }
    bool OnKeyUp(WPARAM key) override {
        if (key != VK_SPACE || !spaceDown) return false;
        spaceDown = false;
        Invalidate();
        OnClick();
        return true;
    }
    void OnCancelMode() override {
        if (!spaceDown) return;
        spaceDown = false;
        Invalidate();
    }

    [[nodiscard]] bool IsTabStop() const noexcept override { return true; }
    [[nodiscard]] long Role() const noexcept override { return ROLE_SYSTEM_PUSHBUTTON; }
    void Describe(detail::Description& description) const override {
        description.name = caption;
        description.description = tooltip;
        description.defaultAction = detail::kPressAction;
    }
    bool DoDefaultAction() override {
        OnClick();
        return true;
    }

    [[nodiscard]] std::wstring_view TooltipText() const noexcept override { return tooltip; }
};

Button::Button() : impl_(std::make_unique<Impl>()) {}
Button::~Button() = default;

void Button::Create(HWND parent, int x, int y, int width, int height, std::string_view caption) {
    impl_->caption = base::Cp936ToWide(caption);
    impl_->Attach(parent, RECT{x, y, x + width, y + height});
}

void Button::SetIconImage(const void* iconFile, std::size_t size) {
    impl_->icon = detail::DecodeIconFile(iconFile, size, kIconSize);
    impl_->Invalidate();
}

void Button::SetTooltip(std::string_view text) { impl_->tooltip = base::Cp936ToWide(text); }

bool Button::HasTooltip() const noexcept { return impl_ && !impl_->tooltip.empty(); }

void Button::OnClick(std::function<void()> handler) { impl_->onClick = std::move(handler); }

void Button::SetDefault() {
    if (detail::Host* host = impl_->HostOf()) host->SetDefault(impl_.get());
}

void Button::Release() noexcept {
    if (!impl_) return;
    impl_->Detach();
    impl_->spaceDown = false;
    impl_->icon.reset();
    impl_->onClick = nullptr;
    std::wstring().swap(impl_->caption);
    std::wstring().swap(impl_->tooltip);
}

}  // namespace ui
