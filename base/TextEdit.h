#pragma once
// One edit of a text: length bytes at offset replaced by value. Plans of file patches are lists of
// these, in ascending offset order and not overlapping. Plain C++.
#include <cstddef>
#include <string>

namespace base {

struct TextEdit {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string value;
};

}  // namespace base
