#!/usr/bin/python3
"""Pictures of the Skat card table in both menu looks.  The pieces both card
programs share (menu bar, seat panels, bubbles, dealer marker, button bar,
arrows, frame and save buttons, the overlay panel) come from the shared
table's drawing code (cardgame_table_art); drawn here are the Skat's own: the twelve game symbols,
the button bar's four slots and four Spritze pictures, the Skat's slot and the
chat window's close button.

  art.py <stage-root>
      writes textures/design1 and textures/design2 below the stage root
"""
import math
import sys

import cardgame_table_art
import images as base


# Per look: the tint of the Skat's slot and of the chat's close button.
LOOKS = {1: (0.16, 0.30, 0.50), 2: (0.42, 0.22, 0.10)}
GREEN = (0.10, 0.50, 0.16)
YELLOW = (0.92, 0.72, 0.05)

# name -> how it is drawn: ("suit", suit, german, colour or None) or ("text", word)
SYMBOLS = {
    "kreuz": ("suit", "kreuz", False, None),
    "pik": ("suit", "pik", False, None),
    "pik_gruen": ("suit", "pik", False, GREEN),
    "herz": ("suit", "herz", False, None),
    "karo": ("suit", "karo", False, None),
    "karo_gelb": ("suit", "karo", False, YELLOW),
    "eichel": ("suit", "kreuz", True, None),
    "blatt": ("suit", "pik", True, None),
    "herz2": ("suit", "herz", True, None),
    "schellen": ("suit", "karo", True, None),
    "null": ("text", "0"),
    "grand": ("text", "G"),
}


def symbol(table, how):
    w = h = 96
    s, cr = table.symbol_plate(w, h, 3, 16, 3)
    if how[0] == "text":
        base.label(cr, how[1], w / 2, h / 2, 58, table.INK, "DejaVu Serif")
        return s
    _, name, german, colour = how
    if colour is None:
        table.suit(cr, name, w / 2, h / 2, 30, german)
    else:
        table.FRENCH[name][0](cr, w / 2, h / 2, 30)
        cr.set_source_rgb(*colour)
        cr.fill()
    return s


def slot(tint):
    w, h = 142, 320
    s, cr = base.canvas(w, h)
    base.rounded_rect(cr, 6, 6, w - 12, h - 12, 14)
    cr.set_source_rgba(*tint, 0.35)
    cr.fill_preserve()
    cr.set_source_rgba(1, 1, 1, 0.7)
    cr.set_line_width(4)
    cr.set_dash([14, 8])
    cr.stroke()
    return s


def close_button(tint, pressed):
    w = h = 96
    s, cr = base.canvas(w, h)
    cr.arc(w / 2, h / 2, 40 if not pressed else 37, 0, 2 * math.pi)
    cr.set_source_rgb(*[c * (0.7 if pressed else 1.0) for c in tint])
    cr.fill_preserve()
    cr.set_source_rgb(0.98, 0.88, 0.55)
    cr.set_line_width(4)
    cr.stroke()
    cr.set_line_width(8)
    for dx in (-1, 1):
        cr.move_to(w / 2 - 16, h / 2 - 16 * dx)
        cr.line_to(w / 2 + 16, h / 2 + 16 * dx)
    cr.stroke()
    return s


def main():
    stage = sys.argv[1]
    table = cardgame_table_art
    # Slot 0 sorts, 1 shows the last trick, 2 carries the Spritze, 3 is spare.
    table.BAR_BUTTONS = {0: ("sort", None), 1: ("trick", None), 2: ("Kontra", "Contra"), 3: ("Skat", "Skat")}
    spritze = {"kontra": ("Kontra", "Contra"), "re": ("Re", "Re"), "bock": ("Bock", "Bock"),
               "zippe": ("Zippe", "Zippe")}
    for look, tint in LOOKS.items():
        out = base.design_folder(stage, look)

        def save(surface, name):
            base.save_png(surface, out, "skat_" + name + ".png")

        for name, how in SYMBOLS.items():
            save(symbol(table, how), "symbol_" + name)
        for i in range(4):
            save(table.bar_button(i, False), "bar_button%d" % i)
        for name, words in spritze.items():
            table.BAR_BUTTONS[2] = words
            save(table.bar_button(2, False), "spritze_" + name)
        save(slot(tint), "slot")
        save(close_button(tint, False), "chat_close")
        save(close_button(tint, True), "chat_close_p")
        save(base.black_pixel(), "black_pixel")


if __name__ == "__main__":
    main()
