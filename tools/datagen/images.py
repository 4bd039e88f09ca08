#!/usr/bin/python3
"""Our own images: table backgrounds, extra card backs, card blanks and wear
overlays, the card mask, splash screens, the window icon and the menu design
textures.  Every picture is drawn with cairo from fixed random seeds, so the
output is the same on every build.

  images.py <what> <out-folder>     what: backgrounds, cardbase, splash, icon, design, guidemo, rommehud
  images.py backs <out-folder> <first-index> <count>
"""
import math
import os
import random
import sys

import cairo
import numpy as np
from PIL import Image, ImageFilter

CARD_W, CARD_H = 200, 300
CARD_RADIUS = 12


def to_pil(surface):
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    return Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa", 0, 1)


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def canvas(w, h):
    """A transparent picture and the context that draws on it."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def save_png(surface, folder, name):
    to_pil(surface).save(os.path.join(folder, name), optimize=True)


def design_folder(stage, number=1):
    """textures/design<number> below the stage root, made when missing."""
    out = os.path.join(stage, "textures", "design%d" % number)
    os.makedirs(out, exist_ok=True)
    return out


def set_colour(cr, colour):
    """An (r, g, b) or (r, g, b, a) colour as the source."""
    if len(colour) == 4:
        cr.set_source_rgba(*colour)
    else:
        cr.set_source_rgb(*colour)


def vertical_gradient(y0, y1, top, bottom):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for offset, colour in ((0, top), (1, bottom)):
        if len(colour) == 4:
            g.add_color_stop_rgba(offset, *colour)
        else:
            g.add_color_stop_rgb(offset, *colour)
    return g


def fill_and_outline(cr, fill, outline, width):
    """Fills the current path with fill (a pattern or a colour), then strokes it."""
    if isinstance(fill, cairo.Pattern):
        cr.set_source(fill)
    else:
        set_colour(cr, fill)
    cr.fill_preserve()
    set_colour(cr, outline)
    cr.set_line_width(width)
    cr.stroke()


def label(cr, s, cx, cy, size, rgb, face="DejaVu Sans", weight=cairo.FONT_WEIGHT_BOLD, max_width=None):
    """s centred on (cx, cy); one wider than max_width is set smaller, never cut."""
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    cr.set_font_size(size)
    e = cr.text_extents(s)
    if max_width and e.width > max_width:
        cr.set_font_size(size * max_width / e.width)
        e = cr.text_extents(s)
    cr.move_to(cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing)
    cr.set_source_rgb(*rgb)
    cr.show_text(s)


def round_button_disc(cr, size, colour, rim, shadow=(3, 5), fill=None):
    """The disc of a round button in a picture of size x size: its shadow, then colour lit
    from the top left (or a flat fill), with a rim."""
    c = size / 2
    cr.arc(c + shadow[0], c + shadow[1], c * 0.86, 0, 2 * math.pi)
    cr.set_source_rgba(0, 0, 0, 0.35)
    cr.fill()
    cr.arc(c, c, c * 0.86, 0, 2 * math.pi)
    g = cairo.RadialGradient(c * 0.7, c * 0.6, c * 0.1, c, c, c * 0.9)
    g.add_color_stop_rgb(0, *(min(1, x + 0.25) for x in colour))
    g.add_color_stop_rgb(1, *colour)
    fill_and_outline(cr, fill or g, rim, size * 0.04)


def cross(cr, size):
    """The cross of a round no or cancel button, in the current source and line."""
    for a, b in (((0.34, 0.34), (0.66, 0.66)), ((0.66, 0.34), (0.34, 0.66))):
        cr.move_to(size * a[0], size * a[1])
        cr.line_to(size * b[0], size * b[1])
    cr.stroke()


def framed_panel(w, h, fill, border, radius, alpha=1.0, width=5):
    """A rounded panel with a border and a fainter line inside it."""
    s, cr = canvas(w, h)
    rounded_rect(cr, 6, 6, w - 12, h - 12, radius)
    fill_and_outline(cr, (*fill, alpha), border, width)
    rounded_rect(cr, 14, 14, w - 28, h - 28, max(2, radius - 8))
    cr.set_source_rgba(*border, 0.5)
    cr.set_line_width(1.5)
    cr.stroke()
    return s


def black_pixel():
    """An opaque black picture to stretch behind a list."""
    s, cr = canvas(4, 4)
    cr.set_source_rgb(0, 0, 0)
    cr.paint()
    return s


def arrow_frame(w, h):
    """A golden picture frame with arrows left and right: click a side to change the picture."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(s)
    rounded_rect(cr, 35, 2, w - 70, h - 4, 14)
    rounded_rect(cr, 47, 12, w - 94, h - 24, 8)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    g = cairo.LinearGradient(0, 0, w, h)
    g.add_color_stop_rgb(0, 0.85, 0.66, 0.30)
    g.add_color_stop_rgb(0.5, 0.55, 0.36, 0.12)
    g.add_color_stop_rgb(1, 0.85, 0.66, 0.30)
    cr.set_source(g)
    cr.fill()
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    cr.set_source_rgb(0.98, 0.88, 0.55)
    for x, d in ((16, -1), (w - 16, 1)):
        cr.move_to(x + d * 12, h / 2)
        cr.line_to(x - d * 10, h / 2 - 20)
        cr.line_to(x - d * 10, h / 2 + 20)
        cr.close_path()
        cr.fill()
    return s


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


# --- table backgrounds -------------------------------------------------------

FELTS = [  # (hue, saturation, value) of the cloth, then the kind of pattern
    (0.36, 0.70, 0.42, "felt"), (0.58, 0.65, 0.40, "felt"), (0.99, 0.70, 0.38, "felt"),
    (0.08, 0.55, 0.36, "wood"), (0.30, 0.45, 0.30, "felt"), (0.75, 0.45, 0.32, "felt"),
    (0.12, 0.60, 0.45, "wood"), (0.50, 0.60, 0.38, "felt"), (0.00, 0.00, 0.22, "felt"),
    (0.36, 0.60, 0.35, "diamonds"), (0.60, 0.50, 0.30, "diamonds"), (0.05, 0.45, 0.30, "wood"),
    (0.95, 0.50, 0.30, "diamonds"),
]


def felt(width, height, index):
    h, s, v, kind = FELTS[index]
    rnd = random.Random(1000 + index)
    base = hsv(h, s, v)
    # fine fibre noise, blurred a little, gives the cloth its texture
    grain = np.random.default_rng(1000 + index).normal(128, 28, (height // 2, width // 2))
    noise = Image.fromarray(grain.clip(0, 255).astype("uint8")).resize((width, height), Image.BILINEAR)
    noise = noise.filter(ImageFilter.GaussianBlur(0.8))
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(surface)
    cr.set_source_rgb(*base)
    cr.paint()
    if kind == "wood":
        for _ in range(260):
            y = rnd.uniform(-0.1, 1.1) * height
            shade = rnd.uniform(-0.08, 0.08)
            cr.set_source_rgba(*(min(1, max(0, c + shade)) for c in base), 0.35)
            cr.set_line_width(rnd.uniform(1, 6))
            cr.move_to(0, y)
            for x in range(0, width + 40, 40):
                cr.line_to(x, y + 6 * math.sin(x / rnd.uniform(80, 200) + y))
            cr.stroke()
    elif kind == "diamonds":
        step = 90
        cr.set_line_width(2)
        cr.set_source_rgba(1, 1, 1, 0.05)
        for i in range(-height // step - 2, width // step + height // step + 2):
            cr.move_to(i * step, 0)
            cr.line_to(i * step + height, height)
            cr.move_to(i * step, 0)
            cr.line_to(i * step - height, height)
        cr.stroke()
    # vignette: light in the middle, darker edges, as under a table lamp
    grad = cairo.RadialGradient(width / 2, height / 2, min(width, height) * 0.15,
                                width / 2, height / 2, max(width, height) * 0.75)
    grad.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    grad.add_color_stop_rgba(1, 0, 0, 0, 0.45)
    cr.set_source(grad)
    cr.paint()
    img = to_pil(surface).convert("RGB")
    return Image.blend(img, Image.merge("RGB", [noise] * 3), 0.06)


def make_backgrounds(out):
    os.makedirs(out, exist_ok=True)
    for i in range(len(FELTS)):
        felt(1600, 900, i).save(os.path.join(out, "bg%02d_hori.jpg" % i), quality=86)
        felt(900, 1600, i).save(os.path.join(out, "bg%02d.jpg" % i), quality=86)


# --- card backs of our own ---------------------------------------------------

BACK_COLOURS = [(0.60, 0.10, 0.12), (0.10, 0.35, 0.18), (0.12, 0.18, 0.45),
                (0.35, 0.12, 0.40), (0.05, 0.05, 0.05), (0.55, 0.35, 0.05)]


def card_back(index, monogram="DK"):
    rnd = random.Random(200 + index)
    colour = BACK_COLOURS[index % len(BACK_COLOURS)]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, CARD_W, CARD_H)
    cr = cairo.Context(surface)
    rounded_rect(cr, 1, 1, CARD_W - 2, CARD_H - 2, CARD_RADIUS)
    cr.set_source_rgb(0.98, 0.98, 0.96)
    cr.fill_preserve()
    cr.set_source_rgb(0.78, 0.78, 0.76)  # light: a pile shows only these edges
    cr.set_line_width(1.5)
    cr.stroke()
    m = 11
    rounded_rect(cr, m, m, CARD_W - 2 * m, CARD_H - 2 * m, CARD_RADIUS - 4)
    cr.set_source_rgb(*colour)
    cr.fill_preserve()
    cr.save()
    cr.clip()
    style = index % 3
    light = tuple(min(1, c + 0.35) for c in colour)
    cr.set_source_rgba(*light, 0.8)
    cr.set_line_width(1.6)
    if style == 0:  # lattice of diamonds
        step = 18
        for i in range(-20, 30):
            cr.move_to(i * step, 0)
            cr.line_to(i * step + CARD_H, CARD_H)
            cr.move_to(i * step, 0)
            cr.line_to(i * step - CARD_H, CARD_H)
        cr.stroke()
    elif style == 1:  # rosettes
        for y in range(0, CARD_H + 30, 30):
            for x in range(0, CARD_W + 30, 30):
                ox = 15 if (y // 30) % 2 else 0
                cr.arc(x + ox, y, 10, 0, 2 * math.pi)
                cr.stroke()
                cr.arc(x + ox, y, 3, 0, 2 * math.pi)
                cr.fill()
    else:  # waves
        for y in range(-10, CARD_H + 20, 12):
            cr.move_to(0, y)
            for x in range(0, CARD_W + 10, 5):
                cr.line_to(x, y + 4 * math.sin(x / 9 + rnd.uniform(0, 0.2)))
            cr.stroke()
    cr.restore()
    # centre medallion
    cr.arc(CARD_W / 2, CARD_H / 2, 34, 0, 2 * math.pi)
    cr.set_source_rgb(0.98, 0.97, 0.92)
    cr.fill_preserve()
    cr.set_source_rgb(*colour)
    cr.set_line_width(3)
    cr.stroke()
    cr.select_font_face("DejaVu Serif", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(30)
    ext = cr.text_extents(monogram)
    cr.move_to(CARD_W / 2 - ext.width / 2 - ext.x_bearing, CARD_H / 2 - ext.height / 2 - ext.y_bearing)
    cr.show_text(monogram)
    return to_pil(surface)


def make_backs(out, first, count, monogram="DK"):
    os.makedirs(out, exist_ok=True)
    for i in range(count):
        card_back(i, monogram).save(os.path.join(out, "back%02d.png" % (first + i)), optimize=True)


# --- card blanks, wear overlays and the card mask ----------------------------

def card_blank(tint):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, CARD_W, CARD_H)
    cr = cairo.Context(surface)
    rounded_rect(cr, 1, 1, CARD_W - 2, CARD_H - 2, CARD_RADIUS)
    cr.set_source_rgb(*tint)
    cr.fill()
    return to_pil(surface)


def wear_overlay(level, variant, frame):
    """Transparent layer with stains, creases and rubbed corners."""
    rnd = random.Random(level * 100 + variant * 10 + frame)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, CARD_W, CARD_H)
    cr = cairo.Context(surface)
    rounded_rect(cr, 1, 1, CARD_W - 2, CARD_H - 2, CARD_RADIUS)
    cr.clip()
    strength = 0.10 if level == 1 else 0.22
    for _ in range(3 + 4 * level):  # stains
        x, y = rnd.uniform(0, CARD_W), rnd.uniform(0, CARD_H)
        r = rnd.uniform(8, 30)
        grad = cairo.RadialGradient(x, y, 0, x, y, r)
        grad.add_color_stop_rgba(0, 0.45, 0.35, 0.15, strength * rnd.uniform(0.4, 1))
        grad.add_color_stop_rgba(1, 0.45, 0.35, 0.15, 0)
        cr.set_source(grad)
        cr.arc(x, y, r, 0, 2 * math.pi)
        cr.fill()
    cr.set_line_width(0.8)
    for _ in range(2 + 3 * level):  # creases
        cr.set_source_rgba(0.3, 0.3, 0.3, strength * 1.2)
        x, y = rnd.uniform(0, CARD_W), rnd.uniform(0, CARD_H)
        cr.move_to(x, y)
        cr.line_to(x + rnd.uniform(-60, 60), y + rnd.uniform(-60, 60))
        cr.stroke()
    # rubbed border
    rounded_rect(cr, 2, 2, CARD_W - 4, CARD_H - 4, CARD_RADIUS)
    cr.set_source_rgba(0.4, 0.3, 0.2, strength)
    cr.set_line_width(4)
    cr.stroke()
    return to_pil(surface)


def make_cardbase(out):
    os.makedirs(out, exist_ok=True)
    tints = {0: [(1.0, 1.0, 1.0)],
             1: [(0.99, 0.98, 0.94), (0.98, 0.97, 0.92)],
             2: [(0.96, 0.93, 0.85), (0.95, 0.92, 0.83), (0.94, 0.90, 0.80)]}
    for level, variants in tints.items():
        for b, tint in enumerate(variants):
            card_blank(tint).save(os.path.join(out, "blank_%d_%d.png" % (level, b)), optimize=True)
            if level > 0:
                for f in range(3):
                    wear_overlay(level, b, f).save(os.path.join(out, "wear_%d_%d_%d.png" % (level, b, f)),
                                                   optimize=True)
    card_blank((1.0, 1.0, 1.0)).save(os.path.join(out, "mask.png"), optimize=True)


# --- splash, icon and menu design ---------------------------------------------

def centred_text(cr, text, cx, y, size, weight=cairo.FONT_WEIGHT_BOLD, face="DejaVu Serif"):
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    cr.move_to(cx - ext.width / 2 - ext.x_bearing, y)
    cr.show_text(text)


def fan_of_cards(cr, cx, cy, size):
    suits = ["\u2663", "\u2660", "\u2665", "\u2666"]
    colours = [(0.1, 0.1, 0.1), (0.1, 0.1, 0.1), (0.8, 0.1, 0.1), (0.8, 0.1, 0.1)]
    for i in range(4):
        cr.save()
        cr.translate(cx, cy + size * 0.6)
        cr.rotate(math.radians(-30 + i * 20))
        w, h = size * 0.62, size * 0.93
        rounded_rect(cr, -w / 2, -h - size * 0.1, w, h, size * 0.06)
        cr.set_source_rgb(0.99, 0.99, 0.97)
        cr.fill_preserve()
        cr.set_source_rgb(0.4, 0.4, 0.4)
        cr.set_line_width(max(1, size * 0.01))
        cr.stroke()
        cr.set_source_rgb(*colours[i])
        centred_text(cr, suits[i], -w / 2 + w * 0.17, -h - size * 0.1 + h * 0.2, size * 0.17, face="DejaVu Sans")
        centred_text(cr, suits[i], 0, -size * 0.45, size * 0.35, face="DejaVu Sans")
        cr.restore()


def splash(width, height, english):
    img = felt(width, height, 0)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(surface)
    cr.set_source_surface(cairo.ImageSurface.create_for_data(
        bytearray(img.convert("RGBA").tobytes("raw", "BGRa")), cairo.FORMAT_ARGB32, width, height), 0, 0)
    cr.paint()
    unit = min(width, height)
    fan_of_cards(cr, width / 2, height * 0.36, unit * 0.32)
    cr.set_source_rgba(0, 0, 0, 0.5)
    centred_text(cr, "Doppelkopf", width / 2 + 3, height * 0.68 + 3, unit * 0.14)
    cr.set_source_rgb(0.98, 0.92, 0.70)
    centred_text(cr, "Doppelkopf", width / 2, height * 0.68, unit * 0.14)
    cr.set_source_rgb(0.95, 0.95, 0.95)
    centred_text(cr, "Loading \u2026" if english else "Wird geladen \u2026", width / 2, height * 0.80,
                 unit * 0.045, cairo.FONT_WEIGHT_NORMAL, "DejaVu Sans")
    return to_pil(surface).convert("RGB")


def make_splash(out):
    os.makedirs(out, exist_ok=True)
    for english in (False, True):
        suffix = "_eng" if english else ""
        splash(900, 1600, english).save(os.path.join(out, "splash%s.jpg" % suffix), quality=88)
        splash(1600, 900, english).save(os.path.join(out, "splash_hori%s.jpg" % suffix), quality=88)


def branding_card(width, height, title, subtitle, felt_index):
    img = felt(width, height, felt_index)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(surface)
    cr.set_source_surface(cairo.ImageSurface.create_for_data(
        bytearray(img.convert("RGBA").tobytes("raw", "BGRa")), cairo.FORMAT_ARGB32, width, height), 0, 0)
    cr.paint()
    unit = min(width, height)
    fan_of_cards(cr, width / 2, height * 0.34, unit * 0.36)
    cr.set_source_rgba(0, 0, 0, 0.5)
    centred_text(cr, title, width / 2 + 3, height * 0.72 + 3, unit * 0.13)
    cr.set_source_rgb(0.98, 0.92, 0.70)
    centred_text(cr, title, width / 2, height * 0.72, unit * 0.13)
    cr.set_source_rgb(0.95, 0.95, 0.95)
    centred_text(cr, subtitle, width / 2, height * 0.84, unit * 0.045, cairo.FONT_WEIGHT_NORMAL, "DejaVu Sans")
    return to_pil(surface)


def make_branding(out):
    """The Rommé start-up's two branding images: B.jpg (shown first: upper
    case sorts before lower) and a.png."""
    os.makedirs(out, exist_ok=True)
    branding_card(1024, 768, "Velkor", "Kartenspiele \u2013 card games", 2).convert("RGB").save(
        os.path.join(out, "B.jpg"), quality=88)
    branding_card(1024, 768, "Romm\u00e9", "Engine-Test", 1).save(os.path.join(out, "a.png"), optimize=True)


def icon():
    size = 64
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(surface)
    rounded_rect(cr, 2, 2, size - 4, size - 4, 10)
    cr.set_source_rgb(0.10, 0.42, 0.20)
    cr.fill()
    fan_of_cards(cr, size / 2, size * 0.40, size * 0.48)
    return to_pil(surface)


def make_icon(out):
    os.makedirs(out, exist_ok=True)
    icon().save(os.path.join(out, "appicon.png"), optimize=True)


def profile_picture(index):
    """Simple portrait: pictures 0-5 men, 6-11 women."""
    rnd = random.Random(300 + index)
    size = 128
    woman = index >= 6
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(surface)
    rounded_rect(cr, 0, 0, size, size, 14)
    cr.set_source_rgb(*hsv((index * 0.13) % 1, 0.35, 0.80))
    cr.fill()
    skin = [(0.96, 0.82, 0.70), (0.87, 0.70, 0.55), (0.70, 0.52, 0.38)][index % 3]
    hair = [(0.25, 0.15, 0.08), (0.85, 0.70, 0.35), (0.10, 0.08, 0.06), (0.55, 0.25, 0.10),
            (0.55, 0.55, 0.55), (0.75, 0.45, 0.20)][rnd.randrange(6)]
    shirt = hsv(rnd.random(), 0.55, 0.55)
    cr.set_source_rgb(*shirt)  # shoulders
    cr.arc(size / 2, size * 1.05, size * 0.42, math.pi, 2 * math.pi)
    cr.fill()
    if woman:  # long hair behind the head
        cr.set_source_rgb(*hair)
        rounded_rect(cr, size * 0.27, size * 0.22, size * 0.46, size * 0.52, size * 0.2)
        cr.fill()
    cr.set_source_rgb(*skin)
    cr.arc(size / 2, size * 0.45, size * 0.2, 0, 2 * math.pi)
    cr.fill()
    cr.set_source_rgb(*hair)
    cr.arc(size / 2, size * 0.42, size * 0.21, math.pi * 1.05, math.pi * 1.95)
    cr.fill()
    cr.set_source_rgb(0.15, 0.15, 0.2)  # eyes and smile
    for dx in (-0.07, 0.07):
        cr.arc(size * (0.5 + dx), size * 0.46, size * 0.02, 0, 2 * math.pi)
        cr.fill()
    cr.set_line_width(2)
    cr.arc(size / 2, size * 0.50, size * 0.08, math.pi * 0.2, math.pi * 0.8)
    cr.stroke()
    return to_pil(surface)


def make_design(out):
    os.makedirs(out, exist_ok=True)
    felt(1600, 900, 1).save(os.path.join(out, "bg_hori.jpg"), quality=86)
    felt(900, 1600, 1).save(os.path.join(out, "bg.jpg"), quality=86)
    Image.new("RGBA", (4, 4), (0, 0, 0, 160)).save(os.path.join(out, "black_transp_pixel.png"))
    # The tutorial arrow points to the right: its right-hand tip faces the target
    # once the manager has turned it.
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 128, 64)
    cr = cairo.Context(surface)
    cr.move_to(122, 32)
    for x, y in [(74, 4), (74, 20), (6, 20), (6, 44), (74, 44), (74, 60)]:
        cr.line_to(x, y)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.80, 0.20)
    cr.fill_preserve()
    cr.set_source_rgb(0.35, 0.20, 0.0)
    cr.set_line_width(3)
    cr.stroke()
    to_pil(surface).save(os.path.join(out, "tutorial_arrow.png"), optimize=True)
    for i in range(12):
        profile_picture(i).save(os.path.join(out, "profilbild%02d.png" % i), optimize=True)


def gui_picture(w, h, draw):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    draw(cairo.Context(s), w, h)
    return to_pil(s)


def gui_panel(cr, w, h):
    rounded_rect(cr, 2, 2, w - 4, h - 4, 18)
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgba(0, 0.18, 0.24, 0.38, 0.94)
    grad.add_color_stop_rgba(1, 0.08, 0.11, 0.2, 0.94)
    cr.set_source(grad)
    cr.fill_preserve()
    cr.set_line_width(3)
    cr.set_source_rgb(0.85, 0.7, 0.3)
    cr.stroke()


def gui_button(top, bottom, rim):
    def draw(cr, w, h):
        rounded_rect(cr, 2, 2, w - 4, h - 4, h / 3)
        grad = cairo.LinearGradient(0, 0, 0, h)
        grad.add_color_stop_rgb(0, *top)
        grad.add_color_stop_rgb(1, *bottom)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(*rim)
        cr.stroke()
    return draw


def gui_disc(cr, w, h):
    cr.arc(w / 2, h / 2, w / 2 - 1, 0, 2 * math.pi)
    cr.set_source_rgb(1, 1, 1)
    cr.fill()


def gui_box(checked):
    def draw(cr, w, h):
        rounded_rect(cr, 3, 3, w - 6, h - 6, 5)
        cr.set_source_rgb(0.95, 0.93, 0.85)
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(0.15, 0.25, 0.5)
        cr.stroke()
        if checked:
            cr.move_to(w * 0.25, h * 0.5)
            cr.line_to(w * 0.45, h * 0.72)
            cr.line_to(w * 0.78, h * 0.25)
            cr.set_line_width(4)
            cr.set_source_rgb(0.1, 0.55, 0.2)
            cr.stroke()
    return draw


def gui_bar(cr, w, h):
    grad = cairo.LinearGradient(0, 0, w, 0)
    grad.add_color_stop_rgb(0, 0.85, 0.2, 0.15)
    grad.add_color_stop_rgb(0.5, 0.95, 0.8, 0.2)
    grad.add_color_stop_rgb(1, 0.2, 0.75, 0.3)
    cr.rectangle(0, 0, w, h)
    cr.set_source(grad)
    cr.fill()


def gui_track(cr, w, h):
    rounded_rect(cr, 1, h / 2 - 3, w - 2, 6, 3)
    cr.set_source_rgba(0.05, 0.08, 0.15, 0.9)
    cr.fill()


def gui_knob(cr, w, h):
    cr.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * math.pi)
    cr.set_source_rgb(0.85, 0.7, 0.3)
    cr.fill_preserve()
    cr.set_line_width(2)
    cr.set_source_rgb(0.35, 0.2, 0.0)
    cr.stroke()


def gui_edge(cr, w, h):
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(0.18, 0.24, 0.38)
    cr.fill()
    for x in range(0, w, 8):
        cr.rectangle(x + 2, h / 2 - 3, 4, 6)
    cr.set_source_rgb(0.85, 0.7, 0.3)
    cr.fill()


def gui_corner(cr, w, h):
    cr.rectangle(0, 0, w, h)
    cr.set_source_rgb(0.18, 0.24, 0.38)
    cr.fill()
    cr.arc(w / 2, h / 2, w / 2 - 4, 0, 2 * math.pi)
    cr.set_source_rgb(0.95, 0.35, 0.2)
    cr.fill()


def gui_ring(cr, w, h):
    cr.arc(w / 2, h / 2, w / 2 - 6, 0, 2 * math.pi)
    cr.set_line_width(10)
    cr.set_source_rgb(0.85, 0.7, 0.3)
    cr.stroke()
    for i in range(12):
        a = i * math.pi / 6
        cr.arc(w / 2 + math.cos(a) * (w / 2 - 6), h / 2 + math.sin(a) * (h / 2 - 6), 5, 0, 2 * math.pi)
        cr.set_source_rgb(0.95, 0.35, 0.2)
        cr.fill()


def make_guidemo(out):
    """Panel, button states, a clip disc and a ring for the GUI demo layout."""
    os.makedirs(out, exist_ok=True)
    pictures = {
        "panel.png": (256, 256, gui_panel),
        "knopf.png": (128, 40, gui_button((0.3, 0.45, 0.75), (0.15, 0.25, 0.5), (0.85, 0.85, 0.9))),
        "knopf_mark.png": (128, 40, gui_button((0.45, 0.65, 0.95), (0.2, 0.35, 0.7), (1, 0.9, 0.5))),
        "knopf_press.png": (128, 40, gui_button((0.15, 0.25, 0.5), (0.3, 0.45, 0.75), (1, 0.9, 0.5))),
        "kreis.png": (128, 128, gui_disc),
        "ring.png": (128, 128, gui_ring),
        # Widget demo: check box looks, a progress fill, slider track and knob, a frame's parts.
        "kasten.png": (32, 32, gui_box(False)),
        "kasten_an.png": (32, 32, gui_box(True)),
        "balken.png": (200, 20, gui_bar),
        "schiene.png": (128, 16, gui_track),
        "regler.png": (24, 24, gui_knob),
        "rand.png": (32, 32, gui_edge),
        "ecke.png": (32, 32, gui_corner),
    }
    for name, (w, h, draw) in pictures.items():
        gui_picture(w, h, draw).save(os.path.join(out, name), optimize=True)


def hud_turn(on_turn):
    """The glow under a hand: gold while the player is on turn, a faint shade otherwise."""
    def draw(cr, w, h):
        rounded_rect(cr, 3, 3, w - 6, h - 6, 22)
        grad = cairo.LinearGradient(0, 0, 0, h)
        if on_turn:
            grad.add_color_stop_rgba(0, 1.0, 0.82, 0.3, 0.42)
            grad.add_color_stop_rgba(1, 1.0, 0.7, 0.15, 0.12)
        else:
            grad.add_color_stop_rgba(0, 0.0, 0.0, 0.0, 0.22)
            grad.add_color_stop_rgba(1, 0.0, 0.0, 0.0, 0.06)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(3)
        cr.set_source_rgba(1.0, 0.85, 0.35, 0.9) if on_turn else cr.set_source_rgba(1, 1, 1, 0.18)
        cr.stroke()
    return draw


def hud_data(on_turn, come_out):
    """The plate behind a name and total; a green rim once the player has come out."""
    def draw(cr, w, h):
        r = min(w, h) / 2 - 2
        rounded_rect(cr, 2, 2, w - 4, h - 4, r)
        grad = cairo.LinearGradient(0, 0, 0, h)
        if on_turn:
            grad.add_color_stop_rgba(0, 0.55, 0.38, 0.08, 0.92)
            grad.add_color_stop_rgba(1, 0.33, 0.2, 0.03, 0.92)
        else:
            grad.add_color_stop_rgba(0, 0.14, 0.2, 0.32, 0.85)
            grad.add_color_stop_rgba(1, 0.06, 0.09, 0.16, 0.85)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(3)
        if come_out:
            cr.set_source_rgb(0.35, 0.85, 0.4)
        else:
            cr.set_source_rgb(0.85, 0.7, 0.3) if on_turn else cr.set_source_rgb(0.55, 0.6, 0.7)
        cr.stroke()
    return draw


def hud_undo(top, rim):
    """A round button with a curved arrow turning back."""
    def draw(cr, w, h):
        cr.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * math.pi)
        grad = cairo.LinearGradient(0, 0, 0, h)
        grad.add_color_stop_rgb(0, *top)
        grad.add_color_stop_rgb(1, top[0] * 0.5, top[1] * 0.5, top[2] * 0.5)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(*rim)
        cr.stroke()
        cr.set_line_width(w * 0.09)
        cr.set_source_rgb(1, 1, 1)
        cr.arc(w / 2, h / 2, w * 0.26, math.pi * 1.1, math.pi * 2.6)
        cr.stroke()
        x, y = w / 2 + math.cos(math.pi * 1.1) * w * 0.26, h / 2 + math.sin(math.pi * 1.1) * w * 0.26
        cr.move_to(x - w * 0.14, y - h * 0.02)
        cr.line_to(x + w * 0.06, y - h * 0.14)
        cr.line_to(x + w * 0.06, y + h * 0.1)
        cr.close_path()
        cr.fill()
    return draw


def make_rommehud(out):
    """The Rummy table's player windows and its button bar."""
    os.makedirs(out, exist_ok=True)
    pictures = {
        "dran.png": (256, 96, hud_turn(True)),
        "ndran.png": (256, 96, hud_turn(False)),
        "undo.png": (64, 64, hud_undo((0.3, 0.45, 0.75), (0.85, 0.85, 0.9))),
        "undo_mark.png": (64, 64, hud_undo((0.45, 0.65, 0.95), (1, 0.9, 0.5))),
        "leiste.png": (256, 64, gui_panel),
        "knopf.png": (128, 40, gui_button((0.3, 0.45, 0.75), (0.15, 0.25, 0.5), (0.85, 0.85, 0.9))),
        "knopf_mark.png": (128, 40, gui_button((0.45, 0.65, 0.95), (0.2, 0.35, 0.7), (1, 0.9, 0.5))),
        "knopf_press.png": (128, 40, gui_button((0.15, 0.25, 0.5), (0.3, 0.45, 0.75), (1, 0.9, 0.5))),
    }
    for on_turn in (False, True):
        for come_out in (False, True):
            name = "daten_%s_%s.png" % ("dran" if on_turn else "ndran", "raus" if come_out else "nraus")
            pictures[name] = (256, 48, hud_data(on_turn, come_out))
    for name, (w, h, draw) in pictures.items():
        picture = gui_picture(w, h, draw)
        picture.save(os.path.join(out, name), optimize=True)
        # Side seats run downwards: the same pictures turned.
        if name.startswith(("dran", "ndran", "daten", "leiste")):
            picture.transpose(Image.ROTATE_270).save(os.path.join(out, name.replace(".png", "_vert.png")),
                                                     optimize=True)


if __name__ == "__main__":
    what, out = sys.argv[1], sys.argv[2]
    if what == "backs":
        make_backs(out, int(sys.argv[3]), int(sys.argv[4]), *sys.argv[5:6])
        sys.exit(0)
    {"backgrounds": make_backgrounds, "cardbase": make_cardbase,
     "splash": make_splash, "icon": make_icon, "design": make_design, "branding": make_branding,
     "guidemo": make_guidemo, "rommehud": make_rommehud}[what](out)
