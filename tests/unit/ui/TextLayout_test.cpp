// Where a line's parts go: the drop-down's name, note and mark, and a button's icon and caption.
#include "ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ui::Span;

struct ItemCase {
    const char* name;
    float left, right;                   // the line
    float nameWidth, noteWidth, markWidth;  // as measured
    int dpi;
    Span name_, note, mark;  // expected; an empty span is {0, 0}
};

std::string Show(Span s) { return "[" + std::to_string(s.left) + ", " + std::to_string(s.right) + ")"; }

// The gap between the parts is 8 px at 96 DPI (12 at 144); a note narrower than 24 px (36) is dropped.
const ItemCase kItemCases[] = {
    {"name alone", 6, 200, 60.4f, 0, 0, 96, {6, 67}, {}, {}},
    {"name and mark", 6, 200, 60, 0, 52.2f, 96, {6, 66}, {}, {147, 200}},
    {"everything fits: the note just before the mark", 6, 260, 60, 80, 52, 96, {6, 66}, {120, 200}, {208, 260}},
    {"the note is cut, never the name", 6, 200, 60, 200, 52, 96, {6, 66}, {74, 140}, {148, 200}},
    {"too little room for the note: dropped", 6, 150, 60, 80, 52, 96, {6, 66}, {}, {98, 150}},
    {"a long name takes everything up to the mark", 6, 200, 400, 80, 52, 96, {6, 140}, {}, {148, 200}},
    {"a long name without a mark: up to the end", 6, 200, 400, 80, 0, 96, {6, 200}, {}, {}},
    {"a note without a mark: at the end", 6, 200, 60, 40, 0, 96, {6, 66}, {160, 200}, {}},
    {"144 DPI", 9, 300, 90, 300, 78, 144, {9, 99}, {111, 210}, {222, 300}},
    {"144 DPI, no room for the note", 9, 200, 90, 300, 78, 144, {9, 99}, {}, {122, 200}},
    {"fractional edges land on whole pixels inside the line", 6.5f, 199.5f, 60, 300, 52, 96,
     {7, 67}, {75, 139}, {147, 199}},
    {"a mark wider than the line stays inside it", 6, 40, 60, 40, 52, 96, {6, 6}, {}, {6, 40}},
};

TEST(TextLayout, TheNameComesFirstAndTheMarkIsWhole) {
    for (const ItemCase& c : kItemCases) {
        const ui::ItemLine line = ui::LayOutItemLine(Span{c.left, c.right}, c.nameWidth, c.noteWidth,
                                                     c.markWidth, c.dpi);
        const auto same = [](Span a, Span b) {
            return (a.Empty() && b.Empty()) || (a.left == b.left && a.right == b.right);
        };
        EXPECT_TRUE(same(line.name, c.name_)) << c.name << ": name " << Show(line.name);
        EXPECT_TRUE(same(line.note, c.note)) << c.name << ": note " << Show(line.note);
        EXPECT_TRUE(same(line.mark, c.mark)) << c.name << ": mark " << Show(line.mark);
        // The rules themselves, whatever the numbers.
        for (const Span s : {line.name, line.note, line.mark}) {
            if (s.Empty()) continue;
            EXPECT_GE(s.left, c.left) << c.name;
            EXPECT_LE(s.right, c.right) << c.name;
            EXPECT_EQ(s.left, std::floor(s.left)) << c.name;
            EXPECT_EQ(s.right, std::floor(s.right)) << c.name;
        }
        if (c.markWidth > 0 && c.markWidth <= c.right - c.left) {
            EXPECT_GE(line.mark.Width(), c.markWidth) << c.name;
        }
        // The name is as wide as its text or as the room up to the mark.
        const float room = (c.markWidth > 0 ? line.mark.left : std::floor(c.right)) - std::ceil(c.left);
        EXPECT_GE(line.name.Width() + 8 * c.dpi / 96.0f + 0.5f, std::min(c.nameWidth, room)) << c.name;
        if (!line.note.Empty()) {
            EXPECT_GT(line.note.left, line.name.right) << c.name;
            if (!line.mark.Empty()) {
                EXPECT_LT(line.note.right, line.mark.left) << c.name;
            }
        }
    }
}

// One centring: the caption's rectangle is as far from the left edge as from the right, with or
// without an icon (a half pixel at most, from whole-pixel edges).
TEST(TextLayout, ButtonCaptionsAreCentredOnce) {
    struct Case {
        const char* name;
        float left, right, icon, gap, caption;
    };
    const Case cases[] = {
        {"OK at 96 DPI", 250, 330, 0, 0, 17.3f},
        {"Cancel at 144 DPI", 300, 435, 0, 0, 52.6f},
        {"Launch with its icon", 28, 108, 16, 4, 38.4f},
        {"Launch with its icon at 144 DPI", 42, 162, 24, 6, 57.7f},
    };
    for (const Case& c : cases) {
        const ui::ButtonLine line = ui::LayOutButtonLine(Span{c.left, c.right}, c.icon, c.gap, c.caption, 2);
        const float start = c.icon > 0 ? line.icon.left : line.caption.left;
        const float leftSpace = start - c.left;
        const float rightSpace = c.right - line.caption.right;
        EXPECT_LE(std::fabs(leftSpace - rightSpace), 1.0f) << c.name << ": " << leftSpace << " / " << rightSpace;
        EXPECT_GE(line.caption.Width(), c.caption) << c.name;
        if (c.icon > 0) {
            EXPECT_EQ(line.icon.Width(), c.icon) << c.name;
            EXPECT_EQ(line.caption.left, line.icon.right + c.gap) << c.name;
        }
    }
    // A caption wider than the button starts inside it and ends at its edge.
    const ui::ButtonLine wide = ui::LayOutButtonLine(Span{0, 40}, 0, 4, 90, 2);
    EXPECT_EQ(wide.caption.left, 2);
    EXPECT_EQ(wide.caption.right, 38);
}

}  // namespace
