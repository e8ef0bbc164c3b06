#!/usr/bin/env python3
# Draws Lumeko's own toolbar pictures (tb00.png ... tb18.png, 16 x 16, with @2x twins at 32 x 32)
# and the "ZOOM" and "MOVE" cursors (32 x 32, @2x at 64 x 64) from simple shapes, anti-aliased
# by supersampling. Only the standard library is needed: run it again after changing a shape.
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CURSORS = os.path.join(os.path.dirname(HERE), "cursors")

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (110, 110, 110, 255)
LIGHT = (235, 235, 235, 255)
BLUE = (40, 90, 200, 255)
SKY = (120, 170, 235, 255)
GREEN = (30, 150, 60, 255)
RED = (200, 50, 40, 255)
YELLOW = (240, 200, 70, 255)
BROWN = (150, 100, 50, 255)
PAPER = (250, 250, 245, 255)


def seg_dist(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length))
    cx, cy = x0 + t * dx, y0 + t * dy
    return math.hypot(px - cx, py - cy)


def inside_poly(px, py, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


# Shapes: functions of a point in the picture's own units (16 for buttons, 32 for cursors).
def rect(x0, y0, x1, y1, colour):
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour)


def frame(x0, y0, x1, y1, w, colour):
    def hit(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        return x < x0 + w or x > x1 - w or y < y0 + w or y > y1 - w
    return (hit, colour)


def line(x0, y0, x1, y1, w, colour):
    return (lambda x, y: seg_dist(x, y, x0, y0, x1, y1) <= w / 2, colour)


def polyline(pts, w, colour):
    def hit(x, y):
        return any(seg_dist(x, y, *pts[i], *pts[i + 1]) <= w / 2 for i in range(len(pts) - 1))
    return (hit, colour)


def disc(cx, cy, r, colour):
    return (lambda x, y: math.hypot(x - cx, y - cy) <= r, colour)


def ring(cx, cy, r, w, colour):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2, colour)


def poly(pts, colour):
    return (lambda x, y: inside_poly(x, y, pts), colour)


def arc(cx, cy, r, a0, a1, steps=12):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def render(shapes, units, pixels, samples=4):
    scale = units / pixels
    rows = []
    for py in range(pixels):
        row = bytearray()
        for px in range(pixels):
            r = g = b = a = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for hit, c in shapes:
                        if hit(x, y):
                            colour = c
                    if colour:
                        alpha = colour[3] / 255
                        r += colour[0] * alpha
                        g += colour[1] * alpha
                        b += colour[2] * alpha
                        a += alpha
            n = samples * samples
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) // 4
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def magnifier(sign):
    shapes = [disc(6.5, 6.5, 4.6, SKY), ring(6.5, 6.5, 4.6, 1.6, BLACK), line(10, 10, 14.5, 14.5, 2.6, BLACK)]
    shapes.append(line(4.3, 6.5, 8.7, 6.5, 1.5, BLACK))
    if sign == "+":
        shapes.append(line(6.5, 4.3, 6.5, 8.7, 1.5, BLACK))
    return shapes


def page(x0=3, y0=1, x1=13, y1=15):
    return [rect(x0, y0, x1, y1, PAPER), frame(x0, y0, x1, y1, 1, GREY)]


def clipboard():
    return [rect(2.5, 2.5, 12.5, 15, BROWN), rect(4, 4.5, 11, 13.5, PAPER),
            rect(5, 1.2, 10, 4, GREY), line(5.5, 7, 9.5, 7, 1, GREY), line(5.5, 9.5, 9.5, 9.5, 1, GREY)]


def printer():
    return [rect(4, 1.5, 12, 7, PAPER), frame(4, 1.5, 12, 7, 1, GREY), rect(1.5, 6, 14.5, 12, GREY),
            rect(2.5, 7, 13.5, 11, LIGHT), rect(4, 10, 12, 15, PAPER), frame(4, 10, 12, 15, 1, GREY),
            disc(12, 8.5, 0.9, GREEN)]


def chevrons(direction, count):
    shapes = []
    offsets = [0] if count == 1 else [-2.5, 2.5]
    for off in offsets:
        cx = 8 + off
        if direction < 0:
            pts = [(cx + 2, 3), (cx - 3, 8), (cx + 2, 13)]
        else:
            pts = [(cx - 2, 3), (cx + 3, 8), (cx - 2, 13)]
        shapes.append(polyline(pts, 2.2, BLUE))
    return shapes


BUTTONS = [
    magnifier("+"),
    magnifier("-"),
    [poly([(1, 4), (6, 4), (7.5, 5.5), (15, 5.5), (15, 14), (1, 14)], BROWN),
     poly([(1, 14), (3.5, 7.5), (15.5, 7.5), (15, 14)], YELLOW)],
    clipboard(),
    clipboard() + [line(12, 9, 12, 15, 2, GREEN), line(9, 12, 15, 12, 2, GREEN)],
    page(2, 1, 12, 15) + [line(4, 4, 10, 4, 1, BLUE), line(4, 6.5, 10, 6.5, 1, BLUE), line(4, 9, 8, 9, 1, BLUE),
                          poly([(10, 9), (15.5, 9), (12.75, 14)], GREEN)],
    [rect(1.5, 1.5, 14.5, 14.5, BLUE), rect(4, 1.5, 12, 6.5, LIGHT), rect(9.5, 2.3, 11, 5.7, BLUE),
     rect(3.5, 9, 12.5, 14.5, PAPER), line(5, 11, 11, 11, 1, GREY), line(5, 13, 11, 13, 1, GREY)],
    page(1.5, 1, 14.5, 15) + [rect(3.5, 3, 7.5, 13, SKY), rect(8.5, 3, 12.5, 13, SKY)],
    [polyline([(2, 14.5), (8, 1.5), (14, 14.5)], 2.2, BLACK), line(4.6, 10, 11.4, 10, 1.8, BLACK)],
    page() + [rect(4.5, 2.5, 11.5, 4.5, BLUE), rect(4.5, 11.5, 11.5, 13.5, BLUE),
              line(5, 7, 11, 7, 1, GREY), line(5, 9, 11, 9, 1, GREY)],
    [poly([(1, 2), (15, 2), (9.5, 8.5), (9.5, 14.5), (6.5, 12.5), (6.5, 8.5)], SKY),
     polyline([(1, 2), (15, 2), (9.5, 8.5), (9.5, 14.5), (6.5, 12.5), (6.5, 8.5), (1, 2)], 1.2, BLUE)],
    printer() + [ring(12.5, 12.5, 2.2, 1.6, BLACK), disc(12.5, 12.5, 0.8, BLACK)],
    page(1.5, 1, 11.5, 15) + [line(3.5, 4, 9.5, 4, 1, GREY), line(3.5, 6.5, 9.5, 6.5, 1, GREY),
                              line(6.5, 14, 14.5, 6, 3, YELLOW), line(6.5, 14, 7.6, 12.9, 3, BLACK),
                              line(13.6, 6.9, 14.5, 6, 3, RED)],
    printer(),
    [disc(8, 8, 7, BLUE), polyline(arc(8, 6, 2.6, 180, 405) + [(8, 9.6)], 1.9, WHITE), disc(8, 12.2, 1.1, WHITE)],
    chevrons(-1, 2),
    chevrons(-1, 1),
    chevrons(1, 1),
    chevrons(1, 2),
]


def zoom_cursor():
    # Lens centred on the hot spot (9, 9) of the 32-unit picture.
    return [ring(9, 9, 7, 3.4, WHITE), line(14, 14, 24, 24, 6, WHITE),
            disc(9, 9, 6, (255, 255, 255, 160)), ring(9, 9, 7, 1.8, BLACK), line(14, 14, 23.5, 23.5, 3.6, BLACK),
            line(5.5, 9, 12.5, 9, 1.6, BLACK), line(9, 5.5, 9, 12.5, 1.6, BLACK)]


def move_cursor():
    c = 16
    shapes = []
    for colour, grow in ((WHITE, 1.4), (BLACK, 0)):
        shapes.append(line(c - 10, c, c + 10, c, 2 + grow * 2, colour))
        shapes.append(line(c, c - 10, c, c + 10, 2 + grow * 2, colour))
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            tip = (c + dx * (13 + grow), c + dy * (13 + grow))
            base = 8 - grow
            side = 4 + grow
            a = (c + dx * base - dy * side, c + dy * base - dx * side)
            b = (c + dx * base + dy * side, c + dy * base + dx * side)
            shapes.append(poly([tip, a, b], colour))
    return shapes


def main():
    for i, shapes in enumerate(BUTTONS):
        write_png(os.path.join(HERE, "tb%02d.png" % i), render(shapes, 16, 16))
        write_png(os.path.join(HERE, "tb%02d@2x.png" % i), render(shapes, 16, 32))
    os.makedirs(CURSORS, exist_ok=True)
    for name, shapes in (("zoom", zoom_cursor()), ("move", move_cursor())):
        write_png(os.path.join(CURSORS, name + ".png"), render(shapes, 32, 32))
        write_png(os.path.join(CURSORS, name + "@2x.png"), render(shapes, 32, 64))


if __name__ == "__main__":
    main()
