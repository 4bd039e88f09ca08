#!/usr/bin/python3
"""Pictures of the Doppelkopf main menu's own: its backgrounds by language and
orientation with the title. The menu pieces both card programs share are drawn
by tools/datagen/cardgame_menu_art.py.

  art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import os
import sys

import cairo

import images as base


def shadowed_title(cr, s, cx, cy, size):
    cr.set_source_rgba(0, 0, 0, 0.55)
    base.label(cr, s, cx + size * 0.04, cy + size * 0.04, size, (0, 0, 0), "DejaVu Serif")
    base.label(cr, s, cx, cy, size, (0.98, 0.90, 0.62), "DejaVu Serif")


def background(w, h, english):
    img = base.felt(w, h, 0).convert("RGBA")
    s, cr = base.canvas(w, h)
    cr.set_source_surface(cairo.ImageSurface.create_for_data(
        bytearray(img.tobytes("raw", "BGRa")), cairo.FORMAT_ARGB32, w, h), 0, 0)
    cr.paint()
    # a soft light in the middle of the table
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, max(w, h) * 0.7)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    g.add_color_stop_rgba(1, 0, 0, 0, 0.45)
    cr.set_source(g)
    cr.paint()
    slogan = "The classic card game" if english else "Das klassische Kartenspiel"
    if h > w:
        base.fan_of_cards(cr, w * 0.5, h * 0.085, w * 0.14)
        shadowed_title(cr, "Doppelkopf", w / 2, h * 0.19, w * 0.11)
        base.label(cr, slogan, w / 2, h * 0.243, w * 0.034, (0.95, 0.95, 0.90), weight=cairo.FONT_WEIGHT_NORMAL)
    else:
        base.fan_of_cards(cr, w * 0.27, h * 0.2, h * 0.2)
        shadowed_title(cr, "Doppelkopf", w * 0.27, h * 0.49, h * 0.10)
        base.label(cr, slogan, w * 0.27, h * 0.565, h * 0.036, (0.95, 0.95, 0.90), weight=cairo.FONT_WEIGHT_NORMAL)
    return base.to_pil(s).convert("RGB")


def main():
    out = base.design_folder(sys.argv[1])
    for english in (False, True):
        suffix = "_eng" if english else ""
        background(900, 1200, english).save(os.path.join(out, "app_bg_main%s.jpg" % suffix), quality=88)
        background(1200, 900, english).save(os.path.join(out, "app_bg_main_hori%s.jpg" % suffix), quality=88)


if __name__ == "__main__":
    main()
