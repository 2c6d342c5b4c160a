// The accessible object behind WM_GETOBJECT: an IAccessible for a window's client area whose
// children are the windowless elements in it. Everything it says is read from the window's
// AccessibleSource on each call; the system's standard object answers for the window itself
// (its parent, its state). All texts are UTF-16 as the elements hold them.
#include <new>

#include "ui/Accessible_win.h"

#include "base/SystemLibrary.h"

namespace ui::detail {

namespace {

// IID_IAccessible, defined here: MinGW's import library entry for it is not usable.
constexpr GUID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// ole32, oleacc and oleaut32 come in with the first request of an accessibility client: a run
// that nobody reads with pays nothing for them at start. Once loaded they stay for the rest of
// the process, since clients may hold our objects until the end.
struct AccessibilityLibrary {
    // Every one of these must resolve: Library() hands out the set only when all six are non-null,
    // so a caller that got a library may call any of them without testing.
    decltype(&::CoInitializeEx) coInitializeEx = nullptr;
    decltype(&::CoUninitialize) coUninitialize = nullptr;
    decltype(&::LresultFromObject) lresultFromObject = nullptr;
    decltype(&::CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&::AccessibleObjectFromWindow) accessibleObjectFromWindow = nullptr;
    decltype(&::SysAllocStringLen) sysAllocStringLen = nullptr;
};

// Casts through void* to turn GetProcAddress's generic function pointer into the exact type; a
// library that failed to load gives null for each of its names instead of a lookup on a null
// module.
template <typename Function>
Function ProcAddress(HMODULE module, const char* name) noexcept {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loads and resolves once, on the first call, in a function-local static; the completeness test
// runs on every call, so one missing entry makes each call return null and AnswerGetObject then
// leaves the message to the system.
const AccessibilityLibrary* Library() noexcept {
    static const AccessibilityLibrary library = [] {
        AccessibilityLibrary loaded;
        HMODULE ole = base::LoadSystemLibrary(L"ole32.dll");
        HMODULE oleacc = base::LoadSystemLibrary(L"oleacc.dll");
        HMODULE oleaut = base::LoadSystemLibrary(L"oleaut32.dll");
        loaded.coInitializeEx = ProcAddress<decltype(loaded.coInitializeEx)>(ole, "CoInitializeEx");
        loaded.coUninitialize = ProcAddress<decltype(loaded.coUninitialize)>(ole, "CoUninitialize");
        loaded.lresultFromObject =
            ProcAddress<decltype(loaded.lresultFromObject)>(oleacc, "LresultFromObject");
        loaded.createStdAccessibleObject =
            ProcAddress<decltype(loaded.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        loaded.accessibleObjectFromWindow =
            ProcAddress<decltype(loaded.accessibleObjectFromWindow)>(oleacc, "AccessibleObjectFromWindow");
        loaded.sysAllocStringLen =
            ProcAddress<decltype(loaded.sysAllocStringLen)>(oleaut, "SysAllocStringLen");
        return loaded;
    }();
    const bool complete =
        library.coInitializeEx != nullptr && library.coUninitialize != nullptr &&
        library.lresultFromObject != nullptr && library.createStdAccessibleObject != nullptr &&
        library.accessibleObjectFromWindow != nullptr && library.sysAllocStringLen != nullptr;
    return complete ? &library : nullptr;
}

// Calls from other processes reach the object through the thread's message loop only when the
// thread is a single-threaded apartment; it becomes one with the first request.
bool comStarted = false;

// S_FALSE means COM was already started on this thread; it still counts, since each successful
// CoInitializeEx needs a matching CoUninitialize in StopAccessibility. Any other result, such as a
// thread already in another apartment mode, leaves comStarted false, so the next request tries
// again.
void StartCom(const AccessibilityLibrary& library) noexcept {
    if (comStarted) return;
    const HRESULT result = library.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted = result == S_OK || result == S_FALSE;
}

// Empty text is answered with S_FALSE and a null BSTR; otherwise the text is copied by length into
// a new BSTR that the client frees.
[[nodiscard]] HRESULT ReturnText(const std::wstring& text, BSTR* out) noexcept {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    *out = Library()->sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetChildId(VARIANT* out, long child) noexcept {
    out->vt = VT_I4;
    out->lVal = child;
}

void SetEmpty(VARIANT* out) noexcept { out->vt = VT_EMPTY; }

// A new object for each WM_GETOBJECT answer, holding only the window handle and the lookup; each
// method finds the source anew, checks the child id against the current child count and reads a
// fresh Description, so only the standard object is kept between calls.
class AccessibleObject final : public IAccessible {
public:
    AccessibleObject(HWND window, AccessibleSourceLookup lookup) noexcept
        : window_(window), lookup_(lookup) {}
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        // IAccessible derives from IDispatch, which derives from IUnknown, so one pointer serves
        // all three interfaces.
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDispatch) || IsEqualIID(id, kIidAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        // A COM object owns itself: the last reference frees it.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // ---- IDispatch: no type information; clients call the methods directly ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // ---- IAccessible ----
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        // The parent is what the system's standard object names for the window; without a standard
        // object there is none to give.
        IAccessible* standard = Standard();
        return standard != nullptr ? standard->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        *count = source->AccessibleChildCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        // Only real children can be objects: 0, the window itself, is refused here, unlike in the
        // other getters.
        if (id <= 0) return E_INVALIDARG;
        // Simple elements are no objects of their own: the client asks this one about them.
        HWND window = source->ChildWindow(id);
        return window != nullptr ? ObjectOfWindow(window, object) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, &Description::name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Text(child, value, &Description::value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return Text(child, text, &Description::description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        SetEmpty(role);
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        if (id < 0) return E_INVALIDARG;
        // The window's own role comes from the source, not from the standard object; a child's
        // comes from its description, and a child the source cannot describe is answered as an
        // invalid argument.
        if (id == CHILDID_SELF) {
            SetChildId(role, source->AccessibleRole());
            return S_OK;
        }
        Description description;
        RECT screen{};
        if (!source->DescribeChild(id, description, screen)) return E_INVALIDARG;
        SetChildId(role, description.role);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        SetEmpty(state);
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        if (id < 0) return E_INVALIDARG;
        // The window's state is left to the system; a child's is only what its Description holds.
        if (id == CHILDID_SELF) {
            IAccessible* standard = Standard();
            return standard != nullptr ? standard->get_accState(child, state) : S_FALSE;
        }
        Description description;
        RECT screen{};
        if (!source->DescribeChild(id, description, screen)) return E_INVALIDARG;
        SetChildId(state, description.state);
        return S_OK;
    }
    // Help, help topics and keyboard shortcuts are never offered: S_FALSE with null outputs.
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override {
        if (help != nullptr) *help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file != nullptr) *file = nullptr;
        if (topic != nullptr) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override {
        if (shortcut != nullptr) *shortcut = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) return E_POINTER;
        SetEmpty(focus);
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        // FocusedChild's -1 makes ChildResult answer S_FALSE with the VARIANT empty; 0 reports the
        // window itself.
        return ChildResult(*source, source->FocusedChild(), focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) return E_POINTER;
        SetEmpty(selection);
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const int selected = source->SelectedChild();
        // Only an id above 0 is a selection; 0 means none and is answered S_FALSE, not as the
        // window itself.
        return selected > 0 ? ChildResult(*source, selected, selection) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return Text(child, action, &Description::defaultAction);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        if (id < 0) return E_INVALIDARG;
        // Selecting the window itself is left to the system; a child's selection goes to the
        // source, whose default SelectChild refuses it.
        if (id == CHILDID_SELF) {
            IAccessible* standard = Standard();
            return standard != nullptr ? standard->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
        }
        return source->SelectChild(id, flags) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        *left = *top = *width = *height = 0;
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        if (id < 0) return E_INVALIDARG;
        RECT screen{};
        // The window itself: its client rectangle mapped to screen coordinates, the RECT passed as
        // its two corner points. Client 0,0,300,200 at screen 100,50 gives left 100, top 50, width
        // 300, height 200.
        if (id == CHILDID_SELF) {
            GetClientRect(window_, &screen);
            MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&screen), 2);
        } else {
            Description description;
            if (!source->DescribeChild(id, description, screen)) return E_INVALIDARG;
        }
        *left = screen.left;
        *top = screen.top;
        *width = screen.right - screen.left;
        *height = screen.bottom - screen.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        SetEmpty(end);
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, start);
        if (id < 0) return E_INVALIDARG;
        const int count = source->AccessibleChildCount();
        // 0 means nothing to go to. From child 3 of 3, NAVDIR_NEXT gives 0 and S_FALSE; from child
        // 1, NAVDIR_PREVIOUS gives 0 too; any other direction from a child also stays at 0.
        int target = 0;
        if (id == CHILDID_SELF) {
            // With no children NAVDIR_FIRSTCHILD gives 0, and NAVDIR_LASTCHILD gives the count,
            // which is then 0 as well.
            if (direction == NAVDIR_FIRSTCHILD) {
                target = count > 0 ? 1 : 0;
            } else if (direction == NAVDIR_LASTCHILD) {
                target = count;
            } else {
                // Among the window's siblings: the system knows those.
                IAccessible* standard = Standard();
                return standard != nullptr ? standard->accNavigate(direction, start, end) : S_FALSE;
            }
        } else if (direction == NAVDIR_NEXT) {
            target = id < count ? id + 1 : 0;
        } else if (direction == NAVDIR_PREVIOUS) {
            target = id - 1;
        }
        return target > 0 ? ChildResult(*source, target, end) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        SetEmpty(child);
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        // ChildAt takes the screen point as the client gave it; its 0 answers with the window
        // itself.
        return ChildResult(*source, source->ChildAt(POINT{x, y}), child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        if (id < 0) return E_INVALIDARG;
        // The window itself has no default action; a child's is handed to the source, which
        // carries it out after this call has returned.
        if (id == CHILDID_SELF) return DISP_E_MEMBERNOTFOUND;
        return source->RequestDefaultAction(id) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    // Names and values cannot be set from outside.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so only Release can end the object; it drops the cached standard object, the one
    // reference this object holds.
    ~AccessibleObject() {
        if (standard_ != nullptr) standard_->Release();
    }

    // IsWindow first: a client may keep this object after the window is gone, and then every call
    // answers RPC_E_DISCONNECTED; the lookup returning null has the same effect.
    [[nodiscard]] AccessibleSource* Source() const noexcept {
        return IsWindow(window_) ? lookup_(window_) : nullptr;
    }

    // The system's object for the same client area, for what the window itself is.
    IAccessible* Standard() noexcept {
        // Created on first use and kept; a failed creation leaves it null, so the next call tries
        // again.
        if (standard_ == nullptr) {
            void* object = nullptr;
            if (SUCCEEDED(
                    Library()->createStdAccessibleObject(window_, OBJID_CLIENT, kIidAccessible, &object))) {
                standard_ = static_cast<IAccessible*>(object);
            }
        }
        return standard_;
    }

    // The child a VARIANT names: 0 for the window itself, -1 when there is no such child.
    [[nodiscard]] static long ChildId(const AccessibleSource& source, const VARIANT& child) noexcept {
        // Any VARIANT type but VT_I4 is refused, VT_EMPTY included. With 5 children, ids 0 to 5
        // pass, while 6 or -2 give -1.
        if (child.vt != VT_I4) return -1;
        const long id = child.lVal;
        return id >= 0 && id <= source.AccessibleChildCount() ? id : -1;
    }

    static HRESULT ObjectOfWindow(HWND window, IDispatch** object) noexcept {
        void* found = nullptr;
        // Asks the system for the child window's own client object; on failure the out pointer is
        // null and S_FALSE tells the client so.
        const HRESULT result = Library()->accessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                                     IID_IDispatch, &found);
        *object = SUCCEEDED(result) ? static_cast<IDispatch*>(found) : nullptr;
        return *object != nullptr ? S_OK : S_FALSE;
    }

    // A child as an answer: its id, or its own object when it is a window of its own.
    HRESULT ChildResult(AccessibleSource& source, int id, VARIANT* out) noexcept {
        // A negative id leaves the VARIANT empty and answers S_FALSE.
        if (id < 0) return S_FALSE;
        if (id > 0) {
            // A child window whose object cannot be had falls back to its plain id, as do
            // windowless children and 0.
            if (HWND window = source.ChildWindow(id)) {
                IDispatch* object = nullptr;
                if (ObjectOfWindow(window, &object) == S_OK) {
                    out->vt = VT_DISPATCH;
                    out->pdispVal = object;
                    return S_OK;
                }
            }
        }
        SetChildId(out, id);
        return S_OK;
    }

    // One text of a child's description; of the window itself only the name (its title).
    HRESULT Text(const VARIANT& child, BSTR* out, std::wstring Description::*field) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        AccessibleSource* source = Source();
        if (source == nullptr) return RPC_E_DISCONNECTED;
        const long id = ChildId(*source, child);
        if (id < 0) return E_INVALIDARG;
        Description description;
        // For the window itself only the name is read; value, description and default action stay
        // empty and so come back as S_FALSE.
        if (id == CHILDID_SELF) {
            if (field == &Description::name) description.name = source->AccessibleName();
        } else {
            RECT screen{};
            // A child the source cannot describe, though its id is within the count, is answered
            // as an invalid argument.
            if (!source->DescribeChild(id, description, screen)) return E_INVALIDARG;
        }
        // The pointer to member picks the one field asked for, so the four text getters share this
        // path.
        return ReturnText(description.*field, out);
    }

    // Starts at 1 for the reference AnswerGetObject holds while handing the object over; it
    // releases that one afterwards.
    LONG references_ = 1;
    HWND window_;
    AccessibleSourceLookup lookup_;
    // Created by Standard() on demand; null until then or while creation fails.
    IAccessible* standard_ = nullptr;
};

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, AccessibleSourceLookup lookup) noexcept {
    // On 64-bit Windows the object id arrives in the low 32 bits.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return 0;
    // Nothing is loaded until a client asks for the client area; a missing function returns 0, so
    // DefWindowProc answers.
    const AccessibilityLibrary* library = Library();
    if (library == nullptr) return 0;
    // COM is started on this thread before the object is turned into an LRESULT for the client.
    StartCom(*library);
    auto* object = new (std::nothrow) AccessibleObject(window, lookup);
    if (object == nullptr) return 0;
    // LresultFromObject takes its own reference for the client, so the creator's reference is
    // released right after, success or not; on failure that release frees the object.
    const LRESULT answer = library->lresultFromObject(kIidAccessible, wParam, object);
    object->Release();
    // A failure comes back as an error code: the system's own answer then.
    return answer > 0 ? answer : 0;
}

void NotifyClientEvent(DWORD event, HWND window, int child) noexcept {
    // A null window or a negative child sends nothing; 0 reports the client area itself.
    if (window != nullptr && child >= 0) NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

void StopAccessibility() noexcept {
    // The flag is cleared first, so a second call does nothing; Library() is non-null here, since
    // comStarted is only set after a complete library was found.
    if (!comStarted) return;
    comStarted = false;
    Library()->coUninitialize();
}

}  // namespace ui::detail
