#!/usr/bin/python3
"""Pictures of the in-game screen: menu bar and its buttons, the seat panels,
speech balloons, the user's button bar, the question panels, the dealer marker
and the game-type symbols.

  cardgame_table_art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import math
import sys

import cairo

import images as base

OUT = None
GOLD = (0.85, 0.68, 0.32)
GOLD_LIGHT = (0.98, 0.88, 0.55)
INK = (0.16, 0.11, 0.06)
RED = (0.80, 0.08, 0.10)
BLACK = (0.08, 0.08, 0.10)


def save(s, name):
    base.save_png(s, OUT, "ingame_" + name + ".png")


def fit_text(cr, s, cx, cy, size, max_w, rgb, face="DejaVu Sans"):
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    e = cr.text_extents(s)
    if e.width > max_w:
        size *= max_w / e.width
    base.label(cr, s, cx, cy, size, rgb, face)


# ---------------------------------------------------------------- suits

def heart(cr, cx, cy, r):
    cr.move_to(cx, cy + r)
    cr.curve_to(cx - r * 1.6, cy - r * 0.1, cx - r * 0.9, cy - r * 1.25, cx, cy - r * 0.45)
    cr.curve_to(cx + r * 0.9, cy - r * 1.25, cx + r * 1.6, cy - r * 0.1, cx, cy + r)
    cr.close_path()


def diamond(cr, cx, cy, r):
    cr.move_to(cx, cy - r)
    cr.curve_to(cx + r * 0.35, cy - r * 0.45, cx + r * 0.55, cy - r * 0.2, cx + r * 0.72, cy)
    cr.curve_to(cx + r * 0.55, cy + r * 0.2, cx + r * 0.35, cy + r * 0.45, cx, cy + r)
    cr.curve_to(cx - r * 0.35, cy + r * 0.45, cx - r * 0.55, cy + r * 0.2, cx - r * 0.72, cy)
    cr.curve_to(cx - r * 0.55, cy - r * 0.2, cx - r * 0.35, cy - r * 0.45, cx, cy - r)
    cr.close_path()


def spade(cr, cx, cy, r):
    cr.move_to(cx, cy - r)
    cr.curve_to(cx + r * 0.4, cy - r * 0.4, cx + r * 1.3, cy, cx + r * 0.8, cy + r * 0.5)
    cr.curve_to(cx + r * 0.5, cy + r * 0.8, cx + r * 0.15, cy + r * 0.55, cx + r * 0.08, cy + r * 0.4)
    cr.line_to(cx + r * 0.35, cy + r)
    cr.line_to(cx - r * 0.35, cy + r)
    cr.line_to(cx - r * 0.08, cy + r * 0.4)
    cr.curve_to(cx - r * 0.15, cy + r * 0.55, cx - r * 0.5, cy + r * 0.8, cx - r * 0.8, cy + r * 0.5)
    cr.curve_to(cx - r * 1.3, cy, cx - r * 0.4, cy - r * 0.4, cx, cy - r)
    cr.close_path()


def club(cr, cx, cy, r):
    for dx, dy in ((0, -0.45), (-0.48, 0.12), (0.48, 0.12)):
        cr.new_sub_path()
        cr.arc(cx + dx * r, cy + dy * r, r * 0.36, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.move_to(cx - r * 0.09, cy)
    cr.line_to(cx - r * 0.35, cy + r)
    cr.line_to(cx + r * 0.35, cy + r)
    cr.line_to(cx + r * 0.09, cy)
    cr.close_path()


def bell(cr, cx, cy, r):
    """Schellen: a round sleigh bell with a slit and a band."""
    cr.new_sub_path()
    cr.arc(cx, cy + r * 0.1, r * 0.78, 0, 2 * math.pi)
    base.fill_and_outline(cr, (0.93, 0.68, 0.12), (0.55, 0.22, 0.05), r * 0.1)
    cr.rectangle(cx - r * 0.78, cy - r * 0.12, r * 1.56, r * 0.22)
    cr.set_source_rgb(0.75, 0.12, 0.08)
    cr.fill()
    cr.arc(cx, cy + r * 0.52, r * 0.14, 0, 2 * math.pi)
    cr.set_source_rgb(0.2, 0.08, 0.02)
    cr.fill()
    cr.move_to(cx, cy + r * 0.62)
    cr.line_to(cx, cy + r * 0.86)
    cr.set_line_width(r * 0.09)
    cr.stroke()
    cr.arc(cx, cy - r * 0.78, r * 0.16, 0, 2 * math.pi)
    cr.set_source_rgb(0.55, 0.22, 0.05)
    cr.set_line_width(r * 0.08)
    cr.stroke()


def leaf(cr, cx, cy, r):
    """Grün: a green leaf with its stalk."""
    cr.move_to(cx, cy - r)
    cr.curve_to(cx + r * 0.95, cy - r * 0.45, cx + r * 0.75, cy + r * 0.45, cx, cy + r * 0.7)
    cr.curve_to(cx - r * 0.75, cy + r * 0.45, cx - r * 0.95, cy - r * 0.45, cx, cy - r)
    cr.close_path()
    base.fill_and_outline(cr, (0.20, 0.55, 0.18), (0.07, 0.28, 0.06), r * 0.08)
    cr.move_to(cx, cy - r * 0.75)
    cr.line_to(cx, cy + r)
    for t in (-0.35, 0.0, 0.35):
        cr.move_to(cx, cy + t * r)
        cr.line_to(cx - r * 0.38, cy + t * r - r * 0.28)
        cr.move_to(cx, cy + t * r)
        cr.line_to(cx + r * 0.38, cy + t * r - r * 0.28)
    cr.set_line_width(r * 0.07)
    cr.stroke()


def acorn(cr, cx, cy, r):
    """Eichel: an acorn with its cup."""
    cr.new_sub_path()
    cr.save()
    cr.translate(cx, cy + r * 0.28)
    cr.scale(0.52, 0.68)
    cr.arc(0, 0, r, 0, 2 * math.pi)
    cr.restore()
    base.fill_and_outline(cr, (0.80, 0.55, 0.18), (0.40, 0.22, 0.05), r * 0.08)
    cr.new_sub_path()
    cr.arc(cx, cy - r * 0.15, r * 0.6, math.pi, 2 * math.pi)
    cr.close_path()
    cr.set_source_rgb(0.45, 0.28, 0.10)
    cr.fill_preserve()
    cr.set_source_rgb(0.25, 0.13, 0.03)
    cr.stroke()
    for i in range(-2, 3):
        cr.move_to(cx + i * r * 0.2, cy - r * 0.15)
        cr.line_to(cx + i * r * 0.14, cy - r * 0.6)
    cr.set_line_width(r * 0.05)
    cr.stroke()
    cr.move_to(cx, cy - r * 0.72)
    cr.line_to(cx + r * 0.12, cy - r * 1.0)
    cr.set_line_width(r * 0.12)
    cr.stroke()


FRENCH = {"karo": (diamond, RED), "herz": (heart, RED), "pik": (spade, BLACK), "kreuz": (club, BLACK)}
GERMAN = {"karo": bell, "herz": None, "pik": leaf, "kreuz": acorn}


def suit(cr, name, cx, cy, r, german):
    if german and GERMAN[name]:
        GERMAN[name](cr, cx, cy, r * 1.15)
        return
    fn, col = FRENCH[name]
    fn(cr, cx, cy, r)
    if german:  # German hearts are a deeper red with a dark rim
        base.fill_and_outline(cr, (0.78, 0.10, 0.08), (0.40, 0.03, 0.02), r * 0.08)
    else:
        cr.set_source_rgb(*col)
        cr.fill()


# ---------------------------------------------------------------- game types

SUITS = ["karo", "herz", "pik", "kreuz"]


def face_letters(german, english=False):
    # Queen, jack and king as German players call them on the two kinds of cards;
    # English players call them by their own letters whatever the cards
    if english:
        return {"D": "Q", "B": "J", "K": "K"}
    return ({"D": "O", "B": "U", "K": "K"} if german else {"D": "D", "B": "B", "K": "K"})


def game_items(t, german, english=False):
    """The symbols one game type shows, each ('suit', name) or ('text', str) or a special."""
    f = face_letters(german, english)
    table = {
        0: [("dot", None)],
        1: [("cards", None)],
        2: [("rings", None)],
        3: [("suit", "kreuz"), ("text", f["D"])],
        4: [("crown", None)],
        5: [("suit", "karo")], 6: [("suit", "herz")], 7: [("suit", "pik")], 8: [("suit", "kreuz")],
        9: [("text", f["D"])],
        10: [("text", f["B"])],
        11: [("none", None)],
        12: [("text", f["K"])],
        13: [("text", f["K"]), ("text", f["D"]), ("text", f["B"])],
        14: [("text", f["D"]), ("text", f["B"])],
        15: [("pure", "karo")], 16: [("pure", "herz")], 17: [("pure", "pik")], 18: [("pure", "kreuz")],
        19: [("text", "10")],
        20: [("text", f["K"]), ("text", f["D"])],
        21: [("text", f["K"]), ("text", f["B"])],
    }
    return table[t]


def draw_item(cr, kind, arg, cx, cy, r, german):
    if kind == "suit":
        suit(cr, arg, cx, cy, r * 0.8, german)
    elif kind == "pure":
        cr.arc(cx, cy, r * 0.95, 0, 2 * math.pi)
        cr.set_source_rgb(*GOLD)
        cr.set_line_width(r * 0.12)
        cr.stroke()
        suit(cr, arg, cx, cy, r * 0.62, german)
    elif kind == "text":
        base.label(cr, arg, cx, cy, r * (1.25 if len(arg) > 1 else 1.6), INK, "DejaVu Serif")
    elif kind == "dot":
        cr.arc(cx, cy, r * 0.3, 0, 2 * math.pi)
        cr.set_source_rgba(*INK, 0.4)
        cr.fill()
    elif kind == "cards":
        r *= 1.25
        for i, a in enumerate((-0.25, 0.2)):
            cr.save()
            cr.translate(cx + (i - 0.5) * r * 0.4, cy)
            cr.rotate(a)
            base.rounded_rect(cr, -r * 0.45, -r * 0.65, r * 0.9, r * 1.3, r * 0.12)
            base.fill_and_outline(cr, (1, 1, 1), INK, r * 0.08)
            cr.restore()
        suit(cr, "karo", cx + r * 0.2, cy, r * 0.35, german)
    elif kind == "rings":
        cr.set_line_width(r * 0.16)
        for dx in (-0.3, 0.3):
            cr.arc(cx + dx * r, cy, r * 0.5, 0, 2 * math.pi)
            cr.set_source_rgb(0.80, 0.60, 0.15)
            cr.stroke()
    elif kind == "crown":
        cr.move_to(cx - r * 0.8, cy + r * 0.5)
        cr.line_to(cx - r * 0.9, cy - r * 0.45)
        cr.line_to(cx - r * 0.42, cy)
        cr.line_to(cx, cy - r * 0.7)
        cr.line_to(cx + r * 0.42, cy)
        cr.line_to(cx + r * 0.9, cy - r * 0.45)
        cr.line_to(cx + r * 0.8, cy + r * 0.5)
        cr.close_path()
        base.fill_and_outline(cr, (0.90, 0.70, 0.18), (0.45, 0.28, 0.04), r * 0.08)
    elif kind == "none":
        cr.arc(cx, cy, r * 0.7, 0, 2 * math.pi)
        cr.move_to(cx - r * 0.5, cy + r * 0.5)
        cr.line_to(cx + r * 0.5, cy - r * 0.5)
        cr.set_source_rgb(0.70, 0.10, 0.08)
        cr.set_line_width(r * 0.16)
        cr.stroke()


def symbol_plate(w, h, inset, radius, rim_width):
    """The light plate a game symbol stands on."""
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius)
    g = cairo.LinearGradient(0, 0, w, h)
    g.add_color_stop_rgb(0, 1.0, 0.98, 0.92)
    g.add_color_stop_rgb(1, 0.90, 0.84, 0.70)
    base.fill_and_outline(cr, g, GOLD, rim_width)
    return s, cr


def game_symbol(t, german, vert, english=False):
    long_, short = 124, 48
    w, h = (short, long_) if vert else (long_, short)
    s, cr = symbol_plate(w, h, 2, 11, 2.5)
    items = game_items(t, german, english)
    n = len(items)
    r = short * 0.36 if n < 3 else short * 0.32
    for i, (kind, arg) in enumerate(items):
        f = (i + 0.5) / n if n > 1 else 0.5
        if n == 1:
            f = 0.5
        cx, cy = (w / 2, 10 + f * (h - 20)) if vert else (10 + f * (w - 20), h / 2)
        draw_item(cr, kind, arg, cx, cy, r, german)
    return s


# ---------------------------------------------------------------- panels

def wood_fill(x, y, h, active):
    g = cairo.LinearGradient(x, y, x, y + h)
    if active:
        g.add_color_stop_rgb(0, 1.0, 0.95, 0.78)
        g.add_color_stop_rgb(1, 0.93, 0.80, 0.50)
    else:
        g.add_color_stop_rgb(0, 0.96, 0.92, 0.82)
        g.add_color_stop_rgb(1, 0.84, 0.76, 0.60)
    return g


def seat_panel(w, h, active, slot=None, pad=7):
    """A light card behind a seat; the active one has a golden glow."""
    s, cr = base.canvas(w, h)
    if active:
        for i in range(pad, 0, -1):
            base.rounded_rect(cr, pad - i, pad - i, w - 2 * (pad - i), h - 2 * (pad - i), 14 + i)
            cr.set_source_rgba(1.0, 0.80, 0.20, 0.16)
            cr.fill()
    else:
        base.rounded_rect(cr, pad + 1, pad + 3, w - 2 * pad, h - 2 * pad, 14)
        cr.set_source_rgba(0, 0, 0, 0.35)
        cr.fill()
    x, y, ww, hh = pad, pad, w - 2 * pad - 1, h - 2 * pad - 2
    base.rounded_rect(cr, x, y, ww, hh, 14)
    base.fill_and_outline(cr, wood_fill(x, y, hh, active), (0.95, 0.70, 0.12) if active else (0.55, 0.42, 0.22),
                          3 if active else 2)
    base.rounded_rect(cr, x + 4, y + 4, ww - 8, hh - 8, 11)
    cr.set_source_rgba(1, 1, 1, 0.55)
    cr.set_line_width(1)
    cr.stroke()
    if slot:
        sx, sy, sw, sh = slot
        base.rounded_rect(cr, sx, sy, sw, sh, 6)
        cr.set_source_rgba(0.45, 0.32, 0.15, 0.18)
        cr.fill()
    return s


def menubar():
    w, h = 700, 50
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, -30, 2, w + 30 - 2, h - 4, 22)
    g = base.vertical_gradient(0, h, (0.10, 0.14, 0.11, 0.88), (0.02, 0.04, 0.03, 0.88))
    base.fill_and_outline(cr, g, (*GOLD, 0.9), 2)
    return s


def menubar_button(kind, pressed):
    w, h = 156, 100
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 6, 6, w - 12, h - 12, 20)
    if pressed:
        g = base.vertical_gradient(0, h, (0.30, 0.24, 0.10, 0.95), (0.14, 0.10, 0.04, 0.95))
    else:
        g = base.vertical_gradient(0, h, (0.14, 0.20, 0.16, 0.9), (0.03, 0.06, 0.04, 0.9))
    base.fill_and_outline(cr, g, GOLD, 3)
    col = (1, 0.95, 0.75) if pressed else GOLD_LIGHT
    cx, cy = w / 2, h / 2 + (2 if pressed else 0)
    cr.set_source_rgb(*col)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    if kind == "CHAT":
        cr.save()
        cr.translate(cx, cy - 4)
        cr.scale(1.45, 1.0)
        cr.arc(0, 0, 20, 0, 2 * math.pi)
        cr.restore()
        cr.fill()
        cr.move_to(cx - 18, cy + 8)
        cr.line_to(cx - 26, cy + 26)
        cr.line_to(cx - 4, cy + 14)
        cr.close_path()
        cr.fill()
        cr.set_source_rgb(0.08, 0.12, 0.09)
        for dx in (-12, 0, 12):
            cr.arc(cx + dx, cy - 4, 3.5, 0, 2 * math.pi)
            cr.fill()
    elif kind == "POINTS":
        base.rounded_rect(cr, cx - 22, cy - 30, 44, 60, 5)
        cr.fill()
        cr.set_source_rgb(0.08, 0.12, 0.09)
        cr.set_line_width(3)
        for i in range(4):
            y = cy - 18 + i * 12
            cr.move_to(cx - 14, y)
            cr.line_to(cx + 2, y)
            cr.move_to(cx + 8, y)
            cr.line_to(cx + 14, y)
        cr.stroke()
    elif kind == "HELP":
        cr.arc(cx, cy, 28, 0, 2 * math.pi)
        cr.set_line_width(4)
        cr.stroke()
        base.label(cr, "?", cx, cy, 38, col)
    else:
        cr.set_line_width(7)
        for dy in (-15, 0, 15):
            cr.move_to(cx - 24, cy + dy)
            cr.line_to(cx + 24, cy + dy)
        cr.stroke()
    return s


def picture_back():
    s, cr = base.canvas(118, 119)
    g = cairo.RadialGradient(59, 50, 5, 59, 60, 85)
    g.add_color_stop_rgb(0, 0.42, 0.50, 0.44)
    g.add_color_stop_rgb(1, 0.12, 0.18, 0.14)
    base.rounded_rect(cr, 0, 0, 118, 119, 10)
    cr.set_source(g)
    cr.fill()
    return s


def picture_frame():
    w, h = 126, 127
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 1, 1, w - 2, h - 2, 12)
    base.rounded_rect(cr, 6, 6, w - 12, h - 12, 9)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    g = cairo.LinearGradient(0, 0, w, h)
    g.add_color_stop_rgb(0, 0.95, 0.80, 0.42)
    g.add_color_stop_rgb(0.5, 0.58, 0.40, 0.14)
    g.add_color_stop_rgb(1, 0.92, 0.76, 0.38)
    cr.set_source(g)
    cr.fill()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    base.rounded_rect(cr, 6, 6, w - 12, h - 12, 9)
    cr.set_source_rgba(0, 0, 0, 0.5)
    cr.set_line_width(1.5)
    cr.stroke()
    return s


def bubble(w, h, tail, body):
    """A white speech balloon; body = (x, y, w, h) of the round part, tail = three points."""
    s, cr = base.canvas(w, h)
    bx, by, bw, bh = body

    def shape(dx, dy):
        base.rounded_rect(cr, bx + dx, by + dy, bw, bh, min(bw, bh) * 0.3)
        cr.move_to(tail[0][0] + dx, tail[0][1] + dy)
        cr.line_to(tail[1][0] + dx, tail[1][1] + dy)
        cr.line_to(tail[2][0] + dx, tail[2][1] + dy)
        cr.close_path()

    def fill_shape(dx, dy):
        # body and tail one after the other: their outlines run in opposite directions
        base.rounded_rect(cr, bx + dx, by + dy, bw, bh, min(bw, bh) * 0.3)
        cr.fill()
        cr.move_to(tail[0][0] + dx, tail[0][1] + dy)
        cr.line_to(tail[1][0] + dx, tail[1][1] + dy)
        cr.line_to(tail[2][0] + dx, tail[2][1] + dy)
        cr.close_path()
        cr.fill()

    cr.push_group()
    cr.set_source_rgb(0, 0, 0)
    fill_shape(2, 4)
    cr.pop_group_to_source()
    cr.paint_with_alpha(0.28)
    cr.set_source_rgb(1, 1, 1)
    fill_shape(0, 0)
    # outline: the rim of the body without the part under the tail
    cr.push_group()
    shape(0, 0)
    cr.set_source_rgb(0.35, 0.35, 0.38)
    cr.set_line_width(4)
    cr.stroke()
    cr.set_operator(cairo.OPERATOR_CLEAR)
    base.rounded_rect(cr, bx, by, bw, bh, min(bw, bh) * 0.3)
    cr.fill()
    cr.move_to(*tail[0])
    cr.line_to(*tail[1])
    cr.line_to(*tail[2])
    cr.close_path()
    cr.fill()
    cr.pop_group_to_source()
    cr.paint()
    return s


def bubbles():
    save(bubble(250, 150, [(40, 110), (14, 146), (78, 110)], (4, 4, 240, 110)), "bubble_small")
    # nine-patch friendly: the tails sit well inside the corner patches
    w, h = 300, 200
    # the tails stay inside the 40 % corner patches the frame keeps unstretched
    save(bubble(w, h, [(36, 156), (14, 196), (86, 156)], (4, 4, w - 10, 158)), "bubble_frame1")
    save(bubble(w, h, [(36, 44), (14, 4), (86, 44)], (4, 38, w - 10, 158)), "bubble_frame2")
    save(bubble(w, h, [(w - 92, 44), (w - 16, 4), (w - 42, 44)], (4, 38, w - 10, 158)), "bubble_frame3")


def dealer():
    s, cr = base.canvas(48, 48)
    for i, a in enumerate((-0.35, 0.0, 0.35)):
        cr.save()
        cr.translate(24, 30)
        cr.rotate(a)
        base.rounded_rect(cr, -10, -22, 20, 28, 3)
        cr.set_source_rgba(0, 0, 0, 0.3)
        cr.fill()
        base.rounded_rect(cr, -11, -24, 20, 28, 3)
        cr.set_source_rgb(0.20, 0.28, 0.62) if i < 2 else cr.set_source_rgb(1, 1, 1)
        cr.fill_preserve()
        cr.set_source_rgb(0.95, 0.95, 0.95) if i < 2 else cr.set_source_rgb(0.3, 0.3, 0.3)
        cr.set_line_width(1.6)
        cr.stroke()
        cr.restore()
    cr.save()
    cr.translate(24, 30)
    cr.rotate(0.35)
    heart(cr, -1, -12, 5)
    cr.set_source_rgb(*RED)
    cr.fill()
    cr.restore()
    return s


def buttonbar(w, h):
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 3, 5, w - 6, h - 5 + 20, 18)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    base.rounded_rect(cr, 3, 2, w - 6, h - 2 + 20, 18)
    g = base.vertical_gradient(0, h, (0.18, 0.26, 0.20, 0.93), (0.05, 0.09, 0.06, 0.93))
    base.fill_and_outline(cr, g, GOLD, 2.5)
    return s


def tab_button(up, pressed):
    w, h = 120, 82
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 4, 4, w - 8, h - 8, 16)
    top, bottom = ((0.98, 0.90, 0.62), (0.80, 0.62, 0.26)) if not pressed else ((0.80, 0.68, 0.40),
                                                                              (0.62, 0.46, 0.16))
    base.fill_and_outline(cr, base.vertical_gradient(0, h, top, bottom), (0.45, 0.30, 0.08), 3)
    cx, cy = w / 2, h / 2 + (2 if pressed else 0)
    d = -1 if up else 1
    cr.move_to(cx - 24, cy - d * 10)
    cr.line_to(cx, cy + d * 14)
    cr.line_to(cx + 24, cy - d * 10)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_width(9)
    cr.set_source_rgb(0.25, 0.15, 0.03)
    cr.stroke()
    return s


def arrow_button(right, pressed):
    size = 120
    s, cr = base.canvas(size, size)
    c = size / 2
    col = (0.18, 0.40, 0.24) if not pressed else (0.12, 0.28, 0.16)
    base.round_button_disc(cr, size, col, GOLD, shadow=(2, 4))
    d = 1 if right else -1
    cr.move_to(c + d * 22, c)
    cr.line_to(c - d * 14, c - 26)
    cr.line_to(c - d * 14, c + 26)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.95, 0.85)
    cr.fill()
    return s


BAR_BUTTONS = {
    0: ("sort", None), 1: ("trick", None),
    2: ("Re", "Re"), 3: ("Kontra", "Kontra"), 4: ("Keine 90", "No 90"), 5: ("Keine 60", "No 60"),
    6: ("Keine 30", "No 30"), 7: ("Schwarz", "Black"),
}


def bar_button(i, english):
    w, h = 136, 116
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 6, 8, w - 10, h - 12, 16)
    cr.set_source_rgba(0, 0, 0, 0.4)
    cr.fill()
    base.rounded_rect(cr, 4, 4, w - 10, h - 12, 16)
    if i >= 2:
        g = base.vertical_gradient(0, h, (0.99, 0.96, 0.86), (0.88, 0.78, 0.56))
    else:
        g = base.vertical_gradient(0, h, (0.24, 0.40, 0.28), (0.09, 0.20, 0.12))
    base.fill_and_outline(cr, g, GOLD, 3)
    cx, cy = (w - 6) / 2 + 2, (h - 12) / 2 + 4
    kind, label = BAR_BUTTONS[i][0], BAR_BUTTONS[i][1 if english else 0]
    if i == 0:
        # sort: three cards in rising order with an arrow
        for k in range(3):
            base.rounded_rect(cr, cx - 42 + k * 22, cy - 10 - k * 9, 26, 36 + k * 9, 4)
            base.fill_and_outline(cr, (1, 1, 1), (0.2, 0.2, 0.2), 1.5)
        cr.set_source_rgb(*GOLD_LIGHT)
        cr.set_line_width(4)
        cr.move_to(cx - 40, cy + 36)
        cr.line_to(cx + 36, cy + 36)
        cr.stroke()
        cr.move_to(cx + 44, cy + 36)
        cr.line_to(cx + 32, cy + 29)
        cr.line_to(cx + 32, cy + 43)
        cr.close_path()
        cr.fill()
    elif i == 1:
        # last trick: four crossed cards with a turning arrow
        for k, a in enumerate((-0.6, -0.2, 0.2, 0.6)):
            cr.save()
            cr.translate(cx, cy + 12)
            cr.rotate(a)
            base.rounded_rect(cr, -12, -40, 24, 36, 4)
            base.fill_and_outline(cr, (1, 1, 1), (0.2, 0.2, 0.2), 1.5)
            cr.restore()
        cr.set_source_rgb(*GOLD_LIGHT)
        cr.set_line_width(4)
        cr.arc_negative(cx, cy + 14, 26, math.pi * 0.95, math.pi * 0.25)
        cr.stroke()
        cr.move_to(cx - 34, cy + 22)
        cr.line_to(cx - 18, cy + 10)
        cr.line_to(cx - 34, cy + 4)
        cr.close_path()
        cr.fill()
    else:
        words = label.split(" ")
        col = (0.55, 0.05, 0.08) if i in (2, 3) else INK
        if len(words) == 1:
            fit_text(cr, label, cx, cy, 40, w - 30, col, "DejaVu Serif")
        else:
            fit_text(cr, words[0], cx, cy - 20, 26, w - 30, col, "DejaVu Serif")
            fit_text(cr, words[1], cx, cy + 18, 40, w - 30, col, "DejaVu Serif")
    return s


def overlay():
    w, h = 660, 360
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 8, 12, w - 16, h - 18, 28)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    base.rounded_rect(cr, 5, 5, w - 14, h - 16, 28)
    g = cairo.RadialGradient(w / 2, h / 2, 20, w / 2, h / 2, w * 0.6)
    g.add_color_stop_rgb(0, 0.99, 0.96, 0.88)
    g.add_color_stop_rgb(1, 0.90, 0.82, 0.64)
    base.fill_and_outline(cr, g, (0.62, 0.46, 0.16), 5)
    base.rounded_rect(cr, 16, 16, w - 36, h - 38, 20)
    cr.set_source_rgba(0.62, 0.46, 0.16, 0.6)
    cr.set_line_width(1.5)
    cr.stroke()
    return s


def frame_button(pressed):
    w, h = 200, 100
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 5, 8, w - 9, h - 11, 24)
    cr.set_source_rgba(0, 0, 0, 0.3 if not pressed else 0.15)
    cr.fill()
    off = 2 if pressed else 0
    base.rounded_rect(cr, 3 + off, 3 + off, w - 9, h - 11, 24)
    top, bottom = ((1.0, 0.97, 0.88), (0.90, 0.80, 0.58)) if not pressed else ((0.88, 0.80, 0.62),
                                                                                (0.78, 0.66, 0.44))
    base.fill_and_outline(cr, base.vertical_gradient(0, h, top, bottom), (0.62, 0.46, 0.16), 3)
    return s


def save_button(pressed):
    size = 120
    s, cr = base.canvas(size, size)
    c = size / 2
    col = (0.16, 0.32, 0.62) if not pressed else (0.11, 0.22, 0.46)
    base.round_button_disc(cr, size, col, (0.85, 0.72, 0.40), shadow=(2, 4))
    # a floppy disk
    x0, y0, d = c - 26, c - 26, 52
    cr.move_to(x0, y0)
    cr.line_to(x0 + d - 10, y0)
    cr.line_to(x0 + d, y0 + 10)
    cr.line_to(x0 + d, y0 + d)
    cr.line_to(x0, y0 + d)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.98, 0.95)
    cr.fill()
    cr.rectangle(x0 + 11, y0 + 4, 26, 15)
    cr.set_source_rgb(*col)
    cr.fill()
    cr.rectangle(x0 + 29, y0 + 6, 5, 11)
    cr.set_source_rgb(0.98, 0.98, 0.95)
    cr.fill()
    cr.rectangle(x0 + 8, y0 + 28, 36, 20)
    cr.set_source_rgb(*col)
    cr.fill()
    return s


def main():
    global OUT
    OUT = base.design_folder(sys.argv[1])
    save(menubar(), "menubar")
    for kind in ("CHAT", "POINTS", "HELP", "MENU"):
        save(menubar_button(kind, False), "menubar_" + kind.lower())
        save(menubar_button(kind, True), "menubar_" + kind.lower() + "_p")
    for active in (False, True):
        a = "_a" if active else ""
        save(seat_panel(191, 191, active, (145, 12, 32, 118)), "player1" + a)
        save(seat_panel(191, 191, active, (14, 12, 32, 118)), "player2" + a)
        save(seat_panel(191, 102, active, None), "player1_mini" + a)
        save(seat_panel(191, 102, active, None), "player2_mini" + a)
        for n in ("flat", "flat2"):
            save(seat_panel(382, 51, active, None, 3), n + a)
        for n in ("flat3", "flat4"):
            save(seat_panel(51, 382, active, None, 3), n + a)
    save(picture_back(), "picture_back")
    save(picture_frame(), "picture_frame")
    bubbles()
    save(dealer(), "dealer")
    for t in range(22):
        for english in (False, True):
            for german in (False, True):
                for vert in (False, True):
                    name = "spielart%02d_%s%s%s" % (t, "deu" if german else "frz", "_eng" if english else "",
                                                   "_vert" if vert else "")
                    save(game_symbol(t, german, vert, english), name)
    save(buttonbar(377, 216), "buttonbar")
    save(buttonbar(852, 92), "buttonbar2")
    for pressed in (False, True):
        p = "_p" if pressed else ""
        save(tab_button(True, pressed), "bar_open" + p)
        save(tab_button(False, pressed), "bar_close" + p)
        save(arrow_button(False, pressed), "arrow_left" + p)
        save(arrow_button(True, pressed), "arrow_right" + p)
        save(frame_button(pressed), "frame" + p)
        save(save_button(pressed), "save" + p)
    for i in range(8):
        save(bar_button(i, False), "bar_button%d" % i)
        if i >= 2:
            save(bar_button(i, True), "bar_button%d_eng" % i)
    save(overlay(), "overlay")


if __name__ == "__main__":
    main()
