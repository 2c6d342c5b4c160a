#pragma once
// Where the parts of a line go, from their measured widths: the drop-down's item (name, note,
// mark) and a button's icon and caption. Plain C++, so the rules are tested as a table.
namespace ui {

// A span of a line, in device pixels: [left, right). Empty when right <= left.
struct Span {
    float left = 0;
    float right = 0;
    [[nodiscard]] constexpr float Width() const noexcept { return right - left; }
    [[nodiscard]] constexpr bool Empty() const noexcept { return right <= left; }
};

// An item's line: the mark ("Signed in") whole at the right end, the name from the left up to
// the mark (cut with "…" only when it alone does not fit), the note in what is left between
// them, cut with "…", or dropped when not even a few letters fit. Every span lies inside the
// line; edges fall on whole pixels.
struct ItemLine {
    Span name, note, mark;
};
[[nodiscard]] ItemLine LayOutItemLine(Span line, float nameWidth, float noteWidth, float markWidth,
                                      int dpi) noexcept;

// A button's icon and caption side by side, centred together once in the box (kept inside it
// by inset): the icon's span, then the caption's (each empty when there is none).
struct ButtonLine {
    Span icon, caption;
};
[[nodiscard]] ButtonLine LayOutButtonLine(Span box, float iconWidth, float gap, float captionWidth,
                                          float inset) noexcept;

}  // namespace ui
