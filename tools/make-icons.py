#!/usr/bin/env python3
"""Draws Sorvella's two icons and writes them as .ico files (32-bit BGRA with an AND mask).

res/Sorvella.ico: the application icon, 32x32. A rounded tile in Steam-like blue with two
white arrows passing each other: one account out, another in.
res/Launch.ico:   the Launch button's 16x16 image, a green play triangle (1,150 bytes).
Drawn with 4x4 supersampling so the edges are smooth. Run: python3 tools/make-icons.py
"""
import math
import os
import struct

SS = 4  # supersampling per axis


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


def app_sample(x, y):
    """Colour (r, g, b, a) of the 32x32 icon at a point in [0, 32)."""
    if not rounded_rect(x, y, 32, 7):
        return (0, 0, 0, 0)
    t = y / 32.0
    base = (int(0x1B + (0x2A - 0x1B) * t), int(0x6F + (0x47 - 0x6F) * t), int(0xD9 + (0x9C - 0xD9) * t))
    # upper arrow pointing right: shaft y 9..13, x 7..20; head x 19..26
    if (7 <= x <= 20 and 9.5 <= y <= 13.5) or in_triangle(x, y, (19, 6), (19, 17), (26.5, 11.5)):
        return (255, 255, 255, 255)
    # lower arrow pointing left: shaft y 18.5..22.5, x 12..25; head x 5.5..13
    if (12 <= x <= 25 and 18.5 <= y <= 22.5) or in_triangle(x, y, (13, 15), (13, 26), (5.5, 20.5)):
        return (0xD8, 0xEC, 0xFF, 255)
    return base + (255,)


def launch_sample(x, y):
    if in_triangle(x, y, (4, 2), (4, 14), (14, 8)):
        return (0x1E, 0xA4, 0x4B, 255)
    return (0, 0, 0, 0)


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


def ico_bytes(size, pixels):
    xor = bytearray()
    for row in reversed(pixels):  # bottom-up rows
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = 0
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32,
                                                             len(image), 6 + 16)
    return directory + image


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'res')
    with open(os.path.join(res, 'Sorvella.ico'), 'wb') as f:
        f.write(ico_bytes(32, render(32, app_sample)))
    with open(os.path.join(res, 'Launch.ico'), 'wb') as f:
        f.write(ico_bytes(16, render(16, launch_sample)))


if __name__ == '__main__':
    main()
