#pragma once
// GDI+ as the toolkit uses it: the system headers in the order they need, whether GDI+ runs,
// the default font, and owners for GDI+ objects (ui/Module_win.cpp). Every file that draws
// includes this, through ui/Drawing_win.h or ui/Element_win.h.
// clang-format off
#include <windows.h>
// GDI+ needs IStream and PROPID, which the lean <windows.h> leaves out.
#include <objidl.h>
#include <algorithm>
// With NOMINMAX the Windows SDK's GDI+ headers look for min and max in their own namespace.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
// clang-format on

#include <memory>
#include <string>
#include <string_view>

#include "ui/Dpi.h"

namespace ui::detail {

[[nodiscard]] bool GdiplusRunning() noexcept;
// The default font at a display scale (created on first use, after StartModule; one per DPI,
// kept until ShutdownModule or SetDefaultFont).
[[nodiscard]] const Gdiplus::Font& DefaultFont(int dpi = kBaseDpi);
// The font a text is drawn and measured in: the default one, or, where that is the system's
// message font and the text holds CJK characters, a Chinese face at the same size.
[[nodiscard]] const Gdiplus::Font& FontFor(std::wstring_view text, int dpi = kBaseDpi);
// The face actually used: the requested one, or the CJK face that stands in for it.
[[nodiscard]] std::wstring DefaultFontFace();
[[nodiscard]] Gdiplus::TextRenderingHint DefaultTextHint() noexcept;

// GDI+ reports running out of memory as a status, or as a null object from its operator new.
void CheckStatus(Gdiplus::Status status) noexcept;
template <typename T>
T* CheckCreated(T* object) noexcept {
    if (object == nullptr) CheckStatus(Gdiplus::OutOfMemory);
    CheckStatus(object->GetLastStatus());
    return object;
}

// GDI+ objects are freed only while GDI+ runs: one that outlives ShutdownModule is left to the
// end of the process rather than handed to a library that is gone.
struct GdiplusDelete {
    template <typename T>
    void operator()(T* object) const noexcept {
        if (GdiplusRunning()) delete object;
    }
};
template <typename T>
using GdiplusPtr = std::unique_ptr<T, GdiplusDelete>;

}  // namespace ui::detail
