#!/usr/bin/python3
"""The Rummy program's menu pictures: backgrounds, the main menu, the splash,
framed panels, buttons, arrows, check boxes, flags, the table's small controls,
the card style previews and the boxes texture.  The layouts (romme_layouts.py)
take the panel sizes and texture names from here.

  romme_art.py <stage-folder> [Styles.sty]
"""
import math
import os
import re
import sys

import cairo
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from images import centred_text, fan_of_cards, felt, gui_picture, rounded_rect, to_pil  # noqa: E402

# Panel window -> size in pixels; each gets a picture of exactly its size.
PANELS = {
    "H_Hauptmenue": (340, 500),
    "E_EinzelspielerMenue": (976, 560),
    "MP_MehrspielerMenue": (976, 560),
    "CNC_Panel": (600, 370),
    "CNH_Panel": (600, 370),
    "PB_PauseLeiste": (470, 56),
    "A_Auswertung": (700, 340),
    "O_Optionen": (760, 620),
    "US_Panel": (560, 260),
    "W_Panel": (560, 260),
    "ST_Panel": (620, 400),
    "H_HilfePanel": (840, 660),
    "C_Panel": (700, 520),
    "P_Panel": (560, 410),
    "NP_Panel": (560, 260),
    "MPGO_Panel": (560, 260),
    "MPGOB_Panel": (760, 460),
    "MPGC_Panel": (560, 240),
    "MPGW_Panel": (520, 180),
    # online play
    "MPM_Panel": (560, 340),
    "MPHC_Panel": (600, 320),
    "MPHW_Panel": (960, 600),
    "MPHWC_Panel": (560, 300),
    "MPC_Panel": (640, 560),
    "MPCW_Panel": (800, 560),
    "MPPB_PauseLeiste": (620, 56),
    "MPIC_IngameChatMenu": (480, 348),
    "MPI_ServerClientIsBlockingMessage": (500, 190),
    "MPI_ClientDontBlockMessage": (500, 120),
    "MPAH_Auswertung": (700, 400),
    "MPAC_Auswertung": (700, 360),
    "MPW_Panel": (520, 200),
    "MPCL_Panel": (560, 260),
}

# Button template -> (normal, marked, pressed texture, font style, font)
BUTTON_TEXTURES = {
    "MENU_KNOPF_VORLAGE": ("MENU_KNOPF", "MENU_KNOPF_M", "MENU_KNOPF_P", "MENU_KNOPF", "MenuKnopf"),
    "MENU_KNOPF_GRUEN_VORLAGE": ("MENU_KNOPF_GRUEN", "MENU_KNOPF_GRUEN_M", "MENU_KNOPF_GRUEN_P", "MENU_KNOPF",
                                 "MenuKnopf"),
    "MENU_EINGABE_VORLAGE": ("MENU_EINGABE", "MENU_EINGABE_M", "MENU_EINGABE_M", "MENU_EINGABE", "MenuKnopf"),
    "MENU_REITER_VORLAGE": ("MENU_REITER_KNOPF", "MENU_REITER_KNOPF_M", "MENU_REITER_KNOPF_P", "MENU_KNOPF",
                            "MenuKnopf"),
}

HELP_PAGES = 34
NOTICE_W, NOTICE_H = 520, 72
D = "data/Textures/Menu/"


def _texture_names():
    out = [("BG", D + "bg.jpg")]
    out += [("Ingame%d_HG" % i, D + "ingame%d.jpg" % i) for i in range(10)]
    out += [("Hauptmenue_BG", D + "hauptmenue.jpg"), ("Hauptmenue_BG_ENG", D + "hauptmenue_eng.jpg"),
            ("Hauptmenue_Hinweis", D + "hinweis.png"), ("Hauptmenue_Hinweis_ENG", D + "hinweis_eng.png"),
            ("SPLASH_SCREEN", "data/Textures/Splash/splash.jpg"), ("SPLASH_SCREEN_ENG", "data/Textures/Splash/splash_eng.jpg"),
            ("SPLASH_BALKEN", "data/Textures/Splash/balken.png"), ("SPLASH_SCHIENE", "data/Textures/Splash/schiene.png")]
    out += [("PANEL_" + name, D + "panel_%s.png" % name.lower()) for name in PANELS]
    for kind in ("KNOPF", "KNOPF_GRUEN", "REITER_KNOPF"):
        for suffix in ("", "_M", "_P"):
            out.append(("MENU_%s%s" % (kind, suffix), D + ("%s%s.png" % (kind, suffix)).lower()))
    out += [(n, D + n.lower() + ".png") for n in (
        "MENU_EINGABE", "MENU_EINGABE_M", "MENU_PFEIL_L", "MENU_PFEIL_L_M", "MENU_PFEIL_R", "MENU_PFEIL_R_M",
        "MENU_ZEILE", "MENU_FELD", "MENU_REITER", "MENU_EINTRAG", "MENU_EINTRAG_M", "FLAGGE_DE", "FLAGGE_DE_M",
        "FLAGGE_EN", "FLAGGE_EN_M", "MENU_KARTENPLATZ", "MENU_SCHLIESSEN", "MENU_SCHLIESSEN_M")]
    out += [(n, "data/Textures/Controls/" + n.lower() + ".png") for n in (
        "CO_Checkbutton", "CO_Checkbutton_M", "CO_Ingame_ButtonAutoLayout", "CO_Ingame_ButtonAutoLayout_M",
        "CO_Ingame_ButtonAutoLayout_P", "CO_Ingame_ButtonAutoLayout_PM", "CO_Denkblase", "CO_Denkblase_rechts",
        "CO_Computer", "CO_Mensch")]
    for i in range(1, 7):
        out.append(("KARTENSTYLE_%d" % i, D + "kartenstyle%d.png" % i))
        out.append(("KARTENSTYLE_%d_eng" % i, D + "kartenstyle%d_eng.png" % i))
    for page in range(1, HELP_PAGES + 1):
        out.append(("Hilfe_Seite_%d" % page, "data/Textures/Hilfe/seite%02d.png" % page))
        out.append(("Hilfe_Seite_%d_eng" % page, "data/Textures/Hilfe/seite%02d_eng.png" % page))
    out.append(("RECTS", "data/Textures/rects.png"))
    return out


MENU_TEXTURES = _texture_names()

GOLD = (0.86, 0.70, 0.32)
NAVY_TOP, NAVY_BOTTOM = (0.12, 0.20, 0.30), (0.05, 0.09, 0.15)


def surface_from(img):
    img = img.convert("RGBA")
    return cairo.ImageSurface.create_for_data(bytearray(img.tobytes("raw", "BGRa")), cairo.FORMAT_ARGB32,
                                              img.width, img.height)


# Panels without a title: no gold rule under one.
UNTITLED = {"PB_PauseLeiste", "W_Panel", "MPGO_Panel", "MPGOB_Panel", "MPGC_Panel", "MPGW_Panel", "MPPB_PauseLeiste",
            "MPI_ClientDontBlockMessage", "MPW_Panel", "MPCL_Panel"}


def framed_panel(cr, w, h, titled=True):
    """Dark blue lacquer with a gold rim and an inner hairline: every menu panel."""
    r = min(22, h / 3)
    rounded_rect(cr, 3, 3, w - 6, h - 6, r)
    grad = cairo.LinearGradient(0, 0, 0, h)
    grad.add_color_stop_rgba(0, *NAVY_TOP, 0.95)
    grad.add_color_stop_rgba(1, *NAVY_BOTTOM, 0.95)
    cr.set_source(grad)
    cr.fill_preserve()
    cr.set_line_width(4)
    cr.set_source_rgb(*GOLD)
    cr.stroke()
    if h > 80:
        rounded_rect(cr, 10, 10, w - 20, h - 20, max(4, r - 7))
        cr.set_line_width(1)
        cr.set_source_rgba(*GOLD, 0.45)
        cr.stroke()
    if h > 80 and titled:
        # a gold rule under the title
        grad = cairo.LinearGradient(30, 0, w - 30, 0)
        grad.add_color_stop_rgba(0, *GOLD, 0)
        grad.add_color_stop_rgba(0.5, *GOLD, 0.9)
        grad.add_color_stop_rgba(1, *GOLD, 0)
        cr.set_source(grad)
        cr.rectangle(30, 62, w - 60, 2)
        cr.fill()


def pill(top, bottom, rim, glow=False):
    def paint(cr, w, h):
        rounded_rect(cr, 2, 2, w - 4, h - 4, h / 3)
        grad = cairo.LinearGradient(0, 0, 0, h)
        grad.add_color_stop_rgb(0, *top)
        grad.add_color_stop_rgb(1, *bottom)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(*rim)
        cr.stroke()
        # gloss on the upper half
        rounded_rect(cr, 6, 5, w - 12, h / 2 - 4, h / 5)
        cr.set_source_rgba(1, 1, 1, 0.16 if glow else 0.10)
        cr.fill()
    return paint


def arrow(pointing_left, marked):
    def paint(cr, w, h):
        cr.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * math.pi)
        grad = cairo.LinearGradient(0, 0, 0, h)
        grad.add_color_stop_rgb(0, *((0.95, 0.80, 0.40) if marked else (0.80, 0.62, 0.26)))
        grad.add_color_stop_rgb(1, *((0.70, 0.50, 0.15) if marked else (0.50, 0.36, 0.10)))
        cr.set_source(grad)
        cr.fill()
        d = -1 if pointing_left else 1
        cr.move_to(w / 2 + d * w * 0.22, h / 2)
        cr.line_to(w / 2 - d * w * 0.14, h / 2 - h * 0.22)
        cr.line_to(w / 2 - d * w * 0.14, h / 2 + h * 0.22)
        cr.close_path()
        cr.set_source_rgb(0.12, 0.10, 0.06) if not marked else cr.set_source_rgb(1, 1, 1)
        cr.fill()
    return paint


def field(alpha, rim):
    def paint(cr, w, h):
        rounded_rect(cr, 2, 2, w - 4, h - 4, min(10, h / 4))
        cr.set_source_rgba(0.02, 0.04, 0.08, alpha)
        cr.fill_preserve()
        cr.set_line_width(1.5)
        cr.set_source_rgba(*rim)
        cr.stroke()
    return paint


def close_button(marked):
    """A round gold-rimmed button with a cross: closes a window."""
    def paint(cr, w, h):
        r = min(w, h) / 2 - 2
        cr.arc(w / 2, h / 2, r, 0, 2 * math.pi)
        grad = cairo.LinearGradient(0, 0, 0, h)
        top, bottom = ((0.70, 0.22, 0.18), (0.42, 0.08, 0.06)) if marked else ((0.50, 0.14, 0.12), (0.28, 0.05, 0.04))
        grad.add_color_stop_rgb(0, *top)
        grad.add_color_stop_rgb(1, *bottom)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(*((1.0, 0.88, 0.5) if marked else GOLD))
        cr.stroke()
        d = r * 0.45
        cr.set_line_width(3.5)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.set_source_rgb(1, 1, 1)
        cr.move_to(w / 2 - d, h / 2 - d)
        cr.line_to(w / 2 + d, h / 2 + d)
        cr.move_to(w / 2 + d, h / 2 - d)
        cr.line_to(w / 2 - d, h / 2 + d)
        cr.stroke()
    return paint


def checkbox(checked):
    def paint(cr, w, h):
        rounded_rect(cr, 3, 3, w - 6, h - 6, 6)
        cr.set_source_rgb(0.96, 0.94, 0.86)
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(*GOLD)
        cr.stroke()
        if checked:
            cr.set_line_width(4.5)
            cr.set_line_cap(cairo.LINE_CAP_ROUND)
            cr.set_source_rgb(0.10, 0.45, 0.18)
            cr.move_to(w * 0.24, h * 0.52)
            cr.line_to(w * 0.44, h * 0.72)
            cr.line_to(w * 0.78, h * 0.28)
            cr.stroke()
    return paint


def flag(english, marked):
    def paint(cr, w, h):
        cr.save()
        rounded_rect(cr, 3, 3, w - 6, h - 6, 5)
        cr.clip()
        if english:  # a plain Union flag: blue field, white and red crosses
            cr.set_source_rgb(0.0, 0.14, 0.45)
            cr.paint()
            for width, colour in ((9, (1, 1, 1)), (4, (0.8, 0.06, 0.15))):
                cr.set_line_width(width)
                cr.set_source_rgb(*colour)
                cr.move_to(0, 0)
                cr.line_to(w, h)
                cr.move_to(w, 0)
                cr.line_to(0, h)
                cr.stroke()
            for width, colour in ((12, (1, 1, 1)), (7, (0.8, 0.06, 0.15))):
                cr.set_source_rgb(*colour)
                cr.rectangle(w / 2 - width / 2, 0, width, h)
                cr.rectangle(0, h / 2 - width / 2, w, width)
                cr.fill()
        else:
            for i, colour in enumerate(((0.05, 0.05, 0.05), (0.85, 0.05, 0.05), (1.0, 0.80, 0.0))):
                cr.set_source_rgb(*colour)
                cr.rectangle(0, i * h / 3, w, h / 3 + 1)
                cr.fill()
        cr.restore()
        rounded_rect(cr, 3, 3, w - 6, h - 6, 5)
        cr.set_line_width(3 if marked else 1.5)
        cr.set_source_rgb(*((1.0, 0.85, 0.4) if marked else (0.3, 0.3, 0.3)))
        cr.stroke()
    return paint


def auto_layout_button(on, marked):
    """A round button with three small cards sorting themselves into a row."""
    def paint(cr, w, h):
        cr.arc(w / 2, h / 2, w / 2 - 3, 0, 2 * math.pi)
        base = (0.15, 0.50, 0.25) if on else (0.30, 0.32, 0.38)
        grad = cairo.LinearGradient(0, 0, 0, h)
        grad.add_color_stop_rgb(0, *(min(1, c * 1.5) for c in base))
        grad.add_color_stop_rgb(1, *base)
        cr.set_source(grad)
        cr.fill_preserve()
        cr.set_line_width(3)
        cr.set_source_rgb(*((1.0, 0.85, 0.4) if marked else GOLD))
        cr.stroke()
        for i in range(3):
            rounded_rect(cr, w * 0.22 + i * w * 0.14, h * 0.30 - (0 if on else (i - 1) * 4), w * 0.22, h * 0.36, 3)
            cr.set_source_rgb(0.98, 0.97, 0.93)
            cr.fill_preserve()
            cr.set_line_width(1)
            cr.set_source_rgb(0.3, 0.3, 0.3)
            cr.stroke()
        cr.set_source_rgb(1, 1, 1)
        cr.set_line_width(2.5)
        cr.move_to(w * 0.28, h * 0.78)
        cr.line_to(w * 0.72, h * 0.78)
        cr.stroke()
        cr.move_to(w * 0.76, h * 0.78)
        cr.line_to(w * 0.66, h * 0.72)
        cr.line_to(w * 0.66, h * 0.84)
        cr.close_path()
        cr.fill()
    return paint


def thought_bubble(mirrored):
    def paint(cr, w, h):
        if mirrored:
            cr.translate(w, 0)
            cr.scale(-1, 1)
        cr.set_source_rgba(1, 1, 1, 0.93)
        for cx, cy, r in ((0.56, 0.40, 0.34), (0.34, 0.42, 0.24), (0.78, 0.44, 0.2)):
            cr.arc(w * cx, h * cy, h * r, 0, 2 * math.pi)
            cr.fill()
        for cx, cy, r in ((0.2, 0.80, 0.08), (0.1, 0.92, 0.05)):
            cr.arc(w * cx, h * cy, h * r, 0, 2 * math.pi)
            cr.fill()
        cr.set_source_rgb(0.2, 0.2, 0.25)
        for i in range(3):
            cr.arc(w * (0.42 + i * 0.13), h * 0.42, h * 0.05, 0, 2 * math.pi)
            cr.fill()
    return paint


def portrait(computer):
    def paint(cr, w, h):
        cr.arc(w / 2, h / 2, w / 2 - 2, 0, 2 * math.pi)
        cr.set_source_rgb(*((0.25, 0.35, 0.55) if computer else (0.55, 0.35, 0.25)))
        cr.fill_preserve()
        cr.set_line_width(2.5)
        cr.set_source_rgb(*GOLD)
        cr.stroke()
        cr.set_source_rgb(0.95, 0.92, 0.85)
        if computer:  # a little robot head
            rounded_rect(cr, w * 0.28, h * 0.26, w * 0.44, h * 0.40, 5)
            cr.fill()
            cr.set_source_rgb(0.25, 0.35, 0.55)
            for x in (0.4, 0.6):
                cr.arc(w * x, h * 0.42, w * 0.05, 0, 2 * math.pi)
                cr.fill()
            cr.set_source_rgb(0.95, 0.92, 0.85)
            cr.rectangle(w * 0.47, h * 0.14, w * 0.06, h * 0.12)
            cr.rectangle(w * 0.34, h * 0.70, w * 0.32, h * 0.12)
            cr.fill()
        else:
            cr.arc(w / 2, h * 0.38, w * 0.15, 0, 2 * math.pi)
            cr.fill()
            cr.arc(w / 2, h * 0.92, w * 0.30, math.pi, 2 * math.pi)
            cr.fill()
    return paint


def card_slot(cr, w, h):
    """A gold outline with a clear middle: the card the program puts behind it shows through."""
    rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, 8)
    cr.set_line_width(2)
    cr.set_source_rgba(*GOLD, 0.8)
    cr.stroke()


def boxes(cr, w, h):
    """Box tiles 100 px apart, each a 3 x 3 grid of 30 px cells: column 0 a
    solid box, columns 3 to 5 rims, columns 6 to 8 soft glows."""
    for column in range(10):
        x0 = column * 100
        for row in range(2):
            y0 = row * 100
            cr.save()
            cr.translate(x0, y0)
            if column < 3:
                rounded_rect(cr, 0, 0, 90, 90, 12 if row else 0.01)
                cr.set_source_rgb(1, 1, 1)
                cr.fill()
            elif column < 6:
                rounded_rect(cr, 1.5, 1.5, 87, 87, 12)
                cr.set_line_width(3)
                cr.set_source_rgb(1, 1, 1)
                cr.stroke()
            else:
                grad = cairo.RadialGradient(45, 45, 10, 45, 45, 45)
                grad.add_color_stop_rgba(0, 1, 1, 1, 1)
                grad.add_color_stop_rgba(1, 1, 1, 1, 0)
                cr.set_source(grad)
                cr.rectangle(0, 0, 90, 90)
                cr.fill()
            cr.restore()


# --- pictures with words -------------------------------------------------------

def with_background(img, draw_on):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, img.width, img.height)
    cr = cairo.Context(surface)
    cr.set_source_surface(surface_from(img), 0, 0)
    cr.paint()
    draw_on(cr, img.width, img.height)
    return to_pil(surface).convert("RGB")


def title_word(cr, text, cx, y, size):
    cr.set_source_rgba(0, 0, 0, 0.55)
    centred_text(cr, text, cx + 3, y + 3, size)
    cr.set_source_rgb(0.98, 0.90, 0.62)
    centred_text(cr, text, cx, y, size)


def main_menu_picture(english):
    def paint(cr, w, h):
        fan_of_cards(cr, w * 0.30, h * 0.42, 260)
        title_word(cr, "Rommé", w * 0.30, h * 0.74, 96)
        cr.set_source_rgb(0.93, 0.93, 0.90)
        centred_text(cr, "The card game of melds and runs" if english else "Das Kartenspiel mit Sätzen und Folgen",
                     w * 0.30, h * 0.80, 22, cairo.FONT_WEIGHT_NORMAL, "DejaVu Sans")
    return with_background(felt(1024, 768, 1), paint)


def fitted_text(cr, text, cx, y, size, width, weight, face="DejaVu Sans"):
    """Centred text, made smaller until it fits the width."""
    cr.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    while size > 8:
        cr.set_font_size(size)
        if cr.text_extents(text).width <= width:
            break
        size -= 0.5
    centred_text(cr, text, cx, y, size, weight, face)


def notice_picture(english):
    def paint(cr, w, h):
        field(0.55, (*GOLD, 0.8))(cr, w, h)
        cr.set_source_rgb(0.98, 0.90, 0.62)
        fitted_text(cr, "A free project: pictures, sounds and music made by our own build" if english else
                    "Ein freies Projekt: Bilder, Klänge und Musik aus unserem eigenen Bau",
                    w / 2, 30, 15, w - 28, cairo.FONT_WEIGHT_BOLD)
        cr.set_source_rgb(0.9, 0.9, 0.9)
        fitted_text(cr, "Card art from Debian's free SVG decks, fonts from Liberation and DejaVu" if english else
                    "Kartenbilder aus Debians freien SVG-Decks, Schriften von Liberation und DejaVu",
                    w / 2, 54, 12, w - 28, cairo.FONT_WEIGHT_NORMAL)
    return with_background(Image.new("RGBA", (NOTICE_W, NOTICE_H), (0, 0, 0, 0)), paint)


def splash_picture(english):
    def paint(cr, w, h):
        fan_of_cards(cr, w / 2, h * 0.36, 250)
        title_word(cr, "Rommé", w / 2, h * 0.70, 104)
        cr.set_source_rgb(0.95, 0.95, 0.95)
        centred_text(cr, "Loading …" if english else "Wird geladen …", w / 2, h * 0.80, 28,
                     cairo.FONT_WEIGHT_NORMAL, "DejaVu Sans")
    return with_background(felt(1024, 768, 0), paint)


def menu_background():
    def paint(cr, w, h):
        grad = cairo.RadialGradient(w / 2, h / 2, 100, w / 2, h / 2, w * 0.7)
        grad.add_color_stop_rgba(0, 0, 0, 0, 0)
        grad.add_color_stop_rgba(1, 0, 0, 0, 0.35)
        cr.set_source(grad)
        cr.paint()
        cr.set_source_rgba(1, 1, 1, 0.05)
        for i in range(4):
            cr.save()
            cr.translate(w * (0.12 + 0.26 * i), h * (0.85 if i % 2 else 0.15))
            cr.rotate(math.radians(-20 + 13 * i))
            rounded_rect(cr, -60, -90, 120, 180, 10)
            cr.fill()
            cr.restore()
    return with_background(felt(1024, 768, 7), paint)


# --- card style previews ---------------------------------------------------------

def read_styles(path):
    """(name, offset x, rotation delta, shadow distance, shadow alpha, scale) of each style in the file."""
    text = open(path, encoding="utf-8").read()
    styles = []
    for match in re.finditer(r'<STYLE NAME="([^"]+)"[^>]*SCALE="([\d.]+)"[^>]*>(.*?)</STYLE>', text, re.S):
        body = match.group(3)
        karten = re.search(r"<KARTEN ([^>]*)/>", body).group(1)

        def attr(name, default):
            found = re.search(r'%s="([^"]*)"' % name, karten)
            return found.group(1).split() if found else default
        styles.append((match.group(1), float(attr("VERSCHIEBUNG", ["0.25"])[0]),
                       float(attr("ROTATION_DELTA", ["0"])[0]), float(attr("SHADOW_DIST", ["3"])[0]),
                       int(attr("SHADOW_COLOR", ["40000000"])[0][:2], 16) / 255.0, float(match.group(2))))
    return styles


# The style file names its styles in German; the English previews carry these names.
STYLE_NAMES_ENGLISH = {"Klassisch": "Classic", "Weit": "Wide", "Eng": "Tight", "Fächer": "Fan",
                       "Schwebend": "Floating", "Flink": "Swift"}


def style_preview(style, english=False):
    name, offset, rotation, shadow, shadow_alpha, scale = style
    if english:
        name = STYLE_NAMES_ENGLISH.get(name, name)

    def paint(cr, w, h):
        field(0.45, (*GOLD, 0.7))(cr, w, h)
        cw, ch = 44 * scale, 64 * scale
        count = 5
        step = cw * max(offset, 0.12) * 1.6
        x0 = w / 2 - (step * (count - 1) + cw) / 2
        suits = ["♥", "♠", "♦", "♣", "♥"]
        for i in range(count):
            cr.save()
            cr.translate(x0 + i * step + cw / 2, 18 + ch / 2)
            cr.rotate(math.radians((i - 2) * rotation * 2))
            rounded_rect(cr, -cw / 2 + shadow, -ch / 2 + shadow, cw, ch, 5)
            cr.set_source_rgba(0, 0, 0, min(0.7, shadow_alpha * 2))
            cr.fill()
            rounded_rect(cr, -cw / 2, -ch / 2, cw, ch, 5)
            cr.set_source_rgb(0.99, 0.98, 0.94)
            cr.fill_preserve()
            cr.set_line_width(1)
            cr.set_source_rgb(0.35, 0.35, 0.35)
            cr.stroke()
            cr.set_source_rgb(*((0.8, 0.1, 0.1) if suits[i] in "♥♦" else (0.1, 0.1, 0.1)))
            centred_text(cr, suits[i], -cw / 2 + 9, -ch / 2 + 16, 13, face="DejaVu Sans")
            centred_text(cr, suits[i], 0, 8, 22, face="DejaVu Sans")
            cr.restore()
        cr.set_source_rgb(0.98, 0.90, 0.62)
        centred_text(cr, name, w / 2, h - 10, 16, cairo.FONT_WEIGHT_BOLD, "DejaVu Sans")
    return gui_picture(200, 128, paint)


def save(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp" + os.path.splitext(path)[1]
    if path.endswith(".jpg"):
        img.convert("RGB").save(tmp, quality=86)
    else:
        img.save(tmp, optimize=False, compress_level=6)
    os.replace(tmp, path)


def main(stage, styles_path):
    paths = dict(MENU_TEXTURES)

    def put(name, img):
        save(img, os.path.join(stage, paths[name]))
    put("BG", menu_background())
    for i in range(10):
        put("Ingame%d_HG" % i, felt(1024, 768, i))
    for english, suffix in ((False, ""), (True, "_ENG")):
        put("Hauptmenue_BG" + suffix, main_menu_picture(english))
        put("Hauptmenue_Hinweis" + suffix, notice_picture(english))
        put("SPLASH_SCREEN" + suffix, splash_picture(english))
    put("SPLASH_SCHIENE", gui_picture(480, 22, field(0.6, (*GOLD, 1))))
    put("SPLASH_BALKEN", gui_picture(480, 22, pill((0.98, 0.85, 0.45), (0.75, 0.55, 0.15), (1, 0.95, 0.7))))
    for name, (w, h) in PANELS.items():
        put("PANEL_" + name, gui_picture(w, h, lambda cr, pw, ph, titled=name not in UNTITLED:
                                         framed_panel(cr, pw, ph, titled)))
    colours = {"KNOPF": ((0.22, 0.36, 0.60), (0.10, 0.18, 0.36)), "KNOPF_GRUEN": ((0.20, 0.55, 0.30), (0.08, 0.30, 0.14)),
               "REITER_KNOPF": ((0.42, 0.32, 0.14), (0.24, 0.17, 0.06))}
    for kind, (top, bottom) in colours.items():
        put("MENU_" + kind, gui_picture(200, 44, pill(top, bottom, GOLD)))
        put("MENU_%s_M" % kind, gui_picture(200, 44, pill(tuple(min(1, c * 1.35) for c in top), bottom,
                                                          (1.0, 0.88, 0.5), True)))
        put("MENU_%s_P" % kind, gui_picture(200, 44, pill(bottom, top, (1.0, 0.88, 0.5))))
    put("MENU_EINGABE", gui_picture(300, 44, field(0.75, (*GOLD, 0.8))))
    put("MENU_EINGABE_M", gui_picture(300, 44, field(0.85, (1.0, 0.88, 0.5, 1))))
    for left in (True, False):
        for marked in (False, True):
            put("MENU_PFEIL_%s%s" % ("L" if left else "R", "_M" if marked else ""), gui_picture(32, 32, arrow(left, marked)))
    put("MENU_ZEILE", gui_picture(452, 40, field(0.35, (*GOLD, 0.35))))
    put("MENU_FELD", gui_picture(256, 256, field(0.45, (*GOLD, 0.5))))
    put("MENU_REITER", gui_picture(720, 420, field(0.25, (*GOLD, 0.4))))
    put("MENU_EINTRAG", gui_picture(424, 44, pill((0.16, 0.24, 0.38), (0.08, 0.12, 0.22), (0.5, 0.45, 0.3))))
    put("MENU_EINTRAG_M", gui_picture(424, 44, pill((0.26, 0.38, 0.58), (0.12, 0.2, 0.34), (1.0, 0.88, 0.5), True)))
    for english, code in ((False, "DE"), (True, "EN")):
        put("FLAGGE_" + code, gui_picture(56, 40, flag(english, False)))
        put("FLAGGE_%s_M" % code, gui_picture(56, 40, flag(english, True)))
    put("MENU_KARTENPLATZ", gui_picture(88, 128, card_slot))
    put("MENU_SCHLIESSEN", gui_picture(36, 36, close_button(False)))
    put("MENU_SCHLIESSEN_M", gui_picture(36, 36, close_button(True)))
    put("CO_Checkbutton", gui_picture(32, 32, checkbox(False)))
    put("CO_Checkbutton_M", gui_picture(32, 32, checkbox(True)))
    for on, suffix in ((False, ""), (True, "_P")):
        put("CO_Ingame_ButtonAutoLayout" + suffix, gui_picture(56, 56, auto_layout_button(on, False)))
        put("CO_Ingame_ButtonAutoLayout" + suffix + ("M" if on else "_M"), gui_picture(56, 56, auto_layout_button(on, True)))
    put("CO_Denkblase", gui_picture(96, 72, thought_bubble(False)))
    put("CO_Denkblase_rechts", gui_picture(96, 72, thought_bubble(True)))
    put("CO_Computer", gui_picture(52, 52, portrait(True)))
    put("CO_Mensch", gui_picture(52, 52, portrait(False)))
    for number, style in enumerate(read_styles(styles_path)[:6], 1):
        put("KARTENSTYLE_%d" % number, style_preview(style))
        put("KARTENSTYLE_%d_eng" % number, style_preview(style, english=True))
    put("RECTS", gui_picture(1024, 256, boxes))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
