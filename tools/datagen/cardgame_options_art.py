#!/usr/bin/python3
"""Pictures of the options screen: its window and page panel, the tab bar with
one tab lit, the round CANCEL button, slider bar and knob, arrow buttons, the
check box and the small frame of the card-back preview.

  cardgame_options_art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import math
import sys

import cairo

import images as base

OUT = None
GOLD = (0.85, 0.70, 0.35)
GREEN = (0.06, 0.16, 0.10)


def save(surface, name):
    base.save_png(surface, OUT, "options_" + name)


def inner_panel(w, h):
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 4, 4, w - 8, h - 8, 18)
    g = base.vertical_gradient(0, h, (0.02, 0.08, 0.05, 0.80), (0.04, 0.12, 0.07, 0.70))
    base.fill_and_outline(cr, g, (*GOLD, 0.7), 3)
    return s


def gap(w, h, left):
    """The notch in the landscape frame that holds a round button."""
    s, cr = base.canvas(w, h)
    # where the round button sits in the landscape frame
    cr.arc(w * 0.5, h * 0.37, w * 0.34, 0, 2 * math.pi)
    base.fill_and_outline(cr, (*GREEN, 0.9), GOLD, 4)
    return s


def tab_icon(cr, kind, cx, cy, size, rgb):
    if kind == 0:  # general: a gear wheel
        base.label(cr, "\u2699", cx, cy, size * 1.1, rgb)
    elif kind == 1:  # graphics: a fan of cards
        base.fan_of_cards(cr, cx, cy - size * 0.35, size * 0.9)
    elif kind == 2:  # rules: the section sign
        base.label(cr, "\u00a7", cx, cy, size * 1.0, rgb, "DejaVu Serif")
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
    s, cr = base.canvas(w, h)
    y0, y1 = top * h, bottom * h
    for i in range(4):
        x0, x1 = edges[i] * w + 4, edges[i + 1] * w - 4
        on = i == lit
        base.rounded_rect(cr, x0, y0, x1 - x0, y1 - y0 + (h * 0.1 if on else 0), 16)
        if on:
            g = base.vertical_gradient(y0, y1, (0.99, 0.93, 0.72), (0.88, 0.72, 0.40))
        else:
            g = base.vertical_gradient(y0, y1, (0.14, 0.28, 0.18, 0.95), (0.06, 0.15, 0.09, 0.95))
        base.fill_and_outline(cr, g, GOLD, 3)
        rgb = (0.45, 0.05, 0.10) if on else (0.95, 0.85, 0.55)
        tab_icon(cr, i, (x0 + x1) / 2, (y0 + y1) / 2, (y1 - y0) * 0.5, rgb)
    cr.rectangle(0, y1 - 2, w, 4)
    cr.set_source_rgb(*GOLD)
    cr.fill()
    return s


def round_cross(pressed, size=190):
    s, cr = base.canvas(size, size)
    col = (0.72, 0.12, 0.12)
    if pressed:
        col = tuple(x * 0.75 for x in col)
    base.round_button_disc(cr, size, col, GOLD)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(size * 0.09)
    cr.set_source_rgb(0.98, 0.98, 0.95)
    base.cross(cr, size)
    return s


def slider_bar(w=400, h=48):
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 4, h * 0.32, w - 8, h * 0.36, h * 0.18)
    base.fill_and_outline(cr, (0.02, 0.06, 0.03, 0.9), GOLD, 2.5)
    return s


def slider_knob(w=44, h=88):
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 4, 4, w - 8, h - 8, 10)
    g = cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgb(0, 0.99, 0.93, 0.72)
    g.add_color_stop_rgb(1, 0.80, 0.62, 0.28)
    base.fill_and_outline(cr, g, (0.45, 0.30, 0.08), 2.5)
    return s


def arrow(right, pressed, size=96):
    s, cr = base.canvas(size, size)
    c = size / 2
    cr.arc(c, c, c * 0.86, 0, 2 * math.pi)
    base.fill_and_outline(cr, (0.10, 0.24, 0.14) if not pressed else (0.05, 0.12, 0.07), GOLD, 3.5)
    d = 1 if right else -1
    cr.move_to(c + d * size * 0.24, c)
    cr.line_to(c - d * size * 0.14, c - size * 0.24)
    cr.line_to(c - d * size * 0.14, c + size * 0.24)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.88, 0.55)
    cr.fill()
    return s


def check_box(checked, size=72):
    s, cr = base.canvas(size, size)
    base.rounded_rect(cr, 6, 6, size - 12, size - 12, 10)
    base.fill_and_outline(cr, (0.97, 0.95, 0.88), (0.62, 0.46, 0.16), 4)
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
    OUT = base.design_folder(sys.argv[1])
    save(base.framed_panel(768, 997, GREEN, GOLD, 30, 0.90), "window.png")
    save(base.framed_panel(1024, 740, GREEN, GOLD, 30, 0.90), "window_hori.png")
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
    save(base.framed_panel(170, 228, (0.90, 0.88, 0.80), (0.55, 0.40, 0.15), 8), "small_back.png")


if __name__ == "__main__":
    main()
