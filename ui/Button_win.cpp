// The push button: caption, optional icon beside it, optional tooltip, click event.
#include <vector>

#include "base/Utf8.h"
#include "base/UiText.h"
#include "ui/AccessKey.h"
#include "ui/Drawing_win.h"
#include "ui/Element_win.h"
#include "ui/Host_win.h"
#include "ui/TextLayout.h"
#include "ui/Toolkit.h"

namespace ui {

namespace {
constexpr int kIconSize = 16;
constexpr int kIconGap = 4;
}  // namespace

struct Button::Impl final : detail::Element {
    std::wstring caption;  // as read and measured: without its access key's "&"
    std::wstring drawn;    // as given, "&" and all: drawn with the key underlined
    std::wstring tooltip;
    // The icon file as given, and its frame for the DPI last drawn at: the frame drawn for that
    // size, decoded again when the window moves to another scale.
    std::vector<unsigned char> iconFile;
    detail::GdiplusPtr<Gdiplus::Bitmap> icon;
    int iconDpi = 0;
    int iconFrame = 0;
    std::function<void()> onClick;
    bool spaceDown = false;  // Space went down on the focused button and has not come up

    void TakeIconFor(int dpi) {
        if (iconFile.empty() || dpi == iconDpi) return;
        iconDpi = dpi;
        iconFrame = detail::IconFrameFor(iconFile.data(), iconFile.size(), ScaleEdge(kIconSize, dpi));
        icon = detail::DecodeIconFile(iconFile.data(), iconFile.size(), iconFrame);
    }

    void Paint(Gdiplus::Graphics& g, detail::PaintState state) override {
        using namespace detail;
        const Gdiplus::RectF box = ToRectF(PixelBounds());
        const int dpi = Dpi();
        TakeIconFor(dpi);
        const bool pressed = state.pressed || spaceDown;
        const ui::Role face = pressed     ? ui::Role::kButtonPressedFace
                              : state.hot ? ui::Role::kButtonHotFace
                                          : ui::Role::kButtonFace;
        const ui::Role border = pressed     ? ui::Role::kButtonPressedBorder
                                : state.hot ? ui::Role::kButtonHotBorder
                                            : ui::Role::kButtonBorder;
        const ui::Role text = pressed     ? ui::Role::kButtonPressedText
                              : state.hot ? ui::Role::kButtonHotText
                                          : ui::Role::kButtonText;
        const float radius = ScaleLength(4, dpi);
        FillRoundRect(g, box, radius, ThemeColor(face));
        StrokeRoundRect(g, box, radius, ThemeColor(border), LineWidth(dpi));

        // Icon and caption side by side, centred together once on the button (ui/TextLayout.h).
        // The icon's box is the 16 pixels of 96 DPI scaled; the frame in it is drawn at its own size.
        const int iconBox = ScaleEdge(kIconSize, dpi);
        const ButtonLine line = LayOutButtonLine(
            Span{box.X, box.X + box.Width}, icon ? static_cast<float>(iconBox) : 0,
            static_cast<float>(ScaleEdge(kIconGap, dpi)), caption.empty() ? 0 : MeasureText(caption, 0, dpi).Width,
            static_cast<float>(ScaleEdge(2, dpi)));
        if (icon) {
            const float y = box.Y + (box.Height - iconBox) / 2;
            const int inside = (iconBox - iconFrame) / 2;
            const float frame = static_cast<float>(iconFrame);
            const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
            g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            CheckStatus(g.DrawImage(icon.get(),
                                    Gdiplus::RectF(line.icon.left + inside,
                                                   static_cast<float>(static_cast<int>(y) + inside), frame, frame)));
            g.SetInterpolationMode(mode);
        }
        // Drawn from the caption's left edge: the text is centred by its rectangle alone.
        DrawLine(g, drawn, Gdiplus::RectF(line.caption.left, box.Y, line.caption.Width() + 1, box.Height),
                 ThemeColor(text), TextAlign::kLeft, dpi, /*accessKeys=*/true);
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
        description.defaultAction = base::SayWide(base::UiText::kPressAction);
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
    impl_->drawn = base::Utf8ToWide(caption);
    impl_->caption = CaptionWithoutAccessKey(impl_->drawn);
    impl_->Attach(parent, RECT{x, y, x + width, y + height});
}

void Button::SetIconImage(const void* iconFile, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(iconFile);
    impl_->iconFile.assign(bytes, bytes != nullptr ? bytes + size : bytes);
    impl_->icon.reset();
    impl_->iconDpi = 0;
    impl_->TakeIconFor(impl_->Dpi());
    // Bytes that are no icon show no image.
    if (!impl_->icon) std::vector<unsigned char>().swap(impl_->iconFile);
    impl_->Invalidate();
}

void Button::SetTooltip(std::string_view text) { impl_->tooltip = base::Utf8ToWide(text); }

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
    std::vector<unsigned char>().swap(impl_->iconFile);
    impl_->onClick = nullptr;
    std::wstring().swap(impl_->caption);
    std::wstring().swap(impl_->drawn);
    std::wstring().swap(impl_->tooltip);
}

}  // namespace ui
