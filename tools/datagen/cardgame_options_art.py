#!/usr/bin/python3
"""Pictures of the options screen: its window and page panel, the tab bar with
one tab lit, the round CANCEL button, slider bar and knob, arrow buttons, the
check box and the small frame of the card-back preview.

  cardgame_options_art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import math
import os
import sys

import cairo

import images as base

OUT = None
GOLD = (0.85, 0.70, 0.35)
GREEN = (0.06, 0.16, 0.10)


def save(surface, name):
    base.to_pil(surface).save(os.path.join(OUT, "options_" + name), optimize=True)


def panel(w, h, fill, border, radius, alpha=1.0, width=5):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    base.rounded_rect(cr, 6, 6, w - 12, h - 12, radius)
    cr.set_source_rgba(*fill, alpha)
    cr.fill_preserve()
    cr.set_source_rgb(*border)
    cr.set_line_width(width)
    cr.stroke()
    base.rounded_rect(cr, 14, 14, w - 28, h - 28, max(2, radius - 8))
    cr.set_source_rgba(*border, 0.5)
    cr.set_line_width(1.5)
    cr.stroke()
    return s


def inner_panel(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    base.rounded_rect(cr, 4, 4, w - 8, h - 8, 18)
    g = cairo.LinearGradient(0, 0, 0, h)
    g.add_color_stop_rgba(0, 0.02, 0.08, 0.05, 0.80)
    g.add_color_stop_rgba(1, 0.04, 0.12, 0.07, 0.70)
    cr.set_source(g)
    cr.fill_preserve()
    cr.set_source_rgba(*GOLD, 0.7)
    cr.set_line_width(3)
    cr.stroke()
    return s


def gap(w, h, left):
    """The notch in the landscape frame that holds a round button."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    # where the round button sits in the landscape frame
    cr.arc(w * 0.5, h * 0.37, w * 0.34, 0, 2 * math.pi)
    cr.set_source_rgba(*GREEN, 0.9)
    cr.fill_preserve()
    cr.set_source_rgb(*GOLD)
    cr.set_line_width(4)
    cr.stroke()
    return s


def text(cr, s, cx, cy, size, rgb, face="DejaVu Sans", weight=cairo.FONT_WEIGHT_BOLD):
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    cr.set_font_size(size)
    e = cr.text_extents(s)
    cr.move_to(cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing)
    cr.set_source_rgb(*rgb)
    cr.show_text(s)


def tab_icon(cr, kind, cx, cy, size, rgb):
    if kind == 0:  # general: a gear wheel
        text(cr, "\u2699", cx, cy, size * 1.1, rgb)
    elif kind == 1:  # graphics: a fan of cards
        base.fan_of_cards(cr, cx, cy - size * 0.35, size * 0.9)
    elif kind == 2:  # rules: the section sign
        text(cr, "\u00a7", cx, cy, size * 1.0, rgb, "DejaVu Serif")
    else:  # players: three heads
        cr.set_source_rgb(*rgb)
        for dx, r in ((-0.42, 0.17), (0.42, 0.17), (0.0, 0.22)):
            x = cx + dx * size
            cr.arc(x, cy - size * 0.18, size * r, 0, 2 * math.pi)
            cr.fill()
            cr.arc(x, cy + size * 0.48, size * (r + 0.13), math.pi, 2 * math.pi)
            cr.fill()


def tab_bar(w, h, lit, edges, top, bottom):
    """Four tabs between the given x edges (fractions); tab lit is highlighted."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    y0, y1 = top * h, bottom * h
    for i in range(4):
        x0, x1 = edges[i] * w + 4, edges[i + 1] * w - 4
        on = i == lit
        base.rounded_rect(cr, x0, y0, x1 - x0, y1 - y0 + (h * 0.1 if on else 0), 16)
        g = cairo.LinearGradient(0, y0, 0, y1)
        if on:
            g.add_color_stop_rgb(0, 0.99, 0.93, 0.72)
            g.add_color_stop_rgb(1, 0.88, 0.72, 0.40)
        else:
            g.add_color_stop_rgba(0, 0.14, 0.28, 0.18, 0.95)
            g.add_color_stop_rgba(1, 0.06, 0.15, 0.09, 0.95)
        cr.set_source(g)
        cr.fill_preserve()
        cr.set_source_rgb(*GOLD)
        cr.set_line_width(3)
        cr.stroke()
        rgb = (0.45, 0.05, 0.10) if on else (0.95, 0.85, 0.55)
        tab_icon(cr, i, (x0 + x1) / 2, (y0 + y1) / 2, (y1 - y0) * 0.5, rgb)
    cr.rectangle(0, y1 - 2, w, 4)
    cr.set_source_rgb(*GOLD)
    cr.fill()
    return s


def round_cross(pressed, size=190):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(s)
    c = size / 2
    col = (0.72, 0.12, 0.12)
    if pressed:
        col = tuple(x * 0.75 for x in col)
    cr.arc(c + 3, c + 5, c * 0.86, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    cr.arc(c, c, c * 0.86, 0, 2 * math.pi)
    g = cairo.RadialGradient(c * 0.7, c * 0.6, c * 0.1, c, c, c * 0.9)
    g.add_color_stop_rgb(0, *(min(1, x + 0.25) for x in col))
    g.add_color_stop_rgb(1, *col)
    cr.set_source(g)
    cr.fill_preserve()
    cr.set_line_width(size * 0.04)
    cr.set_source_rgb(*GOLD)
    cr.stroke()
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(size * 0.09)
    cr.set_source_rgb(0.98, 0.98, 0.95)
    for a, b in (((0.34, 0.34), (0.66, 0.66)), ((0.66, 0.34), (0.34, 0.66))):
        cr.move_to(size * a[0], size * a[1])
        cr.line_to(size * b[0], size * b[1])
    cr.stroke()
    return s


def slider_bar(w=400, h=48):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    base.rounded_rect(cr, 4, h * 0.32, w - 8, h * 0.36, h * 0.18)
    cr.set_source_rgba(0.02, 0.06, 0.03, 0.9)
    cr.fill_preserve()
    cr.set_source_rgb(*GOLD)
    cr.set_line_width(2.5)
    cr.stroke()
    return s


def slider_knob(w=44, h=88):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    base.rounded_rect(cr, 4, 4, w - 8, h - 8, 10)
    g = cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgb(0, 0.99, 0.93, 0.72)
    g.add_color_stop_rgb(1, 0.80, 0.62, 0.28)
    cr.set_source(g)
    cr.fill_preserve()
    cr.set_source_rgb(0.45, 0.30, 0.08)
    cr.set_line_width(2.5)
    cr.stroke()
    return s


def arrow(right, pressed, size=96):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(s)
    c = size / 2
    cr.arc(c, c, c * 0.86, 0, 2 * math.pi)
    cr.set_source_rgb(*((0.10, 0.24, 0.14) if not pressed else (0.05, 0.12, 0.07)))
    cr.fill_preserve()
    cr.set_source_rgb(*GOLD)
    cr.set_line_width(3.5)
    cr.stroke()
    d = 1 if right else -1
    cr.move_to(c + d * size * 0.24, c)
    cr.line_to(c - d * size * 0.14, c - size * 0.24)
    cr.line_to(c - d * size * 0.14, c + size * 0.24)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.88, 0.55)
    cr.fill()
    return s


def check_box(checked, size=72):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(s)
    base.rounded_rect(cr, 6, 6, size - 12, size - 12, 10)
    cr.set_source_rgb(0.97, 0.95, 0.88)
    cr.fill_preserve()
    cr.set_source_rgb(0.62, 0.46, 0.16)
    cr.set_line_width(4)
    cr.stroke()
    if checked:
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_line_join(cairo.LINE_JOIN_ROUND)
        cr.set_line_width(size * 0.12)
        cr.set_source_rgb(0.16, 0.55, 0.24)
        cr.move_to(size * 0.24, size * 0.52)
        cr.line_to(size * 0.43, size * 0.72)
        cr.line_to(size * 0.78, size * 0.28)
        cr.stroke()
    return s


def small_frame(w=260, h=257):
    """Frame of the card-back preview, with the arrows left and right."""
    return base.arrow_frame(w, h)


def main():
    global OUT
    OUT = os.path.join(sys.argv[1], "textures", "design1")
    os.makedirs(OUT, exist_ok=True)
    save(panel(768, 997, GREEN, GOLD, 30, 0.90), "window.png")
    save(panel(1024, 740, GREEN, GOLD, 30, 0.90), "window_hori.png")
    save(inner_panel(747, 760), "panel.png")
    save(inner_panel(1004, 503), "panel_hori.png")
    for left in (True, False):
        side = "left" if left else "right"
        save(gap(182, 209, left), "gap_%s.png" % side)
        save(gap(182, 209, left), "gap_%s_hori.png" % side)
    portrait = [0.029366, 0.258501, 0.487635, 0.71677, 0.945904]
    landscape = [e / 1268 for e in (42, 337, 632, 927, 1222)]
    for i, name in enumerate(("general", "gfx", "rules", "player")):
        save(tab_bar(1268, 207, i, portrait, 0.040323, 0.83871), "tab_%s.png" % name)
        save(tab_bar(1268, 261, i, landscape, 7 / 125, 100 / 125), "tab_%s_hori.png" % name)
    save(round_cross(False), "cancel.png")
    save(round_cross(True), "cancel_p.png")
    save(slider_bar(), "slider_bar.png")
    save(slider_knob(), "slider_knob.png")
    for right in (False, True):
        for pressed in (False, True):
            save(arrow(right, pressed), "arrow_%s%s.png" % ("right" if right else "left", "_p" if pressed else ""))
    save(check_box(False), "check.png")
    save(check_box(True), "check_p.png")
    save(small_frame(), "small_frame.png")
    save(panel(170, 228, (0.90, 0.88, 0.80), (0.55, 0.40, 0.15), 8), "small_back.png")


if __name__ == "__main__":
    main()
