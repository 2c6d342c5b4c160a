#!/usr/bin/env python3
"""Draws the avatars of the demo accounts and the picture fixtures of the tests, as PNG files.

tests/fixtures/demo/avatarcache/<SteamID64>.png: one 184x184 picture per account of
tests/fixtures/demo/loginusers.vdf, the size Steam caches avatars at. tools/run.sh and the
end-to-end tests copy them into the demo Steam directory's config\\avatarcache. Each is a small
drawn scene (rain, frost, a moon, a sunset), no person's image.

tests/fixtures/avatars/: pictures the decoding tests know pixel by pixel:
  quadrants-184.png, quadrants-32.png  four flat colours, one per quarter (truecolour)
  half-64x48.png                       left half opaque blue, right half transparent red (with
                                       alpha, not square)
  palette-40.png                       a palette image: dark green left, light yellow right
  wide-1025x4.png                      a whole, valid PNG one pixel wider than the limit

Scenes are drawn with 4x4 supersampling. Run: python3 tools/make-avatars.py
"""
import math
import os
import struct
import zlib

SS = 4  # supersampling per axis
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, rows, palette=None):
    """rows: one bytes object per row, already in the colour type's layout (filter 0)."""
    raw = b''.join(b'\x00' + row for row in rows)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, colour_type, 0, 0, 0))
    if palette:
        data += chunk(b'PLTE', b''.join(bytes(c) for c in palette))
    return data + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def render(size, scene):
    """An opaque RGB picture: scene(u, v) gives the colour at a point of the unit square."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    colour = scene((px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size)
                    for i in range(3):
                        acc[i] += colour[i]
            row += bytes(int(round(c / (SS * SS))) for c in acc)
        rows.append(bytes(row))
    return png(size, size, 2, rows)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def segment_distance(u, v, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(u - ax - t * dx, v - ay - t * dy)


def rain(u, v):
    """林小雨: a cloud over falling drops on a teal sky."""
    colour = mix((0x4F, 0xB8, 0xD4), (0x1F, 0x5F, 0x8E), v)
    cloud = ((0.36, 0.40, 0.15), (0.55, 0.33, 0.19), (0.72, 0.42, 0.13), (0.50, 0.45, 0.14))
    if any(math.hypot(u - x, v - y) < r for x, y, r in cloud) and v < 0.52:
        return (0xF4, 0xF8, 0xFB)
    for x, y in ((0.36, 0.64), (0.54, 0.74), (0.70, 0.62), (0.45, 0.86)):
        # A drop: a round foot and a point above it.
        r = 0.045
        if math.hypot(u - x, v - y) < r:
            return (0xD2, 0xEE, 0xFA)
        if y - 3 * r < v < y and abs(u - x) < r * (v - (y - 3 * r)) / (3 * r):
            return (0xD2, 0xEE, 0xFA)
    return colour


def frost(u, v):
    """寒霜Frost: a six-armed snowflake on a night-blue ground."""
    colour = mix((0x27, 0x4C, 0x80), (0x14, 0x22, 0x40), math.hypot(u - 0.5, v - 0.5) * 1.6)
    ice = (0xE6, 0xF6, 0xFF)
    cx, cy, arm = 0.5, 0.5, 0.34
    for k in range(6):
        angle = math.pi / 2 + k * math.pi / 3
        ex, ey = cx + arm * math.cos(angle), cy - arm * math.sin(angle)
        if segment_distance(u, v, cx, cy, ex, ey) < 0.028:
            return ice
        # Two pairs of branches along each arm.
        for along, length in ((0.55, 0.12), (0.8, 0.08)):
            bx, by = cx + arm * along * math.cos(angle), cy - arm * along * math.sin(angle)
            for side in (-1, 1):
                branch = angle + side * math.pi / 4
                tx, ty = bx + length * math.cos(branch), by - length * math.sin(branch)
                if segment_distance(u, v, bx, by, tx, ty) < 0.022:
                    return ice
    if math.hypot(u - cx, v - cy) < 0.06:
        return ice
    return colour


def moon(u, v):
    """老号: a crescent moon and two stars on dusk grey."""
    colour = mix((0x7A, 0x74, 0x8C), (0x3E, 0x3A, 0x4E), v)
    if math.hypot(u - 0.46, v - 0.5) < 0.28 and math.hypot(u - 0.58, v - 0.42) >= 0.24:
        return (0xFF, 0xE9, 0xA8)
    for x, y, r in ((0.74, 0.28, 0.035), (0.80, 0.66, 0.025)):
        if abs(u - x) + abs(v - y) < r:
            return (0xFF, 0xF6, 0xD8)
    return colour


def sunset(u, v):
    """张伟: the sun setting behind two mountains."""
    colour = mix((0xFF, 0xB8, 0x5C), (0xD9, 0x4F, 0x4F), v * 1.3)
    peaks = ((0.30, 0.48, 0.42), (0.72, 0.40, 0.46))
    for x, top, half in peaks:
        if v > top and abs(u - x) < half * (v - top) / (1 - top):
            return mix((0x6A, 0x3D, 0x6E), (0x3A, 0x22, 0x44), v)
    if math.hypot(u - 0.52, v - 0.56) < 0.2:
        return (0xFF, 0xE3, 0x8E)
    return colour


# The demo accounts' keys, as in tests/fixtures/demo/loginusers.vdf.
DEMO = (('76561198012345678', rain), ('76561198087654321', frost),
        ('76561198055511122', moon), ('76561198099988877', sunset))

# The test pictures' colours (R, G, B).
RED, GREEN, BLUE, YELLOW = (200, 30, 30), (30, 160, 60), (40, 70, 200), (230, 200, 40)


def quadrants(size):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            left, top = x < size // 2, y < size // 2
            row += bytes(RED if left and top else GREEN if top else BLUE if left else YELLOW)
        rows.append(bytes(row))
    return png(size, size, 2, rows)


def half_transparent(width, height):
    rows = []
    for _ in range(height):
        row = bytearray()
        for x in range(width):
            row += bytes(BLUE + (255,)) if x < width // 2 else bytes((255, 0, 0, 0))
        rows.append(bytes(row))
    return png(width, height, 6, rows)


def palette_image(size):
    rows = [bytes(0 if x < size // 2 else 1 for x in range(size)) for _ in range(size)]
    return png(size, size, 3, rows, palette=((20, 90, 40), (250, 240, 170)))


def wide(width, height):
    return png(width, height, 2, [bytes(width * 3) for _ in range(height)])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    for key, scene in DEMO:
        write(os.path.join(ROOT, 'tests', 'fixtures', 'demo', 'avatarcache', key + '.png'), render(184, scene))
    fixtures = os.path.join(ROOT, 'tests', 'fixtures', 'avatars')
    write(os.path.join(fixtures, 'quadrants-184.png'), quadrants(184))
    write(os.path.join(fixtures, 'quadrants-32.png'), quadrants(32))
    write(os.path.join(fixtures, 'half-64x48.png'), half_transparent(64, 48))
    write(os.path.join(fixtures, 'palette-40.png'), palette_image(40))
    write(os.path.join(fixtures, 'wide-1025x4.png'), wide(1025, 4))


if __name__ == '__main__':
    main()
