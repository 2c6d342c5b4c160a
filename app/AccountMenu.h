#pragma once
// The account field's context menu: shortcuts to the shown account, signing it in in a state,
// and forgetting it on this PC.
#include <windows.h>

#include <string>

#include "base/Handles.h"

// The menu, in this order: "创建桌面快捷方式", "创建隐身登录快捷方式", a separator, "隐身登录",
// "离线模式登录", "在线登录", the game submenus "启动游戏(&G)" and "创建游戏快捷方式(&C)" (GameMenu.h),
// a separator, the account's settings: "备注(&N)…", "置顶(&P)"
// (checked while pinned), "隐藏此账户(&H)" ("取消隐藏(&H)" on a hidden account), "显示隐藏的账户(&V)"
// (checked while on), the submenu "默认登录状态(&S)" with the radio items "不指定(&D)", "在线(&O)",
// "隐身(&I)", "离线(&F)", and "启动参数(&A)…"; a separator, "从此电脑移除账户…". Every item is greyed
// while no account is shown in AccountPicker, but "显示隐藏的账户(&V)".
constexpr UINT kCreateShortcutCommand = 1;
constexpr UINT kCreateInvisibleShortcutCommand = 2;
constexpr UINT kSignInInvisibleCommand = 3;
constexpr UINT kSignInOfflineCommand = 4;
constexpr UINT kSignInOnlineCommand = 5;
constexpr UINT kForgetAccountCommand = 6;
constexpr UINT kNoteCommand = 7;
constexpr UINT kPinCommand = 8;
constexpr UINT kHideCommand = 9;
constexpr UINT kShowHiddenCommand = 10;
constexpr UINT kDefaultStateNoneCommand = 11;
constexpr UINT kDefaultStateOnlineCommand = 12;
constexpr UINT kDefaultStateInvisibleCommand = 13;
constexpr UINT kDefaultStateOfflineCommand = 14;
constexpr UINT kLaunchArgumentsCommand = 15;
[[nodiscard]] base::UniqueMenu BuildAccountFieldMenu();

// Opens that menu at a screen point, owned by MainWindow, and carries out the item chosen.
void ShowAccountFieldMenu(POINT screen);

// Carries out one of the menu's commands for the account shown then; nothing while none is.
void CarryOutAccountMenuCommand(UINT command);

// The menu's last item: asks in a box owned by MainWindow whether to forget the account (its
// AccountName, UTF-8 text), "取消" the default; on "移除" the account is forgotten
// (ForgetShownAccount).
void AskToForgetAccount(const std::string& account);
