#!/usr/bin/env python3
"""Draws Quorvel's emblem: a radical sign over a built-up fraction.

Writes the About box's picture (67 x 98, a few colours, transparent), the
desktop icon (64 x 64 on a light rounded tile) and the same icon as SVG.
Run from the repository's root: data/make-emblem.py
"""
import struct
import zlib

NAVY = (0x1F, 0x3A, 0x68)
TEAL = (0x2A, 0x9D, 0x8F)
ORANGE = (0xE7, 0x6F, 0x51)
TILE = (0xF7, 0xF4, 0xEC)

# The emblem on a 60 x 64 design grid: the radical's stroke, then the fraction.
STROKE = 5.0
RADICAL = [(2, 38), (10, 33), (20, 58), (32, 4), (58, 4)]
NUMERATOR = [(37, 13), (51, 13), (51, 26), (37, 26)]
BAR = [(33, 31), (56, 31), (56, 36), (33, 36)]
DENOMINATOR = [(37, 41), (51, 41), (51, 54), (37, 54)]


def segment_quad(a, b, half):
    (x0, y0), (x1, y1) = a, b
    dx, dy = x1 - x0, y1 - y0
    length = (dx * dx + dy * dy) ** 0.5
    nx, ny = -dy / length * half, dx / length * half
    # Lengthened by half the stroke at both ends, so joints close.
    ex, ey = dx / length * half, dy / length * half
    return [(x0 - ex + nx, y0 - ey + ny), (x1 + ex + nx, y1 + ey + ny),
            (x1 + ex - nx, y1 + ey - ny), (x0 - ex - nx, y0 - ey - ny)]


def shapes():
    """(colour, convex polygon) pairs on the design grid, painted in order."""
    out = []
    for a, b in zip(RADICAL, RADICAL[1:]):
        out.append((NAVY, segment_quad(a, b, STROKE / 2)))
    out += [(TEAL, NUMERATOR), (ORANGE, BAR), (TEAL, DENOMINATOR)]
    return out


def inside(poly, x, y):
    sign = 0
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)
        if cross != 0:
            s = 1 if cross > 0 else -1
            if sign == 0:
                sign = s
            elif s != sign:
                return False
    return True


def rounded_tile(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def render(width, height, scale, dx, dy, levels=None, tile=None):
    """RGBA rows; 4 x 4 samples a pixel. levels: coverage steps kept (few colours)."""
    n = 4
    painted = shapes()
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0, 0, 0]
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    x = px + (sx + 0.5) / n
                    y = py + (sy + 0.5) / n
                    colour = None
                    if tile and rounded_tile(x, y, width, tile):
                        colour = TILE
                    gx, gy = (x - dx) / scale, (y - dy) / scale
                    for c, poly in painted:
                        if inside(poly, gx, gy):
                            colour = c
                    if colour:
                        covered += 1
                        acc = [a + c for a, c in zip(acc, colour)]
            if covered == 0:
                row += bytes(4)
                continue
            rgb = [round(a / covered) for a in acc]
            alpha = covered / (n * n)
            if levels:
                alpha = round(alpha * levels) / levels
                # Few colours: an edge pixel takes the colour painted most.
                rgb = min((NAVY, TEAL, ORANGE, TILE),
                          key=lambda c: sum((a - b) ** 2 for a, b in zip(c, rgb)))
            row += bytes(rgb) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return rows


def write_png(path, width, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + r for r in rows)
    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def write_svg(path):
    def hexc(c):
        return "#%02x%02x%02x" % c
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" '
             'viewBox="0 0 64 64">',
             '<rect x="0" y="0" width="64" height="64" rx="10" fill="%s"/>' % hexc(TILE),
             '<g transform="translate(6.4 6.4) scale(0.85)">']
    # The same polygons the pictures are painted from, so every renderer agrees.
    for colour, poly in shapes():
        parts.append('<polygon points="%s" fill="%s"/>'
                     % (" ".join("%.3f,%.3f" % p for p in poly), hexc(colour)))
    parts += ["</g>", "</svg>", ""]
    with open(path, "w") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    # The About box's picture: the grid a pixel to a unit, centred in 67 x 98.
    write_png("src/About/emblem.png", 67, render(67, 98, 1.0, 3.5, 17, levels=4))
    write_png("data/quorvel.png", 64, render(64, 64, 0.85, 6.4, 6.4, tile=10))
    write_svg("data/quorvel.svg")
