// The host as accessibility clients see it: its elements as children of the window's client
// area, described by the elements themselves, with what the host tracks (focus, hot, pressed,
// default) added to their state.
#include <algorithm>

#include "ui/Host_win.h"

namespace ui::detail {

template <typename Visit>
int Host::VisitChildren(Visit&& visit) const noexcept {
    int id = 0;
    const auto isCaptionButton = [this](const Element* element) {
        return std::any_of(
            captionButtons_.begin(), captionButtons_.end(),
            [element](const std::unique_ptr<Element>& button) { return button.get() == element; });
    };
    for (Element* element : elements_) {
        if (element->Role() == 0 || isCaptionButton(element)) continue;
        if (visit(Child{element, nullptr})) return id + 1;
        ++id;
        if (HWND popup = element->OwnedPopup()) {
            if (visit(Child{nullptr, popup})) return id + 1;
            ++id;
        }
    }
    // The caption buttons last, in the order they are seen: minimise, then close.
    Element* caption[2] = {};
    std::size_t count = 0;
    for (const auto& button : captionButtons_) {
        if (count < 2) caption[count++] = button.get();
    }
    if (count == 2 && caption[1]->Bounds().left < caption[0]->Bounds().left)
        std::swap(caption[0], caption[1]);
    for (std::size_t i = 0; i < count; ++i) {
        if (visit(Child{caption[i], nullptr})) return id + 1;
        ++id;
    }
    return 0;
}

Host::Child Host::ChildById(int child) const noexcept {
    Child found;
    int at = 0;
    VisitChildren([&](const Child& candidate) {
        if (++at != child) return false;
        found = candidate;
        return true;
    });
    return found;
}

int Host::ChildIdOf(const Element* element) const noexcept {
    if (element == nullptr) return 0;
    return VisitChildren([element](const Child& child) { return child.element == element; });
}

RECT Host::ToScreen(const RECT& bounds) const noexcept {
    RECT screen = bounds;
    if (window_ != nullptr) MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    return screen;
}

void Host::NotifyElementEvent(DWORD event, const Element* element) const noexcept {
    if (window_ == nullptr) return;
    if (const int child = ChildIdOf(element)) NotifyClientEvent(event, window_, child);
}

int Host::AccessibleChildCount() const {
    int count = 0;
    VisitChildren([&count](const Child&) {
        ++count;
        return false;
    });
    return count;
}

bool Host::DescribeChild(int child, Description& description, RECT& screen) const {
    const Child found = ChildById(child);
    if (found.popup != nullptr) {
        // The popup answers for itself; this is what its parent can say about it.
        description.role = ROLE_SYSTEM_LIST;
        GetWindowRect(found.popup, &screen);
        return true;
    }
    Element* element = found.element;
    if (element == nullptr) return false;
    description.role = element->Role();
    element->Describe(description);
    if (element->IsTabStop()) description.state |= STATE_SYSTEM_FOCUSABLE;
    if (element == focused_ && window_ != nullptr && GetFocus() == window_) {
        description.state |= STATE_SYSTEM_FOCUSED;
    }
    if (element == hot_) description.state |= STATE_SYSTEM_HOTTRACKED;
    if (element == pressed_ && element == hot_) description.state |= STATE_SYSTEM_PRESSED;
    if (element == default_) description.state |= STATE_SYSTEM_DEFAULT;
    if (window_ == nullptr || !IsWindowVisible(window_)) description.state |= STATE_SYSTEM_INVISIBLE;
    // A disabled window (a box open over it, a switch under way) takes no action.
    if (window_ != nullptr && !IsWindowEnabled(window_)) description.state |= STATE_SYSTEM_UNAVAILABLE;
    screen = ToScreen(ToPixels(element->Bounds()));
    return true;
}

HWND Host::ChildWindow(int child) const { return ChildById(child).popup; }

int Host::ChildAt(POINT screen) const {
    if (window_ == nullptr) return -1;
    int found = VisitChildren([&screen](const Child& child) {
        if (child.popup == nullptr) return false;
        RECT rect;
        return GetWindowRect(child.popup, &rect) && PtInRect(&rect, screen);
    });
    if (found != 0) return found;
    POINT point = screen;
    ScreenToClient(window_, &point);
    RECT client;
    GetClientRect(window_, &client);
    if (!PtInRect(&client, point)) return -1;
    // Later elements lie on top of earlier ones; labels count here too.
    const Element* under = nullptr;
    for (auto it = elements_.rbegin(); it != elements_.rend() && under == nullptr; ++it) {
        if ((*it)->Role() == 0) continue;
        const RECT pixels = ToPixels((*it)->Bounds());
        if (PtInRect(&pixels, point)) under = *it;
    }
    return ChildIdOf(under);
}

int Host::FocusedChild() const {
    if (window_ == nullptr || GetFocus() != window_) return -1;
    return ChildIdOf(focused_);
}

bool Host::RequestDefaultAction(int child) {
    const Child found = ChildById(child);
    if (found.element == nullptr || window_ == nullptr || !IsWindowEnabled(window_)) return false;
    Description description;
    found.element->Describe(description);
    if (description.defaultAction.empty()) return false;
    // The element itself travels, not its position, which an open list shifts meanwhile.
    return PostMessageW(window_, kDefaultActionMessage, reinterpret_cast<WPARAM>(found.element), 0) != FALSE;
}

void Host::OnDefaultActionRequest(WPARAM posted) {
    // Carried out only if the element still belongs to the page and the window takes actions:
    // a request posted before a box opened (or a switch began) must not run inside it.
    const auto* wanted = reinterpret_cast<const Element*>(posted);
    if (window_ == nullptr || !IsWindowEnabled(window_)) return;
    for (Element* element : elements_) {
        if (element == wanted) {
            element->DoDefaultAction();
            return;
        }
    }
}

bool Host::SelectChild(int child, long flags) {
    Element* element = ChildById(child).element;
    if (element == nullptr || (flags & SELFLAG_TAKEFOCUS) == 0 || !element->IsTabStop()) return false;
    if (window_ != nullptr && GetFocus() != window_) ::SetFocus(window_);
    SetFocus(element);
    return true;
}

}  // namespace ui::detail
