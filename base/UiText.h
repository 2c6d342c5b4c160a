/*
 * Declares every visible text once, in the X-macro list, which is expanded here into the UiText
 * enum and in UiText.cpp into one table per language, so an id and its two texts cannot fall out
 * of step. A caller sets the language with SetUiLanguage and then takes texts by id through Say,
 * SayIn or the wide forms. Texts with placeholders are filled through FillText or SayWith. Adding
 * a text takes one X line. Inserting or removing a line renumbers every later id, so an id's
 * number is only meaningful within one build of the program.
 */
#pragma once
// Every text the program shows, in Simplified Chinese and in English, looked up by one enum.
// Plain C++, so that every folder can take its texts from here; the language is set once at
// start-up. Texts with parts carry placeholders %1, %2, %3 where the parts go (their order may
// differ between the languages).
#include <string>
#include <string_view>

// kChinese comes first, so a value-initialised Language is Chinese, matching the language in force
// before SetUiLanguage is called; SayIn treats every value other than kEnglish as Chinese.
enum class Language { kChinese, kEnglish };

// X(id, Chinese, English). Every text is UTF-8, as the program's texts are; the English ones
// are ASCII but for "…".
// clang-format off
#define SORVELLA_UI_TEXTS(X)                                                                           \
    /* The main window */                                                                              \
    X(kAccountFieldName, "账户", "Account")                                                            \
    X(kNicknameLabel, "用户昵称: ", "Profile name: ")                                                      \
    X(kLastLoginLabel, "上次登入: ", "Last sign-in: ")                                                 \
    X(kLaunchButton, "启动", "Launch")                                                                 \
    X(kNewButton, "新建", "New")                                                                       \
    X(kNewTooltip, "新建用于快速切换的账户", "Add an account for quick switching")                     \
    X(kAboutButton, "关于", "About")                                                                   \
    X(kAvatarName, "头像", "Avatar")                                                                   \
    X(kClosingSteam, "正在关闭 Steam…", "Quitting Steam…")                                              \
    X(kSignedInMark, "已登录", "Signed in")                                                            \
    X(kHiddenMark, "已隐藏", "Hidden")                                                                 \
    X(kDatePattern, "%1年%2月%3日", "%1-%2-%3")                                                        \
    /* The toolkit: buttons and what a screen reader is told */                                        \
    X(kOk, "确认", "OK")                                                                               \
    X(kCancel, "取消", "Cancel")                                                                       \
    X(kPressAction, "按下", "Press")                                                                   \
    X(kOpenAction, "打开", "Open")                                                                     \
    X(kCloseAction, "关闭", "Close")                                                                   \
    X(kClickAction, "单击", "Click")                                                                   \
    X(kMinimizeName, "最小化", "Minimize")                                                             \
    X(kCloseName, "关闭", "Close")                                                                     \
    X(kComponentNotLoaded, "无法加载系统组件", "Can't load a system component")                       \
    X(kOutOfMemoryTitle, "error", "Error")                                                             \
    X(kOutOfMemory, "内存不足", "Out of memory")                                                       \
    /* The notification area */                                                                        \
    X(kSwitchingTip, "正在切换到 %1…", "Switching to %1…")                                             \
    X(kNoAccounts, "无任何账户", "No accounts")                                                        \
    X(kMoreAccounts, "更多账户…", "&More accounts…")                                                    \
    X(kOpenSorvella, "打开 Sorvella", "&Open Sorvella")                                                 \
    X(kPlayByGame, "按游戏启动(&G)", "Play by &game")                                                  \
    X(kStartAtSignIn, "开机时启动", "&Start at sign-in")                                                \
    X(kExit, "退出", "E&xit")                                                                           \
    X(kNameWithDetail, "%1（%2）", "%1 (%2)")                                                          \
    /* The account menu */                                                                             \
    X(kCreateShortcut, "创建桌面快捷方式", "Create &desktop shortcut")                                  \
    X(kCreateInvisibleShortcut, "创建隐身登录快捷方式", "Create &invisible shortcut")                   \
    X(kSignInInvisible, "隐身登录", "Sign in as in&visible")                                               \
    X(kSignInOffline, "离线模式登录", "Sign in &offline")                                               \
    X(kSignInOnline, "在线登录", "Sign in on&line")                                                     \
    X(kPlayGame, "启动游戏(&G)", "&Play game")                                                      \
    X(kCreateGameShortcut, "创建游戏快捷方式(&C)", "&Create game shortcut")                         \
    X(kNoInstalledGames, "无已安装的游戏", "No installed games")                                       \
    X(kReadingGames, "正在读取游戏…", "Reading games…")                                                \
    X(kNoteItem, "备注(&N)…", "&Note…")                                                             \
    X(kPinItem, "置顶(&P)", "Pin to &top")                                                                 \
    X(kHideItem, "隐藏此账户(&H)", "&Hide this account")                                            \
    X(kUnhideItem, "取消隐藏(&H)", "Un&hide")                                                       \
    X(kShowHiddenItem, "显示隐藏的账户(&V)", "Sho&w hidden accounts")                               \
    X(kDefaultStateItem, "默认登录状态(&S)", "Default sign-in &state")                              \
    X(kStateNotSetItem, "不指定(&D)", "&Not set")                                                   \
    X(kStateOnlineItem, "在线(&O)", "&Online")                                                      \
    X(kStateInvisibleItem, "隐身(&I)", "&Invisible")                                                \
    X(kStateOfflineItem, "离线(&F)", "O&ffline")                                                    \
    X(kLaunchArgumentsItem, "启动参数(&A)…", "Launch &arguments…")                                  \
    X(kForgetItem, "从此电脑移除账户…", "&Remove account from this PC…")                                \
    /* The account's settings */                                                                       \
    X(kNoteTitle, "备注", "Note")                                                                      \
    X(kNotePrompt, "备注（最多 64 个字符，留空则删除）", "Note (up to 64 characters; empty removes it)") \
    X(kNoteTooLong, "备注最多 64 个字符", "A note holds at most 64 characters.")                       \
    X(kArgumentsTitle, "启动参数", "Launch arguments")                                                 \
    X(kArgumentsPrompt, "交给 Steam 的参数，例如 -applaunch 440",                                      \
      "Arguments for Steam, for example -applaunch 440")                                               \
    X(kSettingOk, "确定", "OK")                                                                        \
    X(kNotSavedTitle, "设置未保存", "Settings not saved")                                              \
    X(kNotSaved, "设置未保存：%1", "Settings not saved: %1")                                           \
    X(kSettingsUnreadTitle, "无法读取设置", "Can't read settings")                                    \
    X(kSettingsUnread, "无法读取设置：%1", "Can't read settings: %1")                                 \
    X(kSettingsNotUtf8, "不是 UTF-8 文本", "not UTF-8 text")                                           \
    X(kSettingsTooLarge, "大于 1 MB", "larger than 1 MB")                                              \
    X(kSettingsUnparsedLine, "第 %1 行无法识别", "line %1 isn't understood")                          \
    X(kSettingsInUse, "文件正在使用", "the file is in use")                                            \
    X(kSettingsReadOnly, "文件为只读", "the file is read-only")                                        \
    X(kSettingsSeveralLinks, "文件有多个硬链接", "the file has several hard links")                    \
    X(kSettingsUnusableValue, "第 %1 行的 %2 值无法使用", "the value of %2 on line %1 can't be used")  \
    X(kSettingsVirtualStoreCopy, "Windows 另存的副本在 %1，请移到此处",                                 \
      "Windows kept a copy at %1; move it here")                                                       \
    X(kSettingsUnsafeChange, "无法安全修改，文件未改变", "can't be changed safely; the file is unchanged") \
    X(kSettingsWouldBeTooLarge, "文件将超过 1 MB", "would exceed 1 MB")                                \
    X(kSettingsAnotherWriter, "另一个 Sorvella 正在写入", "another Sorvella is writing it")            \
    X(kErrorNumber, "错误 %1", "error %1")                                                             \
    /* Input boxes */                                                                                  \
    X(kInputBoxTitle, "输入框", "Input")                                                               \
    X(kInputBoxPrompt, "请输入内容", "Enter text")                                                     \
    X(kNewAccountTitle, "输入Steam帐号", "Enter Steam account")                                        \
    X(kNewAccountPrompt,                                                                               \
      "1.请输入用于快速切换的Steam帐号-->新建\r\n2.正常登入Steam\r\n3.正常退出\r\n4.再次运行本程序",   \
      "1. Type the Steam account name and click New\r\n2. Sign in to Steam as usual\r\n"               \
      "3. Quit Steam as usual\r\n4. Run Sorvella again")                                               \
    /* Desktop shortcuts */                                                                            \
    X(kInvisibleShortcutWord, "隐身", "invisible")                                                     \
    X(kShortcutDescription, "切换到 Steam 账户 %1 并启动 Steam",                                       \
      "Switch to Steam account %1 and start Steam")                                                    \
    X(kInvisibleShortcutDescription, "切换到 Steam 账户 %1 并隐身登录 Steam",                          \
      "Switch to Steam account %1 and sign in invisible")                                              \
    X(kGameShortcutDescription, "切换到 Steam 账户 %1 并启动 %2",                                      \
      "Switch to Steam account %1 and start %2")                                                       \
    X(kQuoted, "“%1”", "\"%1\"")                                                                       \
    X(kProgramPathUnread, "无法读取本程序的路径", "Can't read this program's path")                   \
    X(kShortcutNotCreated, "无法创建快捷方式%1", "Can't create the shortcut %1")                      \
    X(kShortcutNotWritten, "无法写入快捷方式%1", "Can't write the shortcut %1")                       \
    X(kNoDesktop, "找不到桌面文件夹", "Can't find the desktop folder")                                \
    X(kWithErrorNumber, "%1（错误 %2）", "%1 (error %2)")                                              \
    X(kWithReason, "%1：%2", "%1: %2")                                                                 \
    X(kShortcutCreatedTitle, "已创建快捷方式", "Shortcut created")                                     \
    X(kShortcutCreated, "已在桌面创建“%1”，打开它即切换到这个账户",                                    \
      "\"%1\" is on the desktop. Open it to switch to this account.")                                  \
    X(kGameShortcutCreated, "已在桌面创建“%1”，打开它即切换到这个账户并启动 %2",                       \
      "\"%1\" is on the desktop. Open it to switch to this account and start %2.")                     \
    /* Start at sign-in */                                                                             \
    X(kNoStartAtSignInTitle, "无法设置开机时启动", "Can't start at sign-in")                          \
    X(kRunsFromTemporaryFolder,                                                                        \
      "Sorvella 正在临时文件夹中运行，重新启动后可能不存在。请先将 Sorvella.exe 放到固定的文件夹中。", \
      "Sorvella runs from a temporary folder, which may be gone after a restart. Move Sorvella.exe "   \
      "to a lasting folder first.")                                                                    \
    X(kRunCommandTooLong, "程序路径或参数过长，无法开机启动",                                          \
      "The program's path or arguments are too long to start at sign-in.")                             \
    X(kWriteFailed, "写入失败", "Write failed")                                                        \
    /* Start-up and the account list */                                                                \
    X(kFailedTitle, "失败", "Error")                                                                   \
    X(kInvalidStateTitle, "无效的状态", "Invalid state")                                               \
    X(kUnknownState, "未知的登录状态：%1（可用 online、invisible、offline）",                          \
      "Unknown sign-in state: %1 (use online, invisible or offline)")                                  \
    X(kInvalidGameTitle, "无效的游戏", "Invalid game")                                                 \
    X(kUnknownGame, "未知的游戏编号：%1", "Unknown game number: %1")                                   \
    /* -list: one line on the standard error */                                                        \
    X(kListNoSteamFolder, "找不到 Steam 文件夹：%1", "Steam folder not found: %1")                     \
    X(kListAccountFileUnread, "无法读取 loginusers.vdf：%1", "loginusers.vdf unreadable: %1")          \
    X(kSteamFolderUnread, "Steam目录读取失败", "Can't read the Steam folder")                         \
    X(kAccountListUnread, "数据解析失败", "Can't read the account list")                              \
    X(kAccountFileUnread, "数据解析失败 / 本机无任何可用的账户信息",                                   \
      "Can't read the account list, or this PC has no Steam accounts")                                \
    /* Forgetting an account */                                                                        \
    X(kForgetTitle, "移除账户", "Remove account")                                                      \
    X(kForgetAccept, "移除", "&Remove")                                                                 \
    X(kForgetQuestion,                                                                                 \
      "从此电脑的 Steam 账户列表中移除“%1”？Steam 将不再列出此账户；原文件另存为 "                     \
      "loginusers.vdf.sorvella.‹日期-时间›.removed。",                                                 \
      "Remove \"%1\" from this PC's list of Steam accounts? Steam will no longer list this account; "  \
      "the old file is kept as loginusers.vdf.sorvella.‹date-time›.removed.")                          \
    X(kForgetStopsClient, "\nSteam 将先退出，完成后重新启动。",                                        \
      "\nSteam will quit first and start again afterwards.")                                           \
    X(kForgetSignsOut, "\n此账户将退出登录。", "\nThis account will be signed out.")                   \
    X(kForgetFailedTitle, "无法移除账户", "Can't remove account")                                     \
    X(kForgetFailed, "无法移除账户：%1（%2）", "Can't remove account: %1 (%2)")                       \
    /* The switch */                                                                                   \
    X(kStateTitle, "无法设置登录状态", "Can't set sign-in state")                                     \
    X(kStateNotSet, "无法设置登录状态：%1", "Can't set the sign-in state: %1")                        \
    X(kAccountNotListed, "账户不在 loginusers.vdf 中", "The account isn't in loginusers.vdf")         \
    X(kRegistryNotWritten, "账号数据写入注册表失败,请检查安全软件是否阻止 / 重试!",                     \
      "Couldn't write the account to the registry. Check whether security software blocks it, "      \
      "then try again.")                                                                               \
    X(kStartFailedTitle, "运行失败", "Start failed")                                                   \
    X(kStartFailed, "Steam主进程运行失败,请尝试手动运行!", "Steam didn't start. Try starting it yourself.") \
    X(kSteamStillRunningTitle, "Steam仍在运行", "Steam is still running")                              \
    X(kSteamStillRunning, "请先退出Steam!", "Quit Steam first.")                                       \
    X(kNoAccountsText, "无任何账户时请点击新建并正常登录一次!",                                        \
      "There are no accounts yet. Click New and sign in to Steam once.")                               \
    X(kCannotAddTitle, "无法新建", "Can't add account")                                               \
    X(kCannotAdd, "系统缺少任务对话框组件(Common Controls 6),无法输入Steam帐号!",                      \
      "This system lacks the task dialog component (Common Controls 6), so no account name can be "   \
      "entered.")                                                                                      \
    X(kNotQuitTitle, "Steam 未退出", "Steam didn't quit")                                             \
    X(kNotQuitText,                                                                                    \
      "Steam 在 10 秒内没有退出，可能仍在保存文件。\n"                                                 \
      "强制结束可能使 Steam 正在写入的文件不完整；Sorvella 会检查 loginusers.vdf、config.vdf 和 "      \
      "localconfig.vdf，并在需要时恢复。\n"                                                            \
      "选择“取消”不会强制结束，但 Steam 仍可能自行退出。",                                             \
      "Steam didn't quit within 10 seconds and may still be saving files.\n"                          \
      "Forcing it to quit may leave the files it is writing incomplete; Sorvella checks "              \
      "loginusers.vdf, config.vdf and localconfig.vdf and restores them where needed.\n"               \
      "Cancel doesn't force Steam to quit, but Steam may still quit by itself.")                      \
    X(kForceQuit, "强制结束(&F)", "&Force quit")                                                    \
    /* Steam's files left unwritten */                                                                 \
    X(kUnwrittenTitle, "部分 Steam 文件未写入", "Some Steam files weren't written")                   \
    X(kReasonReadOnly, "只读", "read-only")                                                            \
    X(kReasonDoesNotRead, "无法读取", "can't be read")                                                \
    X(kReasonHeld, "被占用", "in use")                                                                 \
    X(kReasonChangedMeanwhile, "写入时被更改", "changed while being written")                          \
    X(kReasonWriteFailed, "写入失败", "write failed")                                                  \
    X(kReasonSeveralLinks, "有多个硬链接", "has several hard links")                                   \
    X(kReasonOutOfMemory, "内存不足", "out of memory")                                                 \
    X(kReasonNotPutBackCopyKept, "恢复失败，原内容已保存为 ", "not restored; its content was saved as ") \
    X(kReasonNotPutBackCopyLost, "恢复失败，未能保存原内容", "not restored; its content couldn't be saved") \
    X(kReasonNotPutBack, "未恢复", "not restored")                                                     \
    X(kReasonPutBackSteamsCopyKept, "已恢复，Steam 写入的内容已保存为 ",                               \
      "restored; what Steam wrote was saved as ")                                                      \
    X(kReasonAccountNotFound, "未找到此账户", "account not found")                                     \
    X(kCopyKept, "，原内容已保存为 ", "; its content was saved as ")                                   \
    X(kCopyLost, "，未能保存原内容", "; its content couldn't be saved")                               \
    X(kReasonsJoined, "；", "; ")                                                                      \
    X(kOtherSession, "Steam 正在另一个 Windows 会话中运行", "Steam is running in another Windows session") \
    X(kMayAskForAccount, "\nSteam 启动时可能会要求选择账户。", "\nSteam may ask for an account when it starts.")
// clang-format on

namespace base {

// An id's value is its zero-based position in the list: kAccountFieldName is 0 and kNicknameLabel
// 1. kCount, placed after the expansion, equals the number of X lines, so it sizes and checks the
// tables in UiText.cpp and marks the first value outside them. The unsigned short base gives room
// for up to 65535 ids, well above the list's length.
enum class UiText : unsigned short {
// Keeps only the first argument of each X line, so the enum receives the ids in the same order the
// tables receive their texts; the texts themselves play no part in this expansion.
#define SORVELLA_UI_TEXT_ID(id, chinese, english) id,
    // In the list, an & before a letter marks that letter as the access key of a menu item or
    // button, and "&&" is not used anywhere. In the Chinese texts the key letter follows in
    // parentheses, as in 按游戏启动(&G). Texts that open with \n begin a new line when placed after
    // another text. The kReason…CopyKept and kCopyKept texts end with "as " or 为, ready for a file
    // name to follow. kNewAccountPrompt separates its steps with \r\n.
    SORVELLA_UI_TEXTS(SORVELLA_UI_TEXT_ID)
#undef SORVELLA_UI_TEXT_ID
        kCount
};

// The language the program shows its texts in; Chinese until set.
void SetUiLanguage(Language language) noexcept;
// Returns what the last SetUiLanguage call stored, or kChinese if none has run. The value is a
// plain variable read and written without synchronisation. Setting it before any other thread
// takes texts keeps every reader on the same language.
[[nodiscard]] Language UiLanguage() noexcept;

// The text in the current language, and in a given one.
[[nodiscard]] const char* Say(UiText id) noexcept;
// SayIn never returns null: an id beyond the tables gives "", and any language but kEnglish gives
// the Chinese text. The pointer is to a string literal that lives for the whole process, so
// callers may keep it without copying. Say reads the current language at each call, so a text
// taken before SetUiLanguage stays in the language that applied then.
[[nodiscard]] const char* SayIn(Language language, UiText id) noexcept;

// The pattern with %1, %2, %3 replaced by the parts, in one pass: a part that holds "%2" itself
// stays as it is. A placeholder without a part becomes empty.
[[nodiscard]] std::string FillText(std::string_view pattern, std::string_view first,
                                   std::string_view second = {}, std::string_view third = {});
// FillText over the current language's text.
[[nodiscard]] std::string SayWith(UiText id, std::string_view first, std::string_view second = {},
                                  std::string_view third = {});

// The text in UTF-16 for the system's W functions (base/UiText_win.cpp).
[[nodiscard]] std::wstring SayWide(UiText id);
// SayWideWith accepts two parts, enough for texts whose placeholders stop at %2, such as
// kWithErrorNumber or kGameShortcutDescription; kDatePattern, which uses %3, needs SayWith's third
// part. SayWideInto is noexcept and writes into the caller's buffer, so it can still produce a
// text when allocating the std::wstring of SayWide could throw.
[[nodiscard]] std::wstring SayWideWith(UiText id, std::wstring_view first, std::wstring_view second = {});
// The text in UTF-16 into a buffer of the caller's, without allocating (the out-of-memory box);
// cut to fit, always ended by a zero.
void SayWideInto(UiText id, wchar_t* buffer, int units) noexcept;

}  // namespace base
