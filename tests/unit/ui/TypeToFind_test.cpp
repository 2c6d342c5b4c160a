// Finding an item by typing the start of its text: the rule alone, with the time given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/TypeToFind.h"

namespace {

// Items already in upper case, as the control folds them.
const std::vector<std::wstring> kItems = {L"ALICE", L"BOB", L"ANNA", L"ANDY", L"CAROL", L"ALAN", L"爱丽丝"};

bool StartsWith(int row, std::wstring_view text) {
    return std::wstring_view(kItems[static_cast<std::size_t>(row)]).substr(0, text.size()) == text;
}

struct Keystroke {
    wchar_t character;
    std::uint32_t at;  // milliseconds
};

TEST(TypeToFind, FindsTheItemByWhatWasTyped) {
    struct Case {
        const char* name;
        int from;  // row current before the first key, -1: none
        std::vector<Keystroke> keys;
        std::vector<int> rows;  // the answer to each key (-1: stays)
    };
    const Case cases[] = {
        {"first letter: the next item after the current one", 0, {{L'A', 0}}, {2}},
        {"nothing current: from the first item", -1, {{L'A', 0}}, {0}},
        {"the prefix grows from the current item", 4, {{L'A', 0}, {L'N', 300}, {L'D', 600}}, {5, 2, 3}},
        {"a longer prefix keeps the current item when it still fits", 1, {{L'A', 0}, {L'N', 100}}, {2, 2}},
        {"a repeated letter steps through its items",
         0,
         {{L'A', 0}, {L'A', 200}, {L'A', 400}, {L'A', 600}},
         {2, 3, 5, 0}},
        {"wraps past the end", 5, {{L'B', 0}}, {1}},
        {"the only item with the letter stays", 1, {{L'B', 0}}, {1}},
        {"a pause starts a new text", 4, {{L'A', 0}, {L'N', 1001}}, {5, -1}},
        {"within the second it goes on", 4, {{L'A', 0}, {L'N', 1000}}, {5, 2}},
        {"after a pause another text", 0, {{L'A', 0}, {L'B', 1500}, {L'O', 1700}}, {2, 1, 1}},
        {"no item starts with it: nothing moves", 0, {{L'X', 0}}, {-1}},
        {"a prefix no item has, then more of it", 0, {{L'A', 0}, {L'X', 100}, {L'Y', 200}}, {2, -1, -1}},
        {"a two-byte character", 0, {{L'爱', 0}}, {6}},
        {"the clock wraps between two keys", 4, {{L'A', 0xFFFFFF00u}, {L'N', 0x100}}, {5, 2}},
    };
    for (const Case& c : cases) {
        ui::TypeToFind typing;
        int current = c.from;
        std::vector<int> rows;
        for (const Keystroke& key : c.keys) {
            const int row =
                typing.Type(key.character, key.at, static_cast<int>(kItems.size()), current, StartsWith);
            rows.push_back(row);
            if (row >= 0) current = row;
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST(TypeToFind, ResetStartsANewText) {
    ui::TypeToFind typing;
    EXPECT_EQ(typing.Type(L'A', 0, static_cast<int>(kItems.size()), 4, StartsWith), 5);
    typing.Reset();
    EXPECT_TRUE(typing.Typed().empty());
    // "N" alone, not "AN": no item starts with it.
    EXPECT_EQ(typing.Type(L'N', 10, static_cast<int>(kItems.size()), 5, StartsWith), -1);
    EXPECT_EQ(typing.Typed(), L"N");
}

// A Chinese input method in full-width mode types U+FF01 to U+FF5E; each stands for the ASCII
// character 0xFEE0 below it. Everything else is left as it is.
TEST(TypeToFind, FullWidthFormsFoldToASCII) {
    const struct {
        wchar_t typed;
        wchar_t folded;
    } cases[] = {
        {L'\uFF01', L'!'},      {L'ｑ', L'q'},     {L'Ｑ', L'Q'},          {L'＿', L'_'},
        {L'０', L'0'},          {L'\uFF5E', L'~'}, {L'\uFF00', L'\uFF00'}, {L'\uFF5F', L'\uFF5F'},
        {L'\u3000', L'\u3000'}, {L'q', L'q'},      {L'爱', L'爱'},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::FoldFullWidth(c.typed), c.folded) << static_cast<int>(c.typed);
}

TEST(TypeToFind, AnEmptyListFindsNothing) {
    ui::TypeToFind typing;
    EXPECT_EQ(typing.Type(L'A', 0, 0, -1, StartsWith), -1);
}

}  // namespace
