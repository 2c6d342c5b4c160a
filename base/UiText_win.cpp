#include <windows.h>

#include "base/Utf8.h"
#include "base/UiText.h"

namespace base {

std::wstring SayWide(UiText id) { return Utf8ToWide(Say(id)); }

std::wstring SayWideWith(UiText id, std::wstring_view first, std::wstring_view second) {
    return Utf8ToWide(SayWith(id, WideToUtf8(first), WideToUtf8(second)));
}

void SayWideInto(UiText id, wchar_t* buffer, int units) noexcept {
    if (buffer == nullptr || units <= 0) return;
    const char* text = Say(id);
    buffer[0] = L'\0';
    int written = MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, units);
    // Too long for the buffer: as much as fits, ended by a zero.
    if (written <= 0) written = units;
    buffer[written - 1] = L'\0';
}

}  // namespace base
