#pragma once
// Reading a window as a screen reader does: oleacc's AccessibleObjectFromWindow, then the
// IAccessible it answers with. Shared by the toolkit's and the main window's tests.
// clang-format off
#include <windows.h>
#include <oleacc.h>
// clang-format on

#include <string>
#include <utility>
#include <vector>

namespace uitest {

// IID_IAccessible, written out: MinGW's import library entry for it is not usable.
inline constexpr GUID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// One reference to an accessible object, released at the end of its scope.
class AccessibleRef {
public:
    AccessibleRef() = default;
    explicit AccessibleRef(IAccessible* object) noexcept : object_(object) {}
    AccessibleRef(AccessibleRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    AccessibleRef& operator=(AccessibleRef&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    AccessibleRef(const AccessibleRef&) = delete;
    AccessibleRef& operator=(const AccessibleRef&) = delete;
    ~AccessibleRef() {
        if (object_ != nullptr) object_->Release();
    }
    [[nodiscard]] IAccessible* get() const noexcept { return object_; }
    IAccessible* operator->() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    IAccessible* object_ = nullptr;
};

// The object for a window's client area, as any client gets it.
inline AccessibleRef ClientObject(HWND window) {
    void* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible, &object)))
        return AccessibleRef();
    return AccessibleRef(static_cast<IAccessible*>(object));
}

// A child that is an object of its own (the open list), or an empty reference.
inline AccessibleRef ChildObject(IAccessible* parent, long child) {
    VARIANT id;
    id.vt = VT_I4;
    id.lVal = child;
    IDispatch* dispatch = nullptr;
    if (parent->get_accChild(id, &dispatch) != S_OK || dispatch == nullptr) return AccessibleRef();
    void* object = nullptr;
    const HRESULT result = dispatch->QueryInterface(kIidAccessible, &object);
    dispatch->Release();
    return SUCCEEDED(result) ? AccessibleRef(static_cast<IAccessible*>(object)) : AccessibleRef();
}

inline VARIANT ChildId(long child) {
    VARIANT id;
    id.vt = VT_I4;
    id.lVal = child;
    return id;
}

inline std::wstring TakeText(BSTR text) {
    std::wstring result = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

// What a screen reader reads about one child (0: the object itself).
struct ChildFacts {
    long role = 0;
    std::wstring name;
    std::wstring value;
    std::wstring action;
    std::wstring description;
    long state = 0;
    RECT where{};
};

inline ChildFacts Facts(IAccessible* object, long child) {
    ChildFacts facts;
    const VARIANT id = ChildId(child);
    VARIANT out;
    VariantInit(&out);
    if (SUCCEEDED(object->get_accRole(id, &out)) && out.vt == VT_I4) facts.role = out.lVal;
    VariantClear(&out);
    if (SUCCEEDED(object->get_accState(id, &out)) && out.vt == VT_I4) facts.state = out.lVal;
    VariantClear(&out);
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(id, &text))) facts.name = TakeText(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accValue(id, &text))) facts.value = TakeText(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(id, &text))) facts.action = TakeText(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(id, &text))) facts.description = TakeText(text);
    long left = 0, top = 0, width = 0, height = 0;
    if (SUCCEEDED(object->accLocation(&left, &top, &width, &height, id))) {
        facts.where = RECT{left, top, left + width, top + height};
    }
    return facts;
}

inline long ChildCount(IAccessible* object) {
    long count = -1;
    if (FAILED(object->get_accChildCount(&count))) return -1;
    return count;
}

// The child id whose name is the given one; 0 when none has it.
inline long FindChild(IAccessible* object, const std::wstring& name) {
    const long count = ChildCount(object);
    for (long child = 1; child <= count; ++child) {
        if (Facts(object, child).name == name) return child;
    }
    return 0;
}

}  // namespace uitest
