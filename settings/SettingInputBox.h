#pragma once
// The one-line input box of the account menu's settings (备注, 启动参数): a title, a prompt, the
// field holding the current value, selected and with the keyboard focus, and the buttons "确定"
// (the default: Enter) and "取消" (Esc and the close button too).
#include <windows.h>

#include <cstddef>
#include <string>

// Shows the box owned by owner and waits. Returns true when it was closed with "确定", valueWide
// then holding the text typed (line breaks taken out). With maxCodePoints not 0 a longer text is
// refused with the box tooLong (UTF-8) and the input box stays open.
bool AskSettingText(HWND owner, const std::string& title, const std::string& prompt, std::wstring& valueWide,
                    std::size_t maxCodePoints = 0, const std::string& tooLong = {});
