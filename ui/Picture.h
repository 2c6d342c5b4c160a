#pragma once
// A picture element of the toolkit: one PNG file shown in a square box of the page, scaled to the
// box at the window's display scale. Texts crossing this interface are UTF-8 text.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace ui {

class Picture {
public:
    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A box at 96 DPI; the picture fills the largest square in it, centred.
    void Create(HWND parent, int x, int y, int width, int height);
    // The PNG file to show (UTF-16 path; empty: none). It is read and decoded for the window's
    // scale when first needed (at once while the window is visible, else when it is painted or a
    // screen reader asks), and read again when the scale changes; only the scaled image is kept.
    // A file that is missing, over 1 MB or 1024 pixels a side, cut short or not a PNG shows
    // nothing: no frame, no placeholder, and nothing in the accessible tree.
    void SetFile(std::wstring pathWide);
    // Whether the file gives a picture (decoding it if that has not happened yet).
    [[nodiscard]] bool Shown() const noexcept;
    // What a screen reader calls a shown picture (a graphic), and how it describes it.
    void SetAccessibleName(std::string_view name);
    void SetAccessibleDescription(std::string_view description);
    void Release() noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
