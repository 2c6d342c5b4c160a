#pragma once
// One owning type per kind of Windows handle. Each closes what it holds, on every path.
#include <windows.h>
#include <tlhelp32.h>

#include <utility>

namespace base {

template <typename T, typename Traits>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(T value) noexcept : value_(value) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : value_(std::exchange(other.value_, Traits::Empty())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.value_, Traits::Empty()));
        return *this;
    }
    ~UniqueHandle() { Reset(); }

    [[nodiscard]] T Get() const noexcept { return value_; }
    [[nodiscard]] explicit operator bool() const noexcept { return Traits::IsValid(value_); }
    // For out-parameters of system functions: releases what is held and hands out the slot.
    [[nodiscard]] T* Put() noexcept {
        Reset();
        return &value_;
    }
    void Reset(T value = Traits::Empty()) noexcept {
        if (Traits::IsValid(value_)) Traits::Close(value_);
        value_ = value;
    }
    [[nodiscard]] T Release() noexcept { return std::exchange(value_, Traits::Empty()); }

private:
    T value_ = Traits::Empty();
};

// Kernel handles: both null and INVALID_HANDLE_VALUE mean "none" (snapshots, files and
// processes use different ones).
struct KernelHandleTraits {
    static HANDLE Empty() noexcept { return nullptr; }
    static bool IsValid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { CloseHandle(h); }
};
struct RegKeyTraits {
    static HKEY Empty() noexcept { return nullptr; }
    static bool IsValid(HKEY h) noexcept { return h != nullptr; }
    static void Close(HKEY h) noexcept { RegCloseKey(h); }
};
struct FontTraits {
    static HFONT Empty() noexcept { return nullptr; }
    static bool IsValid(HFONT h) noexcept { return h != nullptr; }
    static void Close(HFONT h) noexcept { DeleteObject(h); }
};
struct BrushTraits {
    static HBRUSH Empty() noexcept { return nullptr; }
    static bool IsValid(HBRUSH h) noexcept { return h != nullptr; }
    static void Close(HBRUSH h) noexcept { DeleteObject(h); }
};
struct IconTraits {
    static HICON Empty() noexcept { return nullptr; }
    static bool IsValid(HICON h) noexcept { return h != nullptr; }
    static void Close(HICON h) noexcept { DestroyIcon(h); }
};
struct BitmapTraits {
    static HBITMAP Empty() noexcept { return nullptr; }
    static bool IsValid(HBITMAP h) noexcept { return h != nullptr; }
    static void Close(HBITMAP h) noexcept { DeleteObject(h); }
};
struct RegionTraits {
    static HRGN Empty() noexcept { return nullptr; }
    static bool IsValid(HRGN h) noexcept { return h != nullptr; }
    static void Close(HRGN h) noexcept { DeleteObject(h); }
};
// A DC of our own (CreateCompatibleDC), as opposed to a window's, which is released instead.
struct MemoryDcTraits {
    static HDC Empty() noexcept { return nullptr; }
    static bool IsValid(HDC h) noexcept { return h != nullptr; }
    static void Close(HDC h) noexcept { DeleteDC(h); }
};
// A directory listing of FindFirstFileExW, which says "none" with INVALID_HANDLE_VALUE.
struct FindTraits {
    static HANDLE Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) noexcept { FindClose(h); }
};
struct MenuTraits {
    static HMENU Empty() noexcept { return nullptr; }
    static bool IsValid(HMENU h) noexcept { return h != nullptr; }
    static void Close(HMENU h) noexcept { DestroyMenu(h); }
};
struct HookTraits {
    static HHOOK Empty() noexcept { return nullptr; }
    static bool IsValid(HHOOK h) noexcept { return h != nullptr; }
    static void Close(HHOOK h) noexcept { UnhookWindowsHookEx(h); }
};

using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;
using UniqueKey = UniqueHandle<HKEY, RegKeyTraits>;
using UniqueFont = UniqueHandle<HFONT, FontTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, BrushTraits>;
using UniqueIcon = UniqueHandle<HICON, IconTraits>;
using UniqueBitmap = UniqueHandle<HBITMAP, BitmapTraits>;
using UniqueRegion = UniqueHandle<HRGN, RegionTraits>;
using UniqueMemoryDc = UniqueHandle<HDC, MemoryDcTraits>;
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;
using UniqueHook = UniqueHandle<HHOOK, HookTraits>;
using UniqueFindHandle = UniqueHandle<HANDLE, FindTraits>;

// Both handles of a created process.
struct UniqueProcessInformation {
    UniqueKernelHandle process;
    UniqueKernelHandle thread;
    DWORD processId = 0;
};

// A window DC (null: the screen's), released again with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    [[nodiscard]] HDC Get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// The DC of a WM_PAINT, from BeginPaint; EndPaint at the end of the scope.
class PaintDc {
public:
    explicit PaintDc(HWND window) noexcept : window_(window), dc_(BeginPaint(window, &paint_)) {}
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() {
        if (dc_ != nullptr) EndPaint(window_, &paint_);
    }
    [[nodiscard]] HDC Get() const noexcept { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// An object selected into a DC, selected out again at the end of the scope.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace base
