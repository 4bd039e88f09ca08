#!/usr/bin/python3
"""Menu pictures both card programs use: main buttons, flags, the panel, round
buttons, the yes/no panel and the player's picture frame of the main menu, the
profile, credits and statistics screens.

  cardgame_menu_art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import math
import sys

import cairo

import images as base

OUT = None


def save(surface, name):
    base.save_png(surface, OUT, name)


def icon(cr, kind, cx, cy, size, rgb):
    glyphs = {"load": "\u21bb", "options": "\u2699", "exit": "\u2715", "help": "?", "profil": "\u263a",
              "credits": "\u2605"}
    if kind == "start":
        base.fan_of_cards(cr, cx, cy - size * 0.25, size * 0.75)
    elif kind == "stats":
        cr.set_source_rgb(*rgb)
        for i, hgt in enumerate((0.35, 0.6, 0.45, 0.8)):
            bw = size * 0.16
            x = cx - size * 0.38 + i * bw * 1.35
            cr.rectangle(x, cy + size * 0.4 - size * hgt, bw, size * hgt)
            cr.fill()
    else:
        base.label(cr, glyphs[kind], cx, cy, size * 0.8, rgb)


def main_button(w, h, kind, large, pressed):
    scale = 2
    s, cr = base.canvas(w * scale, h * scale)
    cr.scale(scale, scale)
    off = 2 if pressed else 0
    r = h * 0.28
    # drop shadow
    base.rounded_rect(cr, 3, 4, w - 5, h - 6, r)
    cr.set_source_rgba(0, 0, 0, 0.35 if not pressed else 0.2)
    cr.fill()
    base.rounded_rect(cr, 1 + off, 1 + off, w - 5, h - 6, r)
    if large:
        top, bottom = ((0.99, 0.96, 0.86), (0.90, 0.80, 0.58)) if not pressed else ((0.86, 0.80, 0.64),
                                                                                     (0.76, 0.66, 0.46))
    else:
        top, bottom = ((0.20, 0.36, 0.24), (0.08, 0.18, 0.11)) if not pressed else ((0.12, 0.24, 0.15),
                                                                                     (0.05, 0.12, 0.07))
    base.fill_and_outline(cr, base.vertical_gradient(0, h, top, bottom), (0.62, 0.46, 0.16), 2.5)
    # the icon sits in the left part, the program writes the text into the rest
    split = 0.3 if large else 0.32
    cr.set_source_rgba(0.62, 0.46, 0.16, 0.6)
    cr.set_line_width(1.5)
    cr.move_to(w * split + off, h * 0.18 + off)
    cr.line_to(w * split + off, h * 0.78 + off)
    cr.stroke()
    rgb = (0.45, 0.05, 0.10) if large else (0.98, 0.88, 0.55)
    icon(cr, kind, w * split / 2 + off, h * 0.47 + off, h * 0.62, rgb)
    return s


def flag(english, w=148, h=138):
    s, cr = base.canvas(w, h)
    m = 10
    fw, fh = w - 2 * m, (w - 2 * m) * 0.6
    y0 = (h - fh) / 2
    cr.save()
    base.rounded_rect(cr, m, y0, fw, fh, 8)
    cr.clip()
    if english:
        cr.set_source_rgb(0.0, 0.14, 0.42)
        cr.paint()
        for lw, col in ((fh * 0.2, (1, 1, 1)), (fh * 0.08, (0.78, 0.06, 0.18))):
            cr.set_line_width(lw)
            cr.set_source_rgb(*col)
            cr.move_to(m, y0)
            cr.line_to(m + fw, y0 + fh)
            cr.move_to(m + fw, y0)
            cr.line_to(m, y0 + fh)
            cr.stroke()
        for lw, col in ((fh * 0.33, (1, 1, 1)), (fh * 0.2, (0.78, 0.06, 0.18))):
            cr.set_line_width(lw)
            cr.set_source_rgb(*col)
            cr.move_to(m + fw / 2, y0)
            cr.line_to(m + fw / 2, y0 + fh)
            cr.move_to(m, y0 + fh / 2)
            cr.line_to(m + fw, y0 + fh / 2)
            cr.stroke()
    else:
        for i, col in enumerate(((0.05, 0.05, 0.05), (0.85, 0.0, 0.0), (1.0, 0.80, 0.0))):
            cr.rectangle(m, y0 + i * fh / 3, fw, fh / 3 + 1)
            cr.set_source_rgb(*col)
            cr.fill()
    cr.restore()
    base.rounded_rect(cr, m, y0, fw, fh, 8)
    cr.set_source_rgb(0.95, 0.90, 0.75)
    cr.set_line_width(4)
    cr.stroke()
    return s


def emblem(size=190):
    """The seal in the corner of the credits and help pages: the four suits on a
    flat medallion, drawn without relief so nobody takes it for a button."""
    s, cr = base.canvas(size, size)
    c = size / 2
    cr.arc(c, c, c * 0.88, 0, 2 * math.pi)
    base.fill_and_outline(cr, (0.93, 0.89, 0.76, 0.9), (0.62, 0.46, 0.16), size * 0.025)
    cr.arc(c, c, c * 0.74, 0, 2 * math.pi)
    cr.set_line_width(size * 0.01)
    cr.stroke()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(size * 0.26)
    for glyph, dx, dy, rgb in (("\u2663", -0.15, -0.14, (0.1, 0.1, 0.1)), ("\u2660", 0.15, -0.14, (0.1, 0.1, 0.1)),
                               ("\u2665", -0.15, 0.16, (0.75, 0.1, 0.1)), ("\u2666", 0.15, 0.16, (0.75, 0.1, 0.1))):
        e = cr.text_extents(glyph)
        cr.move_to(c + dx * size - e.width / 2 - e.x_bearing, c + dy * size - e.height / 2 - e.y_bearing)
        cr.set_source_rgb(*rgb)
        cr.show_text(glyph)
    return s


def round_button(kind, pressed, size=190):
    s, cr = base.canvas(size, size)
    colours = {"ok": (0.16, 0.55, 0.24), "yes": (0.16, 0.55, 0.24), "no": (0.72, 0.12, 0.12),
               "delete": (0.60, 0.14, 0.10), "empty": (0.35, 0.35, 0.35)}
    col = colours[kind]
    if pressed:
        col = tuple(x * 0.75 for x in col)
    base.round_button_disc(cr, size, col, (0.85, 0.72, 0.40),
                           fill=(0.2, 0.2, 0.2, 0.5) if kind == "empty" else None)
    white = (0.98, 0.98, 0.95)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_width(size * 0.09)
    cr.set_source_rgb(*white)
    if kind in ("ok", "yes"):
        cr.move_to(size * 0.30, size * 0.52)
        cr.line_to(size * 0.45, size * 0.67)
        cr.line_to(size * 0.72, size * 0.36)
        cr.stroke()
    elif kind == "no":
        base.cross(cr, size)
    elif kind == "delete":
        cr.set_line_width(size * 0.045)
        cr.rectangle(size * 0.36, size * 0.38, size * 0.28, size * 0.32)
        cr.move_to(size * 0.30, size * 0.34)
        cr.line_to(size * 0.70, size * 0.34)
        cr.move_to(size * 0.44, size * 0.30)
        cr.line_to(size * 0.56, size * 0.30)
        for x in (0.45, 0.55):
            cr.move_to(size * x, size * 0.44)
            cr.line_to(size * x, size * 0.64)
        cr.stroke()
    return s


def line(w=700, h=8):
    s, cr = base.canvas(w, h)
    g = cairo.LinearGradient(0, 0, w, 0)
    g.add_color_stop_rgba(0, 0.95, 0.78, 0.35, 0.0)
    g.add_color_stop_rgba(0.15, 0.95, 0.78, 0.35, 1.0)
    g.add_color_stop_rgba(0.85, 0.95, 0.78, 0.35, 1.0)
    g.add_color_stop_rgba(1, 0.95, 0.78, 0.35, 0.0)
    cr.rectangle(0, 2, w, h - 4)
    cr.set_source(g)
    cr.fill()
    return s


def picture_frame(w=358, h=257):
    return base.arrow_frame(w, h)


def copyright(english, w=770, h=172):
    s = base.framed_panel(w, h, (0.10, 0.20, 0.13), (0.85, 0.70, 0.35), 30, 0.85)
    cr = cairo.Context(s)
    words = "\u00a9 2026 The Doppelkopf team" if english else "\u00a9 2026 Das Doppelkopf-Team"
    # set smaller where the line would reach the frame
    base.label(cr, words, w / 2, h / 2, h * 0.28, (0.98, 0.90, 0.62), "DejaVu Serif", max_width=w - 80)
    return s


def main():
    global OUT
    OUT = base.design_folder(sys.argv[1])
    for kind, large in (("start", True), ("load", True), ("options", True), ("stats", True), ("exit", False),
                        ("help", False), ("profil", False), ("credits", False)):
        w, h = (318, 94) if large else (245, 69)
        save(main_button(w, h, kind, large, False), "app_main_%s.png" % kind)
        save(main_button(w, h, kind, large, True), "app_main_%s_a.png" % kind)
    save(flag(False), "app_flag_german.png")
    save(flag(True), "app_flag_english.png")
    save(base.framed_panel(758, 678, (0.06, 0.16, 0.10), (0.85, 0.70, 0.35), 26, 0.88), "app_window_account.png")
    save(line(), "app_line.png")
    for kind, name in (("delete", "delete"), ("ok", "ok"), ("yes", "yes"), ("no", "no")):
        save(round_button(kind, False), "app_button_%s.png" % name)
        save(round_button(kind, True), "app_button_%s_p.png" % name)
    save(emblem(), "app_button_empty.png")
    save(base.framed_panel(560, 440, (0.97, 0.94, 0.85), (0.55, 0.40, 0.15), 24), "app_panel_overlay.png")
    save(picture_frame(), "app_picture_frame.png")
    save(base.framed_panel(268, 228, (0.90, 0.88, 0.80), (0.55, 0.40, 0.15), 8), "app_picture_back.png")
    save(base.framed_panel(568, 70, (0.97, 0.95, 0.88), (0.62, 0.46, 0.16), 20), "app_name_plate.png")
    save(copyright(False), "app_copyright_ger.png")
    save(copyright(True), "app_copyright_eng.png")


if __name__ == "__main__":
    main()
