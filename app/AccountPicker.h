#pragma once
// The account picker, the two labels beneath it and the avatar beside them.
#include <cstddef>
#include <string>

#include "base/Handles.h"

// Lists the accounts whose credentials Steam keeps and preselects the last one signed in.
void FillAccountPicker();
// Shows the current item's persona name and last sign-in date in the labels, its avatar in
// AvatarPicture.
void ShowAccountDetails();

// Marks the account the Steam client has signed in now: "已登录" at the end of its item, in the
// field while it is shown and in the open list. Returns the client's process, to be waited on
// for its end, empty while no listed account is signed in.
[[nodiscard]] base::UniqueKernelHandle ShowSignedInAccount();

// Whether the window shows the hidden accounts ("显示隐藏的账户"), marked "已隐藏"; the window's
// alone, never stored.
[[nodiscard]] bool ShowingHiddenAccounts() noexcept;
void SetShowingHiddenAccounts(bool show) noexcept;
// The record (position in AccountList) an item shows; 0 for none.
[[nodiscard]] std::size_t RecordOfItem(int index) noexcept;
// Lists the accounts again in the order and visibility the settings give now: the account shown
// stays shown where it still is listed; otherwise the next one in the list's order, else the
// last one before it, else none.
void ListAccountsAgain();
// The labels and the avatar as the window starts, with no account shown.
void ShowNoAccount();

// Reads loginusers.vdf again after an account was forgotten and lists what it holds now: the
// item after the forgotten one (forgottenItem, named forgottenName) is shown, or the one before
// it when it was the last; none at all when the file lists no account.
void ReadAccountsAgain(int forgottenItem, const std::string& forgottenName);

// The avatar file in Steam's cache of the picker item's own record (index from 1); empty when it
// has none there. The cache folder is listed once, when this is first asked: a start-up never
// does, and a cache without files costs the open list nothing more.
[[nodiscard]] std::wstring AvatarFileOfItem(int index);
// Lets go of the Steam directory and the cache's listing kept for that, and forgets which item
// carries the signed-in mark (at the program's end).
void ReleaseAvatarLookup() noexcept;
