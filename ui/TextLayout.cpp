#include "ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "ui/Dpi.h"

namespace ui {

namespace {
// Between the name, the note and the mark, at 96 DPI.
constexpr int kGap = 8;
// A note narrower than this (a letter or two and "…") says nothing: it is dropped.
constexpr int kShortestNote = 24;
}  // namespace

ItemLine LayOutItemLine(Span line, float nameWidth, float noteWidth, float markWidth, int dpi) noexcept {
    ItemLine out;
    line.left = std::ceil(line.left);
    line.right = std::max(line.left, std::floor(line.right));
    const float gap = static_cast<float>(ScaleEdge(kGap, dpi));
    float end = line.right;  // where the name and the note must stop
    if (markWidth > 0) {
        out.mark = {std::max(line.left, line.right - std::ceil(markWidth)), line.right};
        end = std::max(line.left, out.mark.left - gap);
    }
    out.name = {line.left, std::min(end, line.left + std::ceil(nameWidth))};
    if (noteWidth > 0) {
        const Span room{out.name.right + gap, end};
        if (room.Width() >= static_cast<float>(ScaleEdge(kShortestNote, dpi)))
            out.note = {std::max(room.left, room.right - std::ceil(noteWidth)), room.right};
    }
    if (out.note.Empty()) out.note = {};
    return out;
}

ButtonLine LayOutButtonLine(Span box, float iconWidth, float gap, float captionWidth, float inset) noexcept {
    ButtonLine out;
    if (iconWidth <= 0 || captionWidth <= 0) gap = 0;
    const float total = iconWidth + gap + std::ceil(captionWidth);
    const float left = std::max(box.left + inset, std::floor(box.left + (box.Width() - total) / 2));
    const float right = box.right - inset;
    if (iconWidth > 0) out.icon = {left, std::min(right, left + iconWidth)};
    if (captionWidth > 0) {
        const float start = iconWidth > 0 ? left + iconWidth + gap : left;
        out.caption = {std::min(start, right), std::min(right, start + std::ceil(captionWidth))};
    }
    return out;
}

}  // namespace ui
