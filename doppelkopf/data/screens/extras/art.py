#!/usr/bin/python3
"""Pictures of the in-game extras: the chat window's round close button (normal
and pressed) and the opaque black pixel behind the chat list.

  art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import math
import sys

import cairo

import images as base


def close_button(pressed):
    size = 112
    s, cr = base.canvas(size, size)
    c = size / 2
    r = size / 2 - 6
    # soft shadow, then a dark red disc with a light rim
    cr.arc(c + 2, c + 3, r, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    g = cairo.RadialGradient(c - r * 0.3, c - r * 0.35, r * 0.1, c, c, r)
    top, bottom = ((0.86, 0.30, 0.26), (0.52, 0.08, 0.07))
    if pressed:
        top, bottom = ((0.62, 0.16, 0.14), (0.36, 0.04, 0.04))
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    cr.arc(c, c, r, 0, 2 * math.pi)
    base.fill_and_outline(cr, g, (1, 0.92, 0.85, 0.9), 4)
    # the cross
    d = r * 0.42
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(11)
    cr.set_source_rgb(1, 1, 1)
    cr.move_to(c - d, c - d)
    cr.line_to(c + d, c + d)
    cr.move_to(c + d, c - d)
    cr.line_to(c - d, c + d)
    cr.stroke()
    return s


def main():
    out = base.design_folder(sys.argv[1])
    for name, surface in (("extras_chat_close.png", close_button(False)),
                          ("extras_chat_close_p.png", close_button(True)),
                          ("extras_black_pixel.png", base.black_pixel())):
        base.save_png(surface, out, name)


if __name__ == "__main__":
    main()
