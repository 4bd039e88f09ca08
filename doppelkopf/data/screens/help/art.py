#!/usr/bin/python3
"""Pictures of the help screen: the main menu, the table, the trump order and the
button bar (one per language), the special-point cards, and the tutorial reset
button.

  art.py <stage-root>      writes into <stage-root>/textures/design1/
"""
import math
import sys

import cairo

import images as base

OUT = None
GOLD = (0.85, 0.70, 0.35)
RED = (0.80, 0.08, 0.12)
BLACK = (0.08, 0.08, 0.08)
SUITS = {"karo": ("\u2666", RED), "herz": ("\u2665", RED), "pik": ("\u2660", BLACK), "kreuz": ("\u2663", BLACK)}
RANKS = {"ger": {"A": "A", "10": "10", "K": "K", "D": "D", "B": "B", "9": "9"},
         "eng": {"A": "A", "10": "10", "K": "K", "D": "Q", "B": "J", "9": "9"}}


def save(surface, name):
    base.save_png(surface, OUT, name)


def felt(w, h):
    """A picture of the green table with its golden edge."""
    s, cr = base.canvas(w, h)
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, max(w, h) * 0.7)
    g.add_color_stop_rgb(0, 0.10, 0.42, 0.22)
    g.add_color_stop_rgb(1, 0.03, 0.20, 0.10)
    base.rounded_rect(cr, 0, 0, w, h, 24)
    base.fill_and_outline(cr, g, GOLD, 4)
    return s, cr


def card(cr, x, y, w, rank, suit, lang, angle=0.0):
    """One card face with its corner index and a large suit sign, top left at (x, y)."""
    h = w * 1.5
    cr.save()
    cr.translate(x + w / 2, y + h / 2)
    cr.rotate(angle)
    cr.translate(-w / 2, -h / 2)
    base.rounded_rect(cr, 0, 0, w, h, w * 0.08)
    base.fill_and_outline(cr, (0.99, 0.98, 0.95), (0.35, 0.35, 0.35), max(1.0, w * 0.015))
    sign, rgb = SUITS[suit]
    label = RANKS[lang][rank]
    base.label(cr, label, w * 0.2, h * 0.1, w * 0.2, rgb)
    base.label(cr, sign, w * 0.2, h * 0.22, w * 0.18, rgb)
    base.label(cr, sign, w / 2, h * 0.55, w * 0.55, rgb)
    cr.restore()


def button(cr, x, y, w, h, label, pressed=False):
    base.rounded_rect(cr, x, y, w, h, h * 0.25)
    top, bottom = ((0.98, 0.88, 0.55), (0.78, 0.58, 0.20)) if not pressed else ((0.78, 0.58, 0.20), (0.98, 0.88, 0.55))
    base.fill_and_outline(cr, base.vertical_gradient(y, y + h, top, bottom), (0.45, 0.30, 0.08), 2)
    size = h * 0.42
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    while cr.text_extents(label).width > w * 0.88 and size > 6:
        size -= 1
        cr.set_font_size(size)
    base.label(cr, label, x + w / 2, y + h / 2, size, (0.30, 0.12, 0.05))


def main_menu(lang):
    w, h = 1000, 560
    s, cr = felt(w, h)
    base.label(cr, "Doppelkopf", w / 2, 70, 64, (0.98, 0.90, 0.62), face="DejaVu Serif")
    big = ["Neues Spiel", "Fortsetzen", "Optionen", "Statistik"] if lang == "ger" else \
          ["New game", "Continue", "Options", "Statistics"]
    small = ["Hilfe", "Profil", "Mitwirkende", "Beenden"] if lang == "ger" else \
            ["Help", "Profile", "Credits", "Exit"]
    for i, b in enumerate(big):
        button(cr, 310, 130 + i * 80, 380, 62, b)
    for i, b in enumerate(small):
        button(cr, 40 + i * 240, 470, 200, 52, b)
    return s


def table(lang):
    w, h = 1000, 560
    s, cr = felt(w, h)
    bar = ["Menü", "Hilfe", "Punkte", "Chat"] if lang == "ger" else ["Menu", "Help", "Points", "Chat"]
    cr.set_source_rgba(0, 0, 0, 0.45)
    cr.rectangle(20, 14, w - 40, 50)
    cr.fill()
    for i, b in enumerate(bar):
        button(cr, 30 + i * 120, 20, 110, 38, b)
    base.label(cr, "Normalspiel  1/6" if lang == "ger" else "Normal game  1/6", 760, 39, 22, (1, 1, 1))
    names = ["Ich", "Peter", "Sabine", "Andi"] if lang == "ger" else ["Me", "Peter", "Sabine", "Andi"]
    places = [(w / 2 - 80, h - 60), (20, h / 2 - 30), (w / 2 - 80, 80), (w - 180, h / 2 - 30)]
    for n, (x, y) in zip(names, places):
        base.rounded_rect(cr, x, y, 160, 44, 10)
        cr.set_source_rgba(0.97, 0.94, 0.85, 0.92)
        cr.fill()
        base.label(cr, n, x + 80, y + 22, 22, (0.25, 0.12, 0.05))
    # the trick in the middle and the user's hand below it
    trick = [("D", "kreuz"), ("A", "karo"), ("10", "herz"), ("B", "pik")]
    for i, (r, su) in enumerate(trick):
        card(cr, 390 + i * 45, 170, 80, r, su, lang, (i - 1.5) * 0.18)
    hand = [("10", "herz"), ("D", "kreuz"), ("D", "pik"), ("B", "herz"), ("A", "karo"), ("K", "karo"),
            ("A", "kreuz"), ("10", "kreuz"), ("A", "pik"), ("K", "herz")]
    for i, (r, su) in enumerate(hand):
        card(cr, 250 + i * 48, 330, 80, r, su, lang)
    return s


def trumps(lang):
    w, h = 1000, 300
    s, cr = felt(w, h)
    order = [("10", "herz"), ("D", "kreuz"), ("D", "pik"), ("D", "herz"), ("D", "karo"), ("B", "kreuz"),
             ("B", "pik"), ("B", "herz"), ("B", "karo"), ("A", "karo"), ("10", "karo"), ("K", "karo"),
             ("9", "karo")]
    for i, (r, su) in enumerate(order):
        card(cr, 30 + i * 72, 90, 86, r, su, lang)
    head = "Trumpf, von hoch nach niedrig" if lang == "ger" else "Trumps, from high to low"
    base.label(cr, head, w / 2, 45, 34, (0.98, 0.90, 0.62))
    cr.set_source_rgb(0.98, 0.90, 0.62)
    cr.set_line_width(4)
    cr.move_to(60, 250)
    cr.line_to(w - 70, 250)
    cr.stroke()
    cr.move_to(w - 50, 250)
    cr.line_to(w - 80, 235)
    cr.line_to(w - 80, 265)
    cr.close_path()
    cr.fill()
    return s


def button_bar(lang):
    w, h = 1000, 300
    s, cr = felt(w, h)
    labels = ["Sortieren", "Letzter Stich", "Re", "Kontra", "keine 90", "keine 60", "keine 30", "schwarz"] \
        if lang == "ger" else ["Sort", "Last trick", "Re", "Kontra", "no 90", "no 60", "no 30", "black"]
    for i, b in enumerate(labels):
        x = 40 + (i % 4) * 235
        y = 50 + (i // 4) * 110
        button(cr, x, y, 210, 80, b, pressed=(i == 2))
    return s


def cards_picture(cards, label, lang="ger"):
    w, h = 600, 300
    s, cr = felt(w, h)
    n = len(cards)
    cw = 130 if n <= 2 else 105
    step = cw + 20 if n <= 2 else cw * 0.75
    x0 = (w - (step * (n - 1) + cw)) / 2
    for i, (r, su) in enumerate(cards):
        card(cr, x0 + i * step, 40, cw, r, su, lang, (i - (n - 1) / 2) * 0.08)
    if label:
        base.label(cr, label, w - 70, h - 40, 40, (0.98, 0.90, 0.62))
    return s


def reset_button(pressed, size=128):
    s, cr = base.canvas(size, size)
    c = size / 2
    cr.arc(c, c, c - 4, 0, 2 * math.pi)
    g = cairo.RadialGradient(c, c * 0.8, 0, c, c, c)
    if pressed:
        g.add_color_stop_rgb(0, 0.78, 0.58, 0.20)
        g.add_color_stop_rgb(1, 0.55, 0.38, 0.10)
    else:
        g.add_color_stop_rgb(0, 0.98, 0.88, 0.55)
        g.add_color_stop_rgb(1, 0.78, 0.58, 0.20)
    base.fill_and_outline(cr, g, (0.45, 0.30, 0.08), 3)
    # a circular arrow: start all over again
    cr.set_source_rgb(0.30, 0.12, 0.05)
    cr.set_line_width(size * 0.08)
    cr.arc(c, c, size * 0.26, math.radians(-60), math.radians(230))
    cr.stroke()
    tip = math.radians(-60)
    tx, ty = c + size * 0.26 * math.cos(tip), c + size * 0.26 * math.sin(tip)
    cr.move_to(tx + size * 0.12, ty - size * 0.02)
    cr.line_to(tx - size * 0.05, ty - size * 0.10)
    cr.line_to(tx - size * 0.02, ty + size * 0.09)
    cr.close_path()
    cr.fill()
    return s


def main():
    global OUT
    OUT = base.design_folder(sys.argv[1])
    for lang, suffix in (("ger", ""), ("eng", "_eng")):
        save(main_menu(lang), "help_image0%s.png" % suffix)
        save(table(lang), "help_image1%s.png" % suffix)
        save(trumps(lang), "help_image2%s.png" % suffix)
        save(button_bar(lang), "help_image3%s.png" % suffix)
    save(cards_picture([("A", "karo"), ("A", "karo")], ""), "help_image4.png")
    # the jack's corner letter is the one word on the special-points pictures
    save(cards_picture([("B", "kreuz")], ""), "help_image5.png")
    save(cards_picture([("B", "kreuz")], "", "eng"), "help_image5_eng.png")
    save(cards_picture([("A", "pik"), ("10", "pik"), ("A", "pik"), ("10", "pik")], "42"), "help_image6.png")
    save(cards_picture([("10", "herz"), ("10", "herz")], ""), "help_image7.png")
    save(reset_button(False), "help_reset.png")
    save(reset_button(True), "help_reset_a.png")


if __name__ == "__main__":
    main()
