#pragma once
// Turns the text of Steam's loginusers.vdf into JSON text by fixed byte replacements, and the
// clean-up of the converted text before it is parsed. Plain C++: no Windows calls.
#include <string>
#include <string_view>

// The six replacements, in order, each on the result of the one before. Built for the file's
// own layout (LF line ends, TAB indentation, every key and value quoted).
[[nodiscard]] std::string RewriteVdfAsJson(std::string_view vdf);

// Removes every "?": after the conversion to the ANSI code page these are the replacement
// characters of what the code page cannot hold (the file's own ones are already gone).
void RemoveQuestionMarks(std::string& text) noexcept;

// Removes trailing bytes up to the last "}", at most 100 of them.
void TrimTail(std::string& text) noexcept;
