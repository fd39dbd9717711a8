#!/usr/bin/env python3
"""Draws the program's small pictures into resources/app/, and its icon for
the desktop's menus in the usual sizes of the icon theme into resources/icons/.

The pictures are committed; run this again only to change them. Shapes are
rendered with 4x4 supersampling for smooth edges. Icons are written as
classic BMP-in-ICO (32-bit with alpha, or 16 colours); PNGs as RGBA."""
import math
import os
import struct
import sys
import zlib

SS = 4  # supersampling factor


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def shape(self, inside, colour):
        """Paints `colour` where inside(x, y) holds, x/y in pixel units."""
        r, g, b, a = colour
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if not hits:
                    continue
                alpha = a / 255 * hits / (SS * SS)
                br, bg, bb, ba = self.px[y][x]
                ba /= 255
                oa = alpha + ba * (1 - alpha)
                if oa <= 0:
                    continue
                mix = lambda c, d: (c * alpha + d * ba * (1 - alpha)) / oa
                self.px[y][x] = (round(mix(r, br)), round(mix(g, bg)), round(mix(b, bb)), round(oa * 255))

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def circle(self, cx, cy, rad, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad, colour)

    def ring(self, cx, cy, r0, r1, colour):
        self.shape(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        def inside(x, y):
            dx, dy = x1 - x0, y1 - y0
            t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            px, py = x0 + t * dx, y0 + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
        self.shape(inside, colour)

    def polygon(self, pts, colour):
        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self.shape(inside, colour)


def png_bytes(c):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in c.px)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", c.w, c.h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def and_mask(c):
    stride = ((c.w + 31) // 32) * 4
    out = b""
    for row in reversed(c.px):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def ico32_bytes(c):
    header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(c.px) for (r, g, b, a) in row)
    image = header + pixels + and_mask(c)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", c.w, c.h, 0, 0, 1, 32, len(image), 22) + image


PALETTE16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
             (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
             (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def ico4_bytes(c):
    def nearest(p):
        return min(range(16), key=lambda i: sum((p[k] - PALETTE16[i][k]) ** 2 for k in range(3)))
    header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE16)
    stride = ((c.w * 4 + 31) // 32) * 4
    pixels = b""
    for row in reversed(c.px):
        line = bytearray(stride)
        for x, p in enumerate(row):
            idx = nearest(p) if p[3] >= 128 else 0
            line[x // 2] |= idx << (4 if x % 2 == 0 else 0)
        pixels += bytes(line)
    image = header + palette + pixels + and_mask(c)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", c.w, c.h, 16, 0, 1, 4, len(image), 22) + image


WHITE = (255, 255, 255, 255)
INK = (60, 64, 72, 255)
RED = (214, 48, 49, 255)
GOLD = (255, 214, 90, 255)
BLUE = (41, 128, 185, 255)
GREY = (150, 150, 150, 255)


def calendar_icon(n):
    c = Canvas(n, n)
    s = n / 16
    c.rect(1.5 * s, 2.5 * s, 14.5 * s, 14.5 * s, INK)
    c.rect(2.5 * s, 3.5 * s, 13.5 * s, 13.5 * s, WHITE)
    c.rect(2.5 * s, 3.5 * s, 13.5 * s, 6.5 * s, RED)
    for x in (5, 11):
        c.rect((x - 0.75) * s, 1 * s, (x + 0.75) * s, 4.5 * s, INK)
    for row in range(2):
        for col in range(3):
            cx, cy = (4.5 + col * 3.5) * s, (8.5 + row * 2.8) * s
            c.rect(cx - 0.9 * s, cy - 0.8 * s, cx + 0.9 * s, cy + 0.8 * s, (120, 120, 130, 255))
    return c


def exit_icon():
    c = Canvas(16, 16)
    c.circle(8, 8, 7, RED)
    c.ring(8, 8.5, 3.2, 4.6, WHITE)
    c.rect(6.5, 2, 9.5, 6, RED)
    c.rect(7.3, 2.5, 8.7, 8.5, WHITE)
    return c


def settings_icon():
    c = Canvas(16, 16)
    def gear(x, y):
        dx, dy = x - 8, y - 8
        r = math.hypot(dx, dy)
        ang = math.atan2(dy, dx)
        tooth = 6.8 if math.cos(8 * ang) > 0.2 else 5.2
        return 2.4 <= r <= tooth
    c.shape(gear, (90, 96, 110, 255))
    return c


def new_doc():
    c = Canvas(16, 16)
    c.polygon([(2, 1.5), (10.5, 1.5), (14, 5), (14, 14.5), (2, 14.5)], (200, 170, 40, 255))
    c.polygon([(3, 2.5), (10, 2.5), (13, 5.5), (13, 13.5), (3, 13.5)], GOLD)
    c.polygon([(10, 2.5), (13, 5.5), (10, 5.5)], (230, 190, 60, 255))
    c.rect(7.2, 6, 8.8, 12, (46, 160, 67, 255))
    c.rect(5, 8.2, 11, 9.8, (46, 160, 67, 255))
    return c


def text_icon():
    c = Canvas(16, 16)
    c.rect(2, 1.5, 14, 14.5, GREY)
    c.rect(3, 2.5, 13, 13.5, (255, 250, 200, 255))
    for y in (4.5, 7, 9.5, 12):
        c.rect(4.5, y, 11.5 if y < 12 else 9, y + 1, INK)
    return c


def size_grip():
    c = Canvas(15, 16)
    for i, (x, y) in enumerate([(12, 13), (9, 13), (6, 13), (12, 10), (9, 10), (12, 7)]):
        c.rect(x, y, x + 2, y + 2, (110, 110, 110, 255))
        c.rect(x + 0.5, y + 0.5, x + 1.5, y + 1.5, (170, 170, 170, 255))
    return c


def net32():
    c = Canvas(32, 32)
    for ox in (1, 17):
        c.rect(ox, 4, ox + 14, 15, (0, 0, 0, 255))
        c.rect(ox + 1, 5, ox + 13, 14, (0, 128, 128, 255))
        c.rect(ox + 5, 15, ox + 9, 18, (128, 128, 128, 255))
        c.rect(ox + 2, 18, ox + 12, 20, (128, 128, 128, 255))
    c.rect(7, 20, 9, 27, (0, 0, 128, 255))
    c.rect(23, 20, 25, 27, (0, 0, 128, 255))
    c.rect(7, 25, 25, 27, (0, 0, 128, 255))
    c.rect(14, 27, 18, 31, (0, 0, 128, 255))
    return c


# The sizes the desktop's icon theme (hicolor) asks for most.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def main():
    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    out = os.path.join(resources, "app")
    files = {
        "exit.ico": ico32_bytes(exit_icon()),
        "net32.ico": ico4_bytes(net32()),
        "new_doc.png": png_bytes(new_doc()),
        "settings.ico": ico32_bytes(settings_icon()),
        "size.png": png_bytes(size_grip()),
        "text.png": png_bytes(text_icon()),
        "Deskvio.ico": ico32_bytes(calendar_icon(16)),
        "Deskvio32.ico": ico32_bytes(calendar_icon(32)),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name, len(data), file=sys.stderr)
    # The same calendar as the program's own icon, for the menu entry.
    for n in THEME_SIZES:
        name = os.path.join(resources, "icons", "tessivar-%d.png" % n)
        with open(name, "wb") as f:
            f.write(png_bytes(calendar_icon(n)))
        print(os.path.relpath(name, resources), file=sys.stderr)


if __name__ == "__main__":
    main()
