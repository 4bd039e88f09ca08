#!/usr/bin/python3
"""Card faces and backs rendered from the free SVG card decks.

  cards.py render <svgz> [--set out.png [--narrow] [--skat]] [--back out.png]
        faces of one deck as an atlas and/or the deck's back
  cards.py yaml <out.yaml> <sets> <backs> <backgrounds> [--skat]
        the in-game texture description
  cards.py rummy <svgz> <atlas.png> <textures.tex>
        the Rommé deck (52 faces, 2 jokers, the back) as one atlas, and the
        texture list naming each face as a part of it
  cards.py romme-set <svgz> <number> <joker id or -> <atlas.png> <set source> [--index-joker] [--index-left [--suit-left]]
        one card set of the Rommé game: 68 pictures in one atlas (German and
        English faces, joker, four backs, mark, invalid and pile pictures)
        and its markup source naming each picture as a part of the atlas;
        --index-joker writes "JOKER" down the edges of a deck's joker that
        has no index of its own; --index-left copies the rank of a deck that
        prints it only in the top-right corner to the top-left, and
        --suit-left puts the ace's corner sign under it

A narrow set is drawn 84 % as wide as its cell and centred: the table shows
such sets with 8 % cut off on either side.

Atlas layout: 6 columns (kinds Neun..Ass) by 4 rows (suits Karo..Kreuz),
each cell CARD_W x CARD_H pixels.  The Skat deck (--skat) has 8 columns,
Sieben and Acht first; its regions number the kinds from 0, Doppelkopf's
from 2, so one kind has one number in both.
"""
import argparse
import gzip
import math
import re
import sys
from xml.etree import ElementTree

import cairo
import gi

gi.require_foreign("cairo")

gi.require_version("Rsvg", "2.0")
from gi.repository import Rsvg  # noqa: E402
from PIL import Image, ImageFilter  # noqa: E402

CARD_W, CARD_H = 200, 300
SUPERSAMPLE = 1
KINDS = ["9", "10", "jack", "queen", "king", "1"]  # Neun, Bube, Dame, Koenig, Zehn, Ass
KIND_ORDER = ["9", "jack", "queen", "king", "10", "1"]
SUITS = ["diamond", "heart", "spade", "club"]      # Karo, Herz, Pik, Kreuz
SKAT_KIND_ORDER = ["7", "8"] + KIND_ORDER


def element_id(kind, suit):
    return "%s_%s" % (kind, suit)


class Deck:
    def __init__(self, path, ids):
        raw = gzip.open(path).read() if path.endswith(".svgz") else open(path, "rb").read()
        self.handle = Rsvg.Handle.new_from_data(raw)
        self.raw, self.tree, self.ids = raw, None, {}
        self.picks = {}
        missing = [i for i in ids if self._logical(self.handle, "#" + i)[2] <= 0]
        if missing:
            # Cards kept in <defs> have no geometry of their own: place a <use> of
            # each in the document and render that instead.
            text = raw.decode("utf-8")
            uses = "".join('<use xlink:href="#%s" id="pick_%s"/>' % (i, i) for i in missing)
            end = text.rfind("</svg>")
            text = text[:end] + uses + text[end:]
            if "xmlns:xlink" not in text[:2000]:
                text = re.sub(r"<svg\b", '<svg xmlns:xlink="http://www.w3.org/1999/xlink"', text, count=1)
            self.handle = Rsvg.Handle.new_from_data(text.encode("utf-8"))
            for i in missing:
                self.picks[i] = "#pick_" + i
        dim = self.handle.get_dimensions()
        self.doc_w, self.doc_h = dim.width, dim.height

    def _viewport(self):
        vp = Rsvg.Rectangle()
        vp.x, vp.y = 0, 0
        dim = self.handle.get_dimensions()
        vp.width, vp.height = dim.width, dim.height
        return vp

    @staticmethod
    def _logical(handle, layer):
        vp = Rsvg.Rectangle()
        dim = handle.get_dimensions()  # noqa
        vp.x, vp.y, vp.width, vp.height = 0, 0, dim.width, dim.height
        ok, ink, log = handle.get_geometry_for_layer(layer, vp)
        if not ok:
            return (0, 0, 0, 0)
        return (log.x, log.y, log.width, log.height)

    def render(self, ident, width, height, parts=()):
        """The element cropped to its opaque outline and scaled to width x height;
        with parts (ids of elements inside it), a list: the element, then each
        part alone, placed as it lies on the element."""
        layer = self.picks.get(ident, "#" + ident)
        x, y, w, h = self._logical(self.handle, layer)
        if w <= 0 or h <= 0:
            raise RuntimeError("no geometry for " + ident)
        scale = SUPERSAMPLE * max(width / w, height / h)
        margin = 0.04
        sw, sh = int(w * scale * (1 + 2 * margin)) + 2, int(h * scale * (1 + 2 * margin)) + 2

        def drawn(drawn_layer):
            surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, sw, sh)
            cr = cairo.Context(surface)
            cr.scale(scale, scale)
            cr.translate(-x + w * margin, -y + h * margin)
            self.handle.render_layer(cr, drawn_layer, self._viewport())
            surface.flush()
            return Image.frombuffer("RGBA", (sw, sh), bytes(surface.get_data()), "raw", "BGRa", 0, 1)

        img = drawn(layer)
        # Drop soft drop-shadows and empty borders: crop to the clearly opaque part.
        alpha = img.getchannel("A").point(lambda a: 255 if a >= 200 else 0)
        box = alpha.getbbox()
        pictures = [img] + [drawn("#" + part) for part in parts]
        if box:
            pictures = [picture.crop(box) for picture in pictures]
        pictures = [picture.resize((width, height), Image.LANCZOS) for picture in pictures]
        return pictures if parts else pictures[0]

    def index_part(self, ident):
        """The id of the card's rank index: the one element inside the card
        drawn from text (its style names a font size), or None."""
        if self.tree is None:
            self.tree = ElementTree.fromstring(self.raw)
            self.ids = {node.get("id"): node for node in self.tree.iter()}
        card = self.ids.get(ident)
        found = [node.get("id") for node in card.iter() if "font-size" in (node.get("style") or "")] if card is not None else []
        return found[0] if len(found) == 1 else None


def render_set(deck, out, narrow=False, order=KIND_ORDER):
    atlas = Image.new("RGBA", (CARD_W * len(order), CARD_H * 4), (0, 0, 0, 0))
    width = round(CARD_W * 0.84) if narrow else CARD_W
    for col, kind in enumerate(order):
        for row, suit in enumerate(SUITS):
            card = deck.render(element_id(kind, suit), width, CARD_H)
            atlas.paste(card, (col * CARD_W + (CARD_W - width) // 2, row * CARD_H))
    atlas.save(out, optimize=True)


def write_yaml(out, sets, backs, backgrounds, skat=False):
    """Texture names are the image paths below textures/ingame; the program
    asks for them by the upper-case aliases and atlas rects below."""
    lines = ["# In-game textures: card faces, backs, card blanks, wear overlays and",
             "# table backgrounds.  Written by the data build.",
             "TextureDirectory: textures/ingame",
             "SearchSubdirectoriesRecursively: true",
             "TextureAliases:"]
    for n in range(backs):
        lines.append("  INGAME_DECKBLATT%d: backs/back%02d.png" % (n, n))
    for n in range(backgrounds):
        lines.append("  INGAME_BG%d: backgrounds/bg%02d.jpg" % (n, n))
        lines.append("  INGAME_BG%d_HORI: backgrounds/bg%02d_hori.jpg" % (n, n))
    for level, variants in ((0, 1), (1, 2), (2, 3)):
        for b in range(variants):
            lines.append("  INGAME_VORDERSEITE_%d_%d: cards/blank_%d_%d.png" % (level, b, level, b))
            if level > 0:
                for f in range(3):
                    lines.append("  INGAME_ALTERSMASKE_%d_%d_%d: cards/wear_%d_%d_%d.png" % (level, b, f, level, b, f))
    lines.append("  INGAME_KARTENSET_KARTENMASKE: cards/mask.png")
    lines.append("TextureAtlases:")
    for s in range(sets):
        lines.append("  KARTENSET_%d:" % s)
        lines.append("    Texture: cards/set%02d.png" % s)
        lines.append("    Rects:")
        kinds, first = (8, 0) if skat else (6, 2)
        for kind in range(kinds):
            for suit in range(4):
                x, y = kind * CARD_W, suit * CARD_H
                lines.append("      INGAME_KARTENSET_%d_KARTE_%d_%d: [%d, %d, %d, %d]"
                             % (s, suit, kind + first, x, y, x + CARD_W, y + CARD_H))
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


BACK_RIM = 3
CARD_RADIUS = 12


def render_back(deck, out):
    """The deck's back inside a light rim: a pile shows only its cards' outer
    edges, and dark outlines there stack up into a black block."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, CARD_W, CARD_H)
    cr = cairo.Context(s)
    x, y, w, h, r = 1, 1, CARD_W - 2, CARD_H - 2, CARD_RADIUS
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -1.5708, 0)
    cr.arc(x + w - r, y + h - r, r, 0, 1.5708)
    cr.arc(x + r, y + h - r, r, 1.5708, 3.1416)
    cr.arc(x + r, y + r, r, 3.1416, 4.7124)
    cr.close_path()
    cr.set_source_rgb(0.98, 0.98, 0.96)
    cr.fill_preserve()
    cr.set_source_rgb(0.78, 0.78, 0.76)
    cr.set_line_width(1.5)
    cr.stroke()
    s.flush()
    card = Image.frombuffer("RGBA", (CARD_W, CARD_H), bytes(s.get_data()), "raw", "BGRa", 0, 1).copy()
    back = deck.render("back", CARD_W - 2 * BACK_RIM, CARD_H - 2 * BACK_RIM)
    card.alpha_composite(back, (BACK_RIM, BACK_RIM))
    card.save(out, optimize=True)


RUMMY_W, RUMMY_H = 100, 150
RUMMY_RANKS = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "jack", "queen", "king"]
RUMMY_RANK_NAMES = ["A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"]
RUMMY_SUIT_NAMES = ["KARO", "HERZ", "PIK", "KREUZ"]


def render_rummy(svg, atlas_out, list_out):
    """13 columns by 5 rows of 100 x 150: the suits in rows, then both jokers
    and the back. The list shares the atlas for the faces; the back is cut
    into a texture of its own (power-of-two sized)."""
    ids = [element_id(r, s) for r in RUMMY_RANKS for s in SUITS] + ["red_joker", "black_joker", "back"]
    deck = Deck(svg, ids)
    atlas = Image.new("RGBA", (RUMMY_W * 13, RUMMY_H * 5), (0, 0, 0, 0))
    parts = []
    for row, suit in enumerate(SUITS):
        for col, rank in enumerate(RUMMY_RANKS):
            atlas.paste(deck.render(element_id(rank, suit), RUMMY_W, RUMMY_H), (col * RUMMY_W, row * RUMMY_H))
            parts.append(("CARD_%s_%s" % (RUMMY_SUIT_NAMES[row], RUMMY_RANK_NAMES[col]), col, row, False))
    for col, ident in enumerate(["red_joker", "black_joker", "back"]):
        atlas.paste(deck.render(ident, RUMMY_W, RUMMY_H), (col * RUMMY_W, 4 * RUMMY_H))
        parts.append((["CARD_JOKER_RED", "CARD_JOKER_BLACK", "CARD_BACK"][col], col, 4, ident == "back"))
    atlas.save(atlas_out, optimize=True)
    lines = ["<TEXTURES>",
             '\t<TEXTUR2D NAME="CARDS" CAN_SUPEND="1">',
             '\t\t<FILE FILENAME="data\\Textures\\cards.png"/>',
             '\t\t<FILE_INFO Format="A8R8G8B8"/>']
    for name, col, row, cut in parts:
        lines.append('\t\t<TEX_PART NAME="%s" L="%d" T="%d" W="%d" H="%d"%s/>'
                     % (name, col * RUMMY_W, row * RUMMY_H, RUMMY_W, RUMMY_H, ' CUT="1" POW2="1"' if cut else ""))
    lines += ["\t</TEXTUR2D>",
              '\t<TEXTUR2D NAME="BRANDING_PUBLISHER"><FILE FILENAME="branding\\B.jpg"/></TEXTUR2D>',
              "</TEXTURES>"]
    with open(list_out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")



SET_W, SET_H = 176, 256  # twice the game's card size of 88 x 128
SET_RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "jack", "queen", "king", "1"]
SET_RANK_PARTS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "BUBE", "DAME", "KOENIG", "ASS"]
SET_SUITS = ["heart", "diamond", "spade", "club"]
SET_SUIT_PARTS = ["HERZ", "KARO", "PIK", "KREUZ"]
BACK_COLOURS = [None, (0.12, 0.25, 0.55), (0.55, 0.12, 0.14), (0.10, 0.40, 0.22)]


def _rounded(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -1.5708, 0)
    cr.arc(x + w - r, y + h - r, r, 0, 1.5708)
    cr.arc(x + r, y + h - r, r, 1.5708, 3.1416)
    cr.arc(x + r, y + r, r, 3.1416, 4.7124)
    cr.close_path()


def _surface_image(surface, w, h):
    surface.flush()
    return Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa", 0, 1).copy()


def _drawn(paint):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SET_W, SET_H)
    cr = cairo.Context(surface)
    paint(cr)
    return _surface_image(surface, SET_W, SET_H)


def _text(cr, text, size, x, y, rgb, angle=0.0):
    cr.save()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    ext = cr.text_extents(text)
    cr.translate(x, y)
    cr.rotate(angle)
    cr.move_to(-ext.width / 2 - ext.x_bearing, -ext.height / 2 - ext.y_bearing)
    cr.set_source_rgb(*rgb)
    cr.show_text(text)
    cr.restore()


def _index_glyph_box(face, other):
    """The top-left index letter's box on a rendered face: the ink (red or
    dark) that differs from the other court card of the suit (the J against
    the Q: border, pip and frame are alike and drop out), reached from the
    letter's usual place; so a deck with a large index gets a plate that
    covers all of its letter.  The default plate when nothing is found."""
    default = (4, 7, 30, 41)
    pixels, others = face.load(), other.load()
    width, height = 64, 96

    def ink(x, y):
        r, g, b, a = pixels[x, y]
        if not (a > 128 and ((r > g + 60 and r > b + 60) or (r < 110 and g < 110 and b < 110))):
            return False
        return sum(abs(p - q) for p, q in zip(pixels[x, y][:3], others[x, y][:3])) > 60

    seen = set()
    todo = [(x, y) for y in range(9, 30) for x in range(6, 28) if ink(x, y)]
    seen.update(todo)
    while todo:
        x, y = todo.pop()
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                nx, ny = x + dx, y + dy
                if 0 <= nx < width and 0 <= ny < height and (nx, ny) not in seen and ink(nx, ny):
                    seen.add((nx, ny))
                    todo.append((nx, ny))
    if not seen:
        return default
    left, top = min(x for x, _ in seen), min(y for _, y in seen)
    right, bottom = max(x for x, _ in seen) + 1, max(y for _, y in seen) + 1
    if right - left > 48 or bottom - top > 64:
        return default
    margin = 2
    return (min(default[0], max(2, left - margin)), min(default[1], max(3, top - margin)),
            max(default[2], right + margin), max(default[3], bottom + margin))


def german_plate(face, other):
    """The top-left plate of a German court card: one for both court cards
    of the suit, covering either letter."""
    own, others = _index_glyph_box(face, other), _index_glyph_box(other, face)
    return (min(own[0], others[0]), min(own[1], others[1]), max(own[2], others[2]), max(own[3], others[3]))


def german_index(face, other, letter, suit):
    """The German jack and queen carry B and D in both corners, on a plate
    that covers the deck's own J or Q (the other: the suit's other court
    card of the two)."""
    red = suit in ("heart", "diamond")
    rgb = (0.75, 0.05, 0.05) if red else (0.05, 0.05, 0.05)
    left, top, right, bottom = german_plate(face, other)
    plate_w, plate_h = right - left, bottom - top
    centre_x, centre_y = (left + right) / 2, (top + bottom) / 2
    size = min(24 * plate_h / 34, plate_w * 0.95)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SET_W, SET_H)
    cr = cairo.Context(surface)
    for cx, cy, angle in ((centre_x, centre_y, 0.0), (SET_W - centre_x, centre_y, 0.0),
                          (centre_x, SET_H - centre_y, 3.14159), (SET_W - centre_x, SET_H - centre_y, 3.14159)):
        cr.save()
        cr.translate(cx, cy)
        cr.rotate(angle)
        _rounded(cr, -plate_w / 2, -plate_h / 2, plate_w, plate_h, 5)
        cr.set_source_rgba(1, 1, 1, 1)
        cr.fill()
        cr.restore()
        _text(cr, letter, size, cx, cy, rgb, angle)
    over = _surface_image(surface, SET_W, SET_H)
    out = face.copy()
    out.alpha_composite(over)
    return out


def _ink(face, corner):
    """The card's own signs (red or dark ink) within the corner as a mask;
    thin lines such as a frame drop out."""
    pixels = face.load()
    left, top, right, bottom = corner
    ink = Image.new("L", face.size, 0)
    marks = ink.load()
    for y in range(top, bottom):
        for x in range(left, right):
            r, g, b, a = pixels[x, y]
            if a > 128 and ((r > g + 60 and r > b + 60) or max(r, g, b) < 140):
                marks[x, y] = 255
    return ink.filter(ImageFilter.MinFilter(3)).filter(ImageFilter.MaxFilter(3))


def _signs_at(ink, seeds, corner):
    """The pixels of every sign of the ink mask that a seed lies on, each
    followed whole within the corner."""
    marks = ink.load()
    left, top, right, bottom = corner
    todo = [seed for seed in seeds if marks[seed]]
    seen = set(todo)
    while todo:
        x, y = todo.pop()
        for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if left <= nx < right and top <= ny < bottom and (nx, ny) not in seen and marks[nx, ny]:
                seen.add((nx, ny))
                todo.append((nx, ny))
    return seen


def _sign_under(face, shape, corner=(6, 6, 72, 112)):
    """The lowest row of the card's own signs that the shape (a mask over
    the face) lies on; None when it lies on none."""
    covers = shape.load()
    left, top, right, bottom = corner
    seeds = [(x, y) for y in range(top, bottom) for x in range(left, right) if covers[x, y]]
    seen = _signs_at(_ink(face, corner), seeds, corner)
    return max(y for _, y in seen) + 1 if seen else None


def corner_sign(face, corner=(6, 6, 48, 48)):
    """The suit sign a card (an ace) carries in its top-left corner, cut out
    with its soft edge; None when the corner holds none."""
    left, top, right, bottom = corner
    seeds = [(x, y) for y in range(top, bottom) for x in range(left, right)]
    seen = _signs_at(_ink(face, corner), seeds, corner)
    if not seen:
        return None
    shape = Image.new("L", face.size, 0)
    marks = shape.load()
    for point in seen:
        marks[point] = 255
    sign = face.copy()
    sign.putalpha(shape.filter(ImageFilter.MaxFilter(3)))
    return sign.crop(sign.getchannel("A").getbbox())


def left_suit(face, sign, centre_x, top):
    """The suit sign under the top-left rank, centred below it."""
    out = face.copy()
    out.alpha_composite(sign, (round(centre_x - sign.width / 2), top))
    return out


def left_rank(face, index, signed_corner):
    """A deck that prints the rank only in the top-right corner gets it in
    the top-left too, as far from the left edge as it stands from the right:
    the strip a fanned hand or a meld leaves of the card shows it. A court
    card or an ace (signed_corner) may carry its suit sign in that corner:
    the rank stands below the sign. A rim of the paper the deck prints its
    rank on keeps lines, pips' edges and ornament off the letters' strokes.
    index: the rank alone, placed as on the face. The face and the rank's
    box on it."""
    box = index.getchannel("A").getbbox()
    if not box:
        return face
    left, top, right, bottom = box
    rim = 2
    # The paper: the face around the printed rank, the rank's own pixels left out.
    pixels, letters = face.load(), index.load()
    paper = [pixels[x, y][:3] for y in range(max(top - 3, 0), min(bottom + 3, SET_H))
             for x in range(max(left - 3, 0), min(right + 3, SET_W)) if letters[x, y][3] == 0]
    paper = tuple(sorted(p[c] for p in paper)[len(paper) // 2] for c in range(3)) if paper else (255, 255, 255)
    letter = index.crop(box)

    def rimmed(x, y):
        shape = Image.new("L", (SET_W, SET_H), 0)
        shape.paste(letter.getchannel("A"), (x, y))
        return shape.filter(ImageFilter.MaxFilter(2 * rim + 1))

    x, y = SET_W - right, top
    shape = rimmed(x, y)
    below = _sign_under(face, shape) if signed_corner else None
    if below is not None:
        y = below + rim + 2
        shape = rimmed(x, y)
    halo = Image.new("RGBA", (SET_W, SET_H), paper + (0,))
    halo.putalpha(shape)
    placed = Image.new("RGBA", (SET_W, SET_H), (0, 0, 0, 0))
    placed.paste(letter, (x, y))
    out = face.copy()
    out.alpha_composite(halo)
    out.alpha_composite(placed)
    return out, (x, y, x + right - left, y + bottom - top)


def drawn_joker(number):
    def paint(cr):
        _rounded(cr, 1, 1, SET_W - 2, SET_H - 2, 14)
        cr.set_source_rgb(0.99, 0.98, 0.94)
        cr.fill_preserve()
        cr.set_source_rgb(0.55, 0.55, 0.5)
        cr.set_line_width(2)
        cr.stroke()
        hue = [(0.7, 0.1, 0.5), (0.1, 0.4, 0.7), (0.8, 0.4, 0.0)][number % 3]
        cr.set_source_rgb(*hue)
        cx, cy = SET_W / 2, SET_H / 2
        for i in range(10):  # a star
            a = -1.5708 + i * 3.14159 / 5
            r = 52 if i % 2 == 0 else 22
            (cr.move_to if i == 0 else cr.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
        cr.close_path()
        cr.fill()
        _joker_index(cr, hue)
    return _drawn(paint)


def _joker_index(cr, rgb, size=18, x=16):
    """"JOKER" down the left edge and, turned, up the right: the strip a
    fanned hand or a meld leaves of the card shows it."""
    for i, ch in enumerate("JOKER"):
        _text(cr, ch, size, x, 30 + i * (size + 2), rgb)
        _text(cr, ch, size, SET_W - x, SET_H - 30 - i * (size + 2), rgb, 3.14159)


def indexed_joker(face):
    """A deck's joker whose edges carry no index gets the drawn joker's, in
    the ink of the deck's black index letters."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SET_W, SET_H)
    # A little smaller and nearer the edge: clear of the deck's own lettering.
    _joker_index(cairo.Context(surface), (0.05, 0.05, 0.05), 16, 15)
    out = face.copy()
    out.alpha_composite(_surface_image(surface, SET_W, SET_H))
    return out


def drawn_back(number, colour):
    def paint(cr):
        _rounded(cr, 1, 1, SET_W - 2, SET_H - 2, 14)
        cr.set_source_rgb(0.98, 0.98, 0.96)
        cr.fill()
        _rounded(cr, 8, 8, SET_W - 16, SET_H - 16, 9)
        cr.set_source_rgb(*colour)
        cr.fill_preserve()
        cr.clip()
        cr.set_source_rgba(1, 1, 1, 0.35)
        cr.set_line_width(3)
        step = 14 + 3 * (number % 3)
        for k in range(-SET_H, SET_W + SET_H, step):
            cr.move_to(k, 0)
            cr.line_to(k + SET_H, SET_H)
            cr.move_to(k + SET_H, 0)
            cr.line_to(k, SET_H)
        cr.stroke()
        cr.reset_clip()
    return _drawn(paint)


def drawn_overlay(kind):
    def paint(cr):
        _rounded(cr, 2, 2, SET_W - 4, SET_H - 4, 14)
        if kind == "mark":  # a warm rim around the pointed card
            cr.set_source_rgba(1.0, 0.85, 0.2, 0.9)
            cr.set_line_width(8)
            cr.stroke()
        elif kind == "invalid":  # white: the style's colour tints it
            cr.set_source_rgba(1, 1, 1, 0.45)
            cr.fill_preserve()
            cr.set_source_rgba(1, 1, 1, 0.95)
            cr.set_line_width(6)
            cr.stroke()
            cr.set_line_width(10)
            cr.move_to(40, 60)
            cr.line_to(SET_W - 40, SET_H - 60)
            cr.move_to(SET_W - 40, 60)
            cr.line_to(40, SET_H - 60)
            cr.stroke()
        else:  # the pile's underlay
            cr.set_source_rgba(0.0, 0.0, 0.0, 0.3)
            cr.fill_preserve()
            cr.set_source_rgba(1, 1, 1, 0.6)
            cr.set_dash([10, 6])
            cr.set_line_width(3)
            cr.stroke()
    return _drawn(paint)


def render_romme_set(svg, number, joker_id, atlas_out, set_out, index_joker=False, index_left=False,
                     suit_left=False):
    """13 columns by 6 rows of SET_W x SET_H: the suits in rows 0 to 3 (2 to
    ace), then the English jacks and queens, the joker, mark, invalid and
    pile pictures, then the four backs."""
    ids = [element_id(r, s) for r in SET_RANKS for s in SET_SUITS] + ["back"]
    if joker_id != "-":
        ids.append(joker_id)
    deck = Deck(svg, ids)
    name = "K%d" % number
    atlas = Image.new("RGBA", (SET_W * 13, SET_H * 6), (0, 0, 0, 0))
    parts = []

    def put(picture, col, row, part):
        atlas.paste(picture, (col * SET_W, row * SET_H))
        parts.append((part, col, row))

    def rendered(ident):
        if not index_left:
            return deck.render(ident, SET_W, SET_H), None
        index = deck.index_part(ident)
        if index is None:
            raise RuntimeError("no rank index on " + ident)
        return deck.render(ident, SET_W, SET_H, [index])

    english = []
    for row, suit in enumerate(SET_SUITS):
        faces = {rank: rendered(element_id(rank, suit)) for rank in SET_RANKS}
        # The ace's corner sign goes under the other cards' ranks.
        sign = corner_sign(faces["1"][0]) if suit_left else None
        if suit_left and sign is None:
            raise RuntimeError("no corner sign on the ace of " + suit)
        for col, rank in enumerate(SET_RANKS):
            face, index = faces[rank]
            rank_box = None
            if index is not None:
                face, rank_box = left_rank(face, index, rank in ("jack", "queen", "king", "1"))
            if sign is not None and rank != "1":
                face = left_suit(face, sign, (rank_box[0] + rank_box[2]) / 2, rank_box[3] + 3)
            part = "%s_%s_%s" % (name, SET_SUIT_PARTS[row], SET_RANK_PARTS[col])
            if rank in ("jack", "queen"):
                english.append((face, part + "_ENG"))
                # The German letters' plates cover the deck's own corners.
                face, other = faces[rank][0], faces["queen" if rank == "jack" else "jack"][0]
                plate = german_plate(face, other)
                face = german_index(face, other, "B" if rank == "jack" else "D", suit)
                if sign is not None:
                    face = left_suit(face, sign, (plate[0] + plate[2]) / 2, plate[3] + 3)
            put(face, col, row, part)
    for col, (face, part) in enumerate(english):
        put(face, col, 4, part)
    if joker_id == "-":
        joker = drawn_joker(number)
    else:
        joker = deck.render(joker_id, SET_W, SET_H)
        if index_joker:
            joker = indexed_joker(joker)
    put(joker, 8, 4, name + "_JOKER")
    put(drawn_overlay("mark"), 9, 4, name + "_MARK")
    put(drawn_overlay("invalid"), 10, 4, name + "_INVALID")
    put(drawn_overlay("pile"), 11, 4, name + "_STAPEL")
    for back in range(4):
        if BACK_COLOURS[back] is None:
            picture = deck.render("back", SET_W, SET_H)
        else:
            picture = drawn_back(number + back, BACK_COLOURS[back])
        put(picture, back, 5, "%s_BACK_%d" % (name, back))
    atlas.save(atlas_out, optimize=True)
    lines = ['<KARTENSET NAME="%s">' % name,
             '\t<TEXTUR2D NAME="%s_ATLAS" CAN_SUPEND="1">' % name,
             '\t\t<FILE FILENAME="data\\Kartensets\\Kartenset%d.png"/>' % number,
             '\t\t<FILE_INFO Format="A8R8G8B8"/>']
    for part, col, row in parts:
        lines.append('\t\t<TEX_PART NAME="%s" L="%d" T="%d" W="%d" H="%d"/>'
                     % (part, col * SET_W, row * SET_H, SET_W, SET_H))
    lines += ["\t</TEXTUR2D>", "</KARTENSET>"]
    with open(set_out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "render":
        args = argparse.ArgumentParser()
        args.add_argument("svg")
        args.add_argument("--set")
        args.add_argument("--narrow", action="store_true")
        args.add_argument("--back")
        args.add_argument("--skat", action="store_true")
        opts = args.parse_args(sys.argv[2:])
        order = SKAT_KIND_ORDER if opts.skat else KIND_ORDER
        ids = ([element_id(k, s) for k in order for s in SUITS] if opts.set else []) + (["back"] if opts.back else [])
        deck = Deck(opts.svg, ids)
        if opts.set:
            render_set(deck, opts.set, opts.narrow, order)
        if opts.back:
            render_back(deck, opts.back)
    elif sys.argv[1] == "rummy":
        render_rummy(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "romme-set":
        render_romme_set(sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6],
                         "--index-joker" in sys.argv[7:], "--index-left" in sys.argv[7:],
                         "--suit-left" in sys.argv[7:])
    elif sys.argv[1] == "yaml":
        write_yaml(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), "--skat" in sys.argv[6:])
    else:
        sys.exit("unknown command " + sys.argv[1])
