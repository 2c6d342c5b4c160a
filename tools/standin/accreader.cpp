// A screen reader's view of a window from another process, for the end-to-end tests.
//
//   accreader.exe TITLE              prints the window's client object and its children, one per
//                                    line: id, role, name, value, state (hex), x,y,w,h, default
//                                    action, description; tab-separated UTF-8
//   accreader.exe TITLE press NAME   carries out the default action of the child named NAME
//
// Exit code 0 on success, 1 when the window, its object or the child is not found.
// clang-format off
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>

namespace {

// IID_IAccessible, written out: MinGW's import library entry for it is not usable.
constexpr GUID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

void Write(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                        nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

const wchar_t* RoleName(long role) {
    switch (role) {
        case ROLE_SYSTEM_CLIENT:
            return L"client";
        case ROLE_SYSTEM_DIALOG:
            return L"dialog";
        case ROLE_SYSTEM_COMBOBOX:
            return L"combobox";
        case ROLE_SYSTEM_STATICTEXT:
            return L"statictext";
        case ROLE_SYSTEM_PUSHBUTTON:
            return L"pushbutton";
        case ROLE_SYSTEM_LIST:
            return L"list";
        case ROLE_SYSTEM_LISTITEM:
            return L"listitem";
        case ROLE_SYSTEM_GRAPHIC:
            return L"graphic";
        default:
            return L"other";
    }
}

VARIANT Child(long id) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::wstring Text(IAccessible* object, long id,
                  HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR text = nullptr;
    std::wstring result;
    if (SUCCEEDED((object->*get)(Child(id), &text)) && text != nullptr)
        result.assign(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

long Number(IAccessible* object, long id, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
    VARIANT value;
    VariantInit(&value);
    long result = 0;
    if (SUCCEEDED((object->*get)(Child(id), &value)) && value.vt == VT_I4) result = value.lVal;
    VariantClear(&value);
    return result;
}

void PrintChild(IAccessible* object, long id) {
    long x = 0, y = 0, w = 0, h = 0;
    object->accLocation(&x, &y, &w, &h, Child(id));
    wchar_t numbers[96];
    swprintf(numbers, 96, L"\t%08lx\t%ld,%ld,%ld,%ld\t",
             static_cast<unsigned long>(Number(object, id, &IAccessible::get_accState)), x, y, w, h);
    Write(std::to_wstring(id) + L"\t" + RoleName(Number(object, id, &IAccessible::get_accRole)) + L"\t" +
          Text(object, id, &IAccessible::get_accName) + L"\t" + Text(object, id, &IAccessible::get_accValue) +
          numbers + Text(object, id, &IAccessible::get_accDefaultAction) + L"\t" +
          Text(object, id, &IAccessible::get_accDescription) + L"\n");
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) return 2;
    HWND window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) return 1;
    CoInitialize(nullptr);
    int code = 1;
    void* found = nullptr;
    if (SUCCEEDED(
            AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible, &found))) {
        auto* object = static_cast<IAccessible*>(found);
        long count = 0;
        object->get_accChildCount(&count);
        if (argc >= 4 && std::wstring(argv[2]) == L"press") {
            for (long id = 1; id <= count; ++id) {
                if (Text(object, id, &IAccessible::get_accName) != argv[3]) continue;
                const HRESULT result = object->accDoDefaultAction(Child(id));
                std::printf("pressed %ld 0x%08lx\n", id, static_cast<unsigned long>(result));
                code = SUCCEEDED(result) ? 0 : 1;
                break;
            }
        } else {
            for (long id = 0; id <= count; ++id) PrintChild(object, id);
            code = 0;
        }
        object->Release();
    }
    std::fflush(stdout);
    CoUninitialize();
    LocalFree(argv);
    return code;
}
