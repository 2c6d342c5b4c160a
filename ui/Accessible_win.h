#pragma once
// What the toolkit tells screen readers (ui/Accessible_win.cpp): the description an element
// gives of itself, the source a window's accessible object reads, and answering WM_GETOBJECT.
#include <windows.h>
// IAccessible and the ROLE_SYSTEM_ and STATE_SYSTEM_ values.
#include <oleacc.h>

#include <string>

namespace ui::detail {

// What an element tells accessibility clients about itself. A role of 0 keeps it out of the
// accessible tree. The host adds what it tracks itself: focus, hot, pressed, default.
struct Description {
    long role = 0;  // ROLE_SYSTEM_*
    std::wstring name;
    std::wstring value;
    std::wstring description;
    std::wstring defaultAction;  // empty: none
    long state = 0;              // STATE_SYSTEM_* the element knows of (expanded, collapsed, ...)
};

// Posted to a window of the toolkit to carry out a child's default action for an accessibility
// client once its call has returned; wParam is the child id.
constexpr UINT kDefaultActionMessage = WM_APP + 1;

// What the accessible object of a window reads from the window's owner. Children count from 1;
// 0 (CHILDID_SELF) is the window's client area itself.
class AccessibleSource {
public:
    [[nodiscard]] virtual long AccessibleRole() const = 0;
    [[nodiscard]] virtual std::wstring AccessibleName() const = 0;
    [[nodiscard]] virtual int AccessibleChildCount() const = 0;
    // False when there is no such child. screen: where it is on the screen.
    virtual bool DescribeChild(int child, Description& description, RECT& screen) const = 0;
    // A child that is a window of its own (with its own accessible object); null for the others.
    [[nodiscard]] virtual HWND ChildWindow(int) const { return nullptr; }
    // The child at a point of the screen; 0 for the window itself.
    [[nodiscard]] virtual int ChildAt(POINT screen) const = 0;
    // The child with the keyboard focus; 0: the window itself; -1: the window has no focus.
    [[nodiscard]] virtual int FocusedChild() const = 0;
    // The selected child, 0 for none.
    [[nodiscard]] virtual int SelectedChild() const { return 0; }
    // Carries out the child's default action after the client has had its answer (the action
    // may open a modal box or end the program); false when the child has none.
    virtual bool RequestDefaultAction(int child) = 0;
    // SELFLAG_* on a child; false when not supported.
    virtual bool SelectChild(int, long) { return false; }

protected:
    ~AccessibleSource() = default;
};
// Finds the source of a window again on each call, so an object that outlives its window
// answers "not connected" instead of reaching freed memory.
using AccessibleSourceLookup = AccessibleSource* (*)(HWND window);

// Answers WM_GETOBJECT: OBJID_CLIENT with our own object, everything else left to the system
// (returns 0 then, and the caller passes the message on to DefWindowProc).
[[nodiscard]] LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam,
                                      AccessibleSourceLookup lookup) noexcept;
// NotifyWinEvent for one child of a window's client area.
void NotifyClientEvent(DWORD event, HWND window, int child) noexcept;
// Ends what answering accessibility clients started (COM on this thread), at the module's end.
void StopAccessibility() noexcept;

}  // namespace ui::detail
