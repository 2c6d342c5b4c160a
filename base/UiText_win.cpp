#include <windows.h>

#include "base/Utf8.h"
#include "base/UiText.h"

namespace base {

namespace {
// The code page of the tables' narrow literals (the compiler's execution character set).
constexpr UINT kTableCodePage = CP_UTF8;
}  // namespace

std::wstring SayWide(UiText id) { return Utf8ToWide(Say(id)); }

std::wstring SayWideWith(UiText id, std::wstring_view first, std::wstring_view second) {
    return FillText(SayWide(id), first, second);
}

void SayWideInto(UiText id, wchar_t* buffer, int units) noexcept {
    if (buffer == nullptr || units <= 0) return;
    const char* text = Say(id);
    buffer[0] = L'\0';
    int written = MultiByteToWideChar(kTableCodePage, 0, text, -1, buffer, units);
    // Too long for the buffer: as much as fits, ended by a zero.
    if (written <= 0) written = units;
    buffer[written - 1] = L'\0';
}

}  // namespace base
