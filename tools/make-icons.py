#!/usr/bin/env python3
"""Draws Sorvella's two icons and writes them as .ico files.

res/Sorvella.ico: the application icon, frames 16, 20, 24, 32, 40, 48, 64 and 256 pixels. A
rounded tile in Steam-like blue with two white arrows passing each other: one account out,
another in.
res/Launch.ico:   the Launch button's image, frames 16, 20, 24 and 32: a green play triangle.

Each frame is drawn for its own size, not scaled from another: the straight edges (arrow shafts,
the arrowheads' and the triangle's upright sides) are put on whole pixels of that size, so they
stay sharp; only slanted edges and corners are smoothed (4x4 supersampling). The 32-pixel
application frame and the 16-pixel Launch frame are the original drawings, pixel for pixel.
Every frame is a PNG-compressed 32-bit image, as .ico files allow since Windows Vista: a third
to a tenth of a bitmap frame with its AND mask, the same pixels. Run: python3 tools/make-icons.py
"""
import math
import os
import struct
import zlib

SS = 4  # supersampling per axis
APP_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
LAUNCH_SIZES = (16, 20, 24, 32)


def snap(value):
    """The nearest pixel edge (halves go up)."""
    return math.floor(value + 0.5)


def rounded_rect(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_triangle(px, py, a, b, c):
    def sign(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
    d1, d2, d3 = sign((px, py), a, b), sign((px, py), b, c), sign((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def arrow(size, shaft_top, shaft_x0, shaft_x1, head_x, head_half, tip_x):
    """An arrow at size pixels from its 32-pixel design: shaft 4 high, head 11 high. The
    design size keeps its own coordinates; other sizes put the shaft's edges and the head's
    upright side on whole pixels, the head centred on the shaft."""
    if size == 32:
        middle = shaft_top + 2
        return (shaft_top, shaft_top + 4, shaft_x0, shaft_x1,
                ((head_x, middle - head_half), (head_x, middle + head_half), (tip_x, middle)))
    k = size / 32.0
    top = snap(shaft_top * k)
    bottom = top + max(1, snap(4 * k))
    middle = (top + bottom) / 2.0
    half = head_half * k
    x = snap(head_x * k)
    return (top, bottom, snap(shaft_x0 * k), snap(shaft_x1 * k),
            ((x, middle - half), (x, middle + half), (tip_x * k, middle)))


def app_sampler(size):
    """Colour (r, g, b, a) of the application icon at a point in [0, size)."""
    k = size / 32.0
    # upper arrow pointing right: shaft y 9.5..13.5, x 7..20; head x 19..26.5
    upper = arrow(size, 9.5, 7, 20, 19, 5.5, 26.5)
    # lower arrow pointing left: shaft y 18.5..22.5, x 12..25; head x 13..5.5
    lower = arrow(size, 18.5, 12, 25, 13, 5.5, 5.5)
    radius = 7 * k

    def sample(x, y):
        if not rounded_rect(x, y, size, radius):
            return (0, 0, 0, 0)
        t = y / float(size)
        base = (int(0x1B + (0x2A - 0x1B) * t), int(0x6F + (0x47 - 0x6F) * t), int(0xD9 + (0x9C - 0xD9) * t))
        top, bottom, x0, x1, head = upper
        if (x0 <= x <= x1 and top <= y <= bottom) or in_triangle(x, y, *head):
            return (255, 255, 255, 255)
        top, bottom, x0, x1, head = lower
        if (x0 <= x <= x1 and top <= y <= bottom) or in_triangle(x, y, *head):
            return (0xD8, 0xEC, 0xFF, 255)
        return base + (255,)
    return sample


def launch_sampler(size):
    """The play triangle: upright side at x 4, from y 2 to 14, tip at x 14 (16-pixel design)."""
    k = size / 16.0
    left, top, bottom = snap(4 * k), snap(2 * k), snap(14 * k)
    tip = (snap(14 * k), (top + bottom) / 2.0)

    def sample(x, y):
        if in_triangle(x, y, (left, top), (left, bottom), tip):
            return (0x1E, 0xA4, 0x4B, 255)
        return (0, 0, 0, 0)
    return sample


def render(size, sample):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = sample(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                # straight (not premultiplied) colour, as .ico files hold it
                row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(alpha)),))
        pixels.append(row)
    return pixels


def png_image(size, pixels):
    """RGBA PNG; each row takes the filter that leaves the smallest sum, as encoders usually do."""
    def paeth(a, b, c):
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        return a if pa <= pb and pa <= pc else (b if pb <= pc else c)

    raw = bytearray()
    previous = bytes(size * 4)
    for row in pixels:
        line = bytes(v for px in row for v in px)
        candidates = []
        for kind in range(5):
            out = bytearray()
            for i, v in enumerate(line):
                a = line[i - 4] if i >= 4 else 0
                b = previous[i]
                c = previous[i - 4] if i >= 4 else 0
                predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
                out.append((v - predictor) & 0xFF)
            candidates.append((sum(x if x < 128 else 256 - x for x in out), kind, out))
        _, kind, out = min(candidates)
        raw += bytes((kind,)) + out
        previous = line

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def ico_bytes(frames):
    """frames: (size, pixels) pairs, smallest first."""
    images = [png_image(size, pixels) for size, pixels in frames]
    directory = struct.pack('<HHH', 0, 1, len(frames))
    offset = 6 + 16 * len(frames)
    for (size, _), image in zip(frames, images):
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + b''.join(images)


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res')
    with open(os.path.join(res, 'Sorvella.ico'), 'wb') as f:
        f.write(ico_bytes([(size, render(size, app_sampler(size))) for size in APP_SIZES]))
    with open(os.path.join(res, 'Launch.ico'), 'wb') as f:
        f.write(ico_bytes([(size, render(size, launch_sampler(size))) for size in LAUNCH_SIZES]))


if __name__ == '__main__':
    main()
