#!/usr/bin/env python3
"""Draws the installer's icon and writes it as a Windows .ico file.

MAINICON holds nine images: 48, 32 and 16 pixels, each at 4, 8 and 32 bits per pixel. The design
is a blue tile with a white arrow pointing down into a gold tray: "put this into the game".
The same input always gives the same bytes.

Usage: make-icon.py OUTPUT.ico
"""
import struct
import sys

TRANSPARENT = None
NAVY = (16, 48, 112)
BLUE = (48, 112, 208)
WHITE = (255, 255, 255)
GOLD = (240, 176, 32)
COLOURS = [NAVY, BLUE, WHITE, GOLD]


def colour_at(x, y):
    """The design in a unit square (0..1, y down): the colour there, or TRANSPARENT."""
    margin, radius = 0.04, 0.16
    inner = 1 - 2 * margin
    dx = max(margin + radius - x, 0, x - (margin + inner - radius))
    dy = max(margin + radius - y, 0, y - (margin + inner - radius))
    if x < margin or y < margin or x > 1 - margin or y > 1 - margin or dx * dx + dy * dy > radius * radius:
        return TRANSPARENT
    # The tray: a bar with two short walls.
    if 0.72 <= y <= 0.82 and 0.2 <= x <= 0.8 or 0.6 <= y <= 0.82 and (0.2 <= x <= 0.3 or 0.7 <= x <= 0.8):
        return GOLD
    # The arrow: a shaft and a head.
    if 0.16 <= y <= 0.44 and 0.42 <= x <= 0.58:
        return WHITE
    if 0.4 <= y <= 0.66 and abs(x - 0.5) <= (0.66 - y) * 0.95:
        return WHITE
    edge = min(x - margin, y - margin, 1 - margin - x, 1 - margin - y)
    return BLUE if edge < 0.07 else NAVY


def render(size, samples=4):
    """Rows of (colour, coverage) pixels, top row first; colour is the most sampled opaque one."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            counts = {}
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    counts[c] = counts.get(c, 0) + 1
            opaque = {c: n for c, n in counts.items() if c is not TRANSPARENT}
            coverage = sum(opaque.values()) / samples ** 2
            colour = max(sorted(opaque.items(), key=lambda item: COLOURS.index(item[0])),
                         key=lambda item: item[1])[0] if opaque else NAVY
            row.append((colour, coverage, opaque))
        rows.append(row)
    return rows


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def and_mask(rows, size):
    mask = b""
    for row in reversed(rows):
        bits = 0
        line = bytearray()
        for i, (_, coverage, _) in enumerate(row):
            bits = bits << 1 | (coverage < 0.5)
            if i % 8 == 7:
                line.append(bits)
                bits = 0
        if size % 8:
            line.append(bits << (8 - size % 8))
        mask += padded(bytes(line))
    return mask


def image(size, depth):
    rows = render(size)
    if depth == 32:
        pixels = b""
        for row in reversed(rows):
            for _, coverage, opaque in row:
                total = sum(opaque.values())
                rgb = [round(sum(c[i] * n for c, n in opaque.items()) / total) if total else 0 for i in range(3)]
                pixels += bytes((rgb[2], rgb[1], rgb[0], round(coverage * 255)))
        palette = b""
    else:
        count = 1 << depth
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in COLOURS) + b"\0" * 4 * (count - len(COLOURS))
        pixels = b""
        for row in reversed(rows):
            indices = [COLOURS.index(colour) if coverage >= 0.5 else 0 for colour, coverage, _ in row]
            if depth == 4:
                line = bytes(indices[i] << 4 | indices[i + 1] for i in range(0, size, 2))
            else:
                line = bytes(indices)
            pixels += padded(line)
    mask = and_mask(rows, size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, depth, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + palette + pixels + mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    formats = [(size, depth) for size in (48, 32, 16) for depth in (4, 8, 32)]
    images = [image(size, depth) for size, depth in formats]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for (size, depth), data in zip(formats, images):
        directory += struct.pack("<BBBBHHII", size, size, 16 if depth == 4 else 0, 0, 1, depth, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + b"".join(images))


if __name__ == "__main__":
    main()
