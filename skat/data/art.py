#!/usr/bin/python3
"""Pictures of the Lurvenko program's own screens in both menu looks: the
table backgrounds behind the menus, the main menu's panel, buttons, logos and
credits picture, the splash with its logos, and the mouse pointer.

  art.py <stage-root>        writes textures/design1, textures/design2,
                             textures/splash and textures/msc below it
"""
import math
import os
import sys

import cairo

import cardgame_table_art
import images as base

# Per look: felt index of the backgrounds, panel colours (top, bottom), accent.
LOOKS = {
    1: dict(felt=4, panel=((0.16, 0.30, 0.50), (0.06, 0.12, 0.24)), accent=(0.98, 0.84, 0.42)),
    2: dict(felt=1, panel=((0.42, 0.22, 0.10), (0.20, 0.09, 0.04)), accent=(0.99, 0.93, 0.72)),
}
GLYPHS = {"load": "\u21bb", "options": "\u2699", "stats": "\u2211", "exit": "\u2715", "help": "?",
          "account": "\u263a", "credits": "\u2605"}


def gradient_box(cr, x, y, w, h, r, top, bottom):
    base.rounded_rect(cr, x, y, w, h, r)
    base.fill_and_outline(cr, base.vertical_gradient(y, y + h, top, bottom), (1, 1, 1, 0.35), max(2, h * 0.02))


def darker(rgb, f):
    return tuple(c * f for c in rgb)


def panel(w, h, look):
    s, cr = base.canvas(w, h)
    top, bottom = look["panel"]
    gradient_box(cr, 0, 0, w, h + 40, 36, top, bottom)
    return s


def square_button(kind, look, pressed):
    size = 160
    s, cr = base.canvas(size, size)
    top, bottom = look["panel"]
    if pressed:
        top, bottom = darker(top, 0.7), darker(bottom, 0.7)
    base.rounded_rect(cr, 6, 8, size - 10, size - 12, 26)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    off = 3 if pressed else 0
    gradient_box(cr, 3 + off, 3 + off, size - 12, size - 12, 24, darker(top, 1.5), top)
    base.label(cr, GLYPHS[kind], size / 2 + off, size / 2 + off, size * 0.5, look["accent"])
    return s


# The table's bar buttons as the in-game art draws them: slot 0 sorts, 1 shows the last trick,
# 2 carries the Kontra.
SKAT_BAR_BUTTONS = {0: ("sort", None), 1: ("trick", None), 2: ("Kontra", "Contra"), 3: ("Skat", "Skat")}

# The program speaks German only: the words drawn into the main menu's pictures.
MAIN_BUTTON_LABELS = {"load": "Weiter", "options": "Optionen", "stats": "Statistik"}
# two lines: the menu shows the picture only a few hundred pixels wide
COPYRIGHT_LINES = ("\u00a9 Lurvenko \u2013 freie Kartenbilder,", "Schriften und Kl\u00e4nge")


def wide_button(kind, label, look, pressed):
    w, h = 400, 320
    s, cr = base.canvas(w, h)
    top, bottom = look["panel"]
    if pressed:
        top, bottom = darker(top, 0.7), darker(bottom, 0.7)
    off = 4 if pressed else 0
    gradient_box(cr, 8 + off, 8 + off, w - 20, h - 20, 40, darker(top, 1.6), bottom)
    base.label(cr, GLYPHS[kind], w / 2 + off, h * 0.40 + off, h * 0.40, look["accent"])
    # the caption keeps a margin inside the box's rounded edge (x 8..388)
    base.label(cr, label, w / 2 + off, h * 0.80 + off, h * 0.11, (0.97, 0.97, 0.95), max_width=w - 80)
    return s


def singleplayer(look, pressed):
    # stretched over its rectangle; the caption is a label on top
    w, h = 1000, 200
    s, cr = base.canvas(w, h)
    top, bottom = (0.99, 0.96, 0.86), (0.88, 0.76, 0.52)
    if pressed:
        top, bottom = darker(top, 0.85), darker(bottom, 0.85)
    base.rounded_rect(cr, 4, 4, w + 80, h - 8, 60)
    base.fill_and_outline(cr, base.vertical_gradient(0, h, top, bottom), darker(look["panel"][1], 1.0), 6)
    return s


def logo(english, look):
    w, h = 760, 420
    s, cr = base.canvas(w, h)
    base.fan_of_cards(cr, w * 0.5, h * 0.34, h * 0.42)
    cr.set_source_rgba(0, 0, 0, 0.55)
    base.label(cr, "Lurvenko", w / 2 + 5, h * 0.74 + 5, h * 0.22, (0, 0, 0), "DejaVu Serif")
    base.label(cr, "Lurvenko", w / 2, h * 0.74, h * 0.22, look["accent"], "DejaVu Serif")
    slogan = "Skat for one player" if english else "Skat f\u00fcr eine Person"
    base.label(cr, slogan, w / 2, h * 0.92, h * 0.07, (0.96, 0.96, 0.92), weight=cairo.FONT_WEIGHT_NORMAL)
    return s


def copyright_picture():
    # drawn black by the menu: only the shape counts
    w, h = 600, 150
    s, cr = base.canvas(w, h)
    # both lines at one size: the one the wider line fits at
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(h * 0.3)
    size = h * 0.3 * min(1.0, (w - 20) / max(cr.text_extents(line).width for line in COPYRIGHT_LINES))
    for row, line in enumerate(COPYRIGHT_LINES):
        base.label(cr, line, w / 2, h * (0.3 + 0.4 * row), size, (1, 1, 1), weight=cairo.FONT_WEIGHT_NORMAL)
    return s


def mouse_pointer():
    s, cr = base.canvas(32, 32)
    cr.move_to(2, 2)
    for x, y in [(2, 26), (9, 20), (14, 30), (19, 28), (14, 18), (23, 18)]:
        cr.line_to(x, y)
    cr.close_path()
    base.fill_and_outline(cr, (1, 1, 1), (0, 0, 0), 1.5)
    return s


def frame_button(look, pressed):
    # a light plate for a dark caption, framed in the look's panel colour
    w, h = 300, 110
    s, cr = base.canvas(w, h)
    off = 3 if pressed else 0
    border = look["panel"][0]
    base.rounded_rect(cr, 4, 4, w - 8, h - 8, 26)
    cr.set_source_rgb(*border)
    cr.fill()
    fill = (0.88, 0.85, 0.76) if pressed else (0.97, 0.95, 0.88)
    base.rounded_rect(cr, 12 + off, 12 + off, w - 24 - off, h - 24 - off, 20)
    cr.set_source_rgb(*fill)
    cr.fill()
    return s


def make_design(stage, number):
    look = LOOKS[number]
    out = base.design_folder(stage, number)
    base.felt(1600, 900, look["felt"]).save(os.path.join(out, "skat_bg_hori.jpg"), quality=86)
    base.felt(900, 1600, look["felt"]).save(os.path.join(out, "skat_bg.jpg"), quality=86)
    base.save_png(panel(768, 364, look), out, "skat_panel_main.png")
    base.save_png(panel(1024, 198, look), out, "skat_panel_main_hori.png")
    for kind, label in MAIN_BUTTON_LABELS.items():
        base.save_png(wide_button(kind, label, look, False), out, "skat_main_%s.png" % kind)
        base.save_png(wide_button(kind, label, look, True), out, "skat_main_%s_p.png" % kind)
    for kind in ("exit", "credits", "account", "help"):
        base.save_png(square_button(kind, look, False), out, "skat_main_%s.png" % kind)
        base.save_png(square_button(kind, look, True), out, "skat_main_%s_p.png" % kind)
    base.save_png(singleplayer(look, False), out, "skat_singleplayer.png")
    base.save_png(singleplayer(look, True), out, "skat_singleplayer_p.png")
    base.save_png(logo(False, look), out, "skat_logo_ger.png")
    base.save_png(logo(True, look), out, "skat_logo_eng.png")
    base.save_png(copyright_picture(), out, "skat_copyright.png")
    base.save_png(frame_button(look, False), out, "skat_button_frame.png")
    base.save_png(frame_button(look, True), out, "skat_button_frame_p.png")


RED, BLACK = (0.80, 0.08, 0.12), (0.08, 0.08, 0.08)
SUIT_SIGNS = {"karo": ("\u2666", RED), "herz": ("\u2665", RED), "pik": ("\u2660", BLACK),
              "kreuz": ("\u2663", BLACK)}


# The rendered decks' atlases (tools/datagen/cards.py): a column per kind, a row per suit.
ATLAS_COLUMN = {"7": 0, "8": 1, "9": 2, "B": 3, "J": 3, "D": 4, "Q": 4, "K": 5, "10": 6, "A": 7}
ATLAS_ROW = {"karo": 0, "herz": 1, "pik": 2, "kreuz": 3}
ATLAS_CELL = (200, 300)


def card(cr, x, y, w, rank, suit, atlas=None):
    """a card of the table's deck when its atlas is given, else a drawn one; a card
    without a rank lies face down"""
    h = w * 1.5
    if not rank and atlas is not None:
        base.rounded_rect(cr, x, y, w, h, w * 0.08)
        base.fill_and_outline(cr, (0.55, 0.12, 0.12), (0.95, 0.95, 0.9), max(1, w * 0.04))
        return
    if atlas is not None:
        cw, ch = ATLAS_CELL
        cr.save()
        cr.translate(x, y)
        cr.scale(w / cw, h / ch)
        cr.set_source_surface(atlas, -ATLAS_COLUMN[rank] * cw, -ATLAS_ROW[suit] * ch)
        cr.rectangle(0, 0, cw, ch)
        cr.fill()
        cr.restore()
        return
    base.rounded_rect(cr, x, y, w, h, w * 0.08)
    base.fill_and_outline(cr, (0.99, 0.99, 0.97), (0.4, 0.4, 0.4), max(1, w * 0.02))
    sign, colour = SUIT_SIGNS[suit]
    base.label(cr, rank, x + w * 0.2, y + h * 0.12, w * 0.22, colour)
    base.label(cr, sign, x + w * 0.5, y + h * 0.55, w * 0.5, colour)


def paint_fitted(cr, picture, x, y, w, h, keep_aspect=True):
    """picture scaled into the rectangle, centred when it keeps its aspect"""
    sx, sy = w / picture.get_width(), h / picture.get_height()
    if keep_aspect:
        sx = sy = min(sx, sy)
        x += (w - picture.get_width() * sx) / 2
        y += (h - picture.get_height() * sy) / 2
    cr.save()
    cr.translate(x, y)
    cr.scale(sx, sy)
    cr.set_source_surface(picture, 0, 0)
    cr.paint()
    cr.restore()


def main_menu_picture(cr, w, h, english, look):
    # the main menu as it stands in landscape, from its own pictures and rectangles
    for i, kind in enumerate(("exit", "credits", "account", "help")):
        paint_fitted(cr, square_button(kind, look, False), (0.912109 - 0.078125 * i) * w, 0.0390625 * h,
                     0.078125 * w, 0.091146 * h)
    paint_fitted(cr, logo(english, look), 0, 0.026042 * h, 0.413086 * w, 0.325521 * h)
    left, top, right, bottom = 0.44921875 * w, 0.390625 * h, 1.09766 * w, 0.55599 * h
    paint_fitted(cr, singleplayer(look, False), left, top, right - left, bottom - top, keep_aspect=False)
    base.label(cr, "New game" if english else "Neues Spiel", left + 0.467 * (right - left), (top + bottom) / 2,
               0.4 * (bottom - top), (0.25, 0.10, 0.0), max_width=0.64 * (right - left))
    top = 0.7421875 * h
    paint_fitted(cr, panel(1024, 198, look), 0, top, w, h - top, keep_aspect=False)
    for kind, (x0, x1) in zip(("load", "options", "stats"),
                              ((0.166016, 0.3671875), (0.41015625, 0.59082), (0.64453125, 0.830078))):
        paint_fitted(cr, wide_button(kind, MAIN_BUTTON_LABELS[kind], look, False), x0 * w,
                     top + 0.168269 * (h - top), (x1 - x0) * w, 0.721154 * (h - top))


def help_table(english, what, look=LOOKS[1], atlas=None):
    w, h = 800, 500
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 0, 0, w, h, 24)
    cr.set_source_rgb(0.07, 0.33, 0.18)
    cr.fill_preserve()
    cr.clip()
    if what == "menu":
        main_menu_picture(cr, w, h, english, look)
    elif what == "table":
        for i, (rank, suit) in enumerate((("B", "kreuz"), ("A", "herz"), ("10", "herz"), ("K", "pik"),
                                          ("D", "karo"), ("9", "kreuz"), ("8", "pik"), ("7", "karo"))):
            card(cr, 90 + i * 80, 330, 90, rank if not english else {"B": "J", "D": "Q"}.get(rank, rank), suit,
                 atlas)
        card(cr, 40, 90, 80, "", "pik", atlas)
        card(cr, w - 120, 90, 80, "", "karo", atlas)
        card(cr, 340, 150, 90, "A", "kreuz", atlas)
        base.label(cr, "Skat", 560, 120, 28, (1, 1, 0.8))
    elif what == "bid":
        for i, value in enumerate((18, 20, 22, 23, 24, 27, 30)):
            gradient_box(cr, 40 + (i % 4) * 185, 80 + (i // 4) * 180, 160, 140, 20, (0.98, 0.92, 0.70),
                         (0.85, 0.70, 0.40))
            base.label(cr, str(value), 120 + (i % 4) * 185, 150 + (i // 4) * 180, 60, (0.25, 0.1, 0.0))
    else:
        button_bars_picture(cr, w, h, english)
    return s


def button_bars_picture(cr, w, h, english):
    # the table's two bars as they stand upright, from their own pictures: chat, score table,
    # help and menu at the top; Kontra, last trick and sort with the bar's tab at the bottom
    table = cardgame_table_art
    table.BAR_BUTTONS = SKAT_BAR_BUTTONS
    top = 0.05 * h
    paint_fitted(cr, table.menubar(), -40, top, w + 40, 0.12 * h, keep_aspect=False)
    base.label(cr, "Round 1/1   Game 2/3" if english else "Runde 1/1   Spiel 2/3", 0.27 * w, top + 0.06 * h,
               0.05 * h, (1, 1, 1), face="DejaVu Serif", max_width=0.45 * w)
    for i, kind in enumerate(("CHAT", "POINTS", "HELP", "MENU")):
        paint_fitted(cr, table.menubar_button(kind, False), 0.55 * w + i * 0.1125 * w, top - 0.01 * h, 0.1125 * w,
                     0.14 * h)
    bar_top = 0.74 * h
    paint_fitted(cr, table.buttonbar(560, 130), 0.16 * w, bar_top, 0.64 * w, h - bar_top, keep_aspect=False)
    for i, slot in enumerate((2, 1, 0)):
        paint_fitted(cr, table.bar_button(slot, english), 0.19 * w + i * 0.14 * w, bar_top + 0.04 * h, 0.12 * w,
                     0.18 * h)
    paint_fitted(cr, table.tab_button(False, False), 0.62 * w, bar_top + 0.07 * h, 0.1 * w, 0.12 * h)


def help_cards(cards, atlas=None):
    w, h = 600, 180
    s, cr = base.canvas(w, h)
    for i, (rank, suit) in enumerate(cards):
        card(cr, 10 + i * 120, 10, 105, rank, suit, atlas)
    return s


# The pictures that show cards come once per kind of deck the table deals: German-suited
# (set 0, the default) under the plain name, French-suited (the first French set) with
# "_fr" appended.
HELP_DECKS = (("", "set00.png"), ("_fr", "set01.png"))


def make_help(stage):
    atlases = {deck: cairo.ImageSurface.create_from_png(os.path.join(stage, "textures", "ingame", "cards", name))
               for deck, name in HELP_DECKS}
    for number in LOOKS:
        out = os.path.join(stage, "textures", "design%d" % number)
        for english in (False, True):
            suffix = "_eng" if english else ""
            for index, what in enumerate(("menu", "table", "bid", "bar")):
                if what == "table":
                    for deck, atlas in atlases.items():
                        base.save_png(help_table(english, what, LOOKS[number], atlas), out,
                                      "skat_help%d%s%s.png" % (index, suffix, deck))
                else:
                    base.save_png(help_table(english, what, LOOKS[number]), out, "skat_help%d%s.png" % (index, suffix))
        # each picture stands above the sentence on its cards: the ace, the ten, king, queen
        # and jack, the low cards (the jacks' sentence opens the section)
        pictures = ([("A", "herz")], [("10", "pik")], [("K", "karo"), ("D", "kreuz"), ("B", "herz")],
                    [("7", "pik"), ("8", "herz"), ("9", "kreuz")])
        for index, cards in enumerate(pictures):
            for deck, atlas in atlases.items():
                base.save_png(help_cards(cards, atlas), out, "skat_help%d%s.png" % (index + 4, deck))


def make_splash(stage):
    out = os.path.join(stage, "textures", "splash")
    os.makedirs(out, exist_ok=True)
    base.felt(900, 1600, 4).convert("RGB").save(os.path.join(out, "skat_splash.jpg"), quality=88)
    base.felt(1600, 900, 4).convert("RGB").save(os.path.join(out, "skat_splash_hori.jpg"), quality=88)
    base.save_png(logo(False, LOOKS[1]), out, "skat_splash_logo_ger.png")
    base.save_png(logo(True, LOOKS[1]), out, "skat_splash_logo_eng.png")


def make_misc(stage):
    out = os.path.join(stage, "textures", "msc")
    os.makedirs(out, exist_ok=True)
    base.save_png(mouse_pointer(), out, "mouse.png")


if __name__ == "__main__":
    stage = sys.argv[1]
    for number in LOOKS:
        make_design(stage, number)
    make_help(stage)
    make_splash(stage)
    make_misc(stage)
