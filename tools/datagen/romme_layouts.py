#!/usr/bin/python3
"""The Rummy program's screens as engine markup: the splash layout, the menu
file with its links and the layouts of every local menu, and the texture lists
that name the pictures romme_pictures.py draws.  Output is UTF-8 markup, which
the build turns into the engine's files with velkor-markup.

  romme_layouts.py <out-folder>

Writes data/gui/Splash.gui, data/gui/splash.tex, data/gui/menus.mnu,
data/gui/menus.gui, data/Textures/textures.tex and data/Textures/rects.tex.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from romme_art import BUTTON_TEXTURES, MENU_TEXTURES, NOTICE_H, NOTICE_W, PANELS  # noqa: E402

# --- markup helpers ----------------------------------------------------------


def rect(x, y, w, h, anchor="POS_TL", rel=""):
    return '<GUIRECT><%s X_OFF="%g" Y_OFF="%g"%s/><SIZE X_OFF="%g" Y_OFF="%g"/></GUIRECT>' % (
        anchor, x, y, rel, w, h)


def centred(w, h, dy=0, rel_y=0.5):
    """A panel centred on the screen, dy pixels below the middle."""
    return ('<GUIRECT><POS_CC X_REL_SCREEN="0.5" Y_REL_SCREEN="%g" Y_OFF="%g"/><SIZE X_OFF="%g" Y_OFF="%g"/>'
            '</GUIRECT>' % (rel_y, dy, w, h))


def draw(tex=None, mark=None, press=None, ebene=None, alpha=None, extra="", background=None):
    attrs = ' TEX_BACKGROUND="%s"' % background if background else ""
    if tex:
        attrs += ' TEX_NORMAL="%s"' % tex
    if mark:
        attrs += ' TEX_MARK="%s"' % mark
    if press:
        attrs += ' TEX_PRESS="%s"' % press
    if mark or press:
        attrs += ' CROSSBLEND="1" ACTIVE_BLEND="0.12" INACTIVE_BLEND="0.3"'
    if ebene is not None:
        attrs += ' EBENE="%d"' % ebene
    if alpha is not None:
        attrs += ' ALPHA="%g"' % alpha
    return "<DRAWOPTIONS%s%s/>" % (attrs, extra)


def panel(name, w, h, tex, children, dy=0, ebene=1, rel_y=0.5, goal_speed=5, placement=None):
    """A top-level window that a menu shows (goal AN) and hides below the
    screen (goal AUS): hidden windows lie off screen, so they take no clicks."""
    here = placement or centred(w, h, dy, rel_y)
    if placement:
        relative = re.search(r'Y_REL_SCREEN="([-\d.]+)"', placement)
        if relative:
            away = placement.replace(relative.group(0), 'Y_REL_SCREEN="%g"' % (float(relative.group(1)) + 1.5), 1)
        else:
            away = re.sub(r"<GUIRECT><(POS_\w+)", r'<GUIRECT><\1 Y_REL_SCREEN="1.5"', placement)
    else:
        away = here.replace('Y_REL_SCREEN="%g"' % rel_y, 'Y_REL_SCREEN="%g"' % (rel_y + 1.5))
    return ('<WINDOW NAME="%s"><WINDOW_PARAMS ANIMATION_GOAL="AUS">%s%s'
            '<ANIMATION_GOAL NAME="AN" SPEED="%g" INTERPOLATE_GUIRECT_MODE="POS">%s%s</ANIMATION_GOAL>'
            '<ANIMATION_GOAL NAME="AUS" SPEED="%g" INTERPOLATE_GUIRECT_MODE="POS">%s%s</ANIMATION_GOAL>'
            '</WINDOW_PARAMS>\n%s\n</WINDOW>\n' % (
                name, away, draw(tex, ebene=ebene, alpha=0), goal_speed, here, draw(tex, ebene=ebene, alpha=1),
                goal_speed, away, draw(tex, ebene=ebene, alpha=0), "\n".join(children)))


def plain(name, x, y, w, h, tex=None, children=(), options="", user=None):
    uid = ' USER_ID="%s"' % user if user else ""
    return '<WINDOW NAME="%s"%s><WINDOW_PARAMS>%s%s%s</WINDOW_PARAMS>%s</WINDOW>' % (
        name, uid, rect(x, y, w, h), options, draw(tex), "".join(children))


def label(name, x, y, w, h, text_id=None, text=None, style="MENU_TEXT", font="MenuText", flags="CENTER VCENTER",
          tex=None, options=""):
    if tex:  # text on a field: the field is a window of its own, the text keeps a margin inside it
        return plain(name + "_Feld", x, y, w, h, tex, [label(name, 16, 12, w - 32, h - 24, text_id, text, style, font,
                                                               flags, options=options)])
    what = ' TEXT_ID="%s"' % text_id if text_id else ' TEXT="%s"' % (text or "")
    return ('<WINDOW NAME="%s" TYPE="LABEL"><WINDOW_PARAMS>%s%s</WINDOW_PARAMS>'
            '<LABEL_PARAMS%s FONT_NAME="%s" FONT_STYLENAME="%s" FLAGS="%s"/></WINDOW>' % (
                name, rect(x, y, w, h), options, what, font, style, flags))


def title(prefix, text_id, w):
    return label(prefix + "_Ueberschrift", 20, 14, w - 40, 48, text_id, style="MENU_TITEL", font="MenuTitel")


def button(name, x, y, w, h, text_id=None, user=None, vorlage="MENU_KNOPF_VORLAGE", text=None, options=""):
    uid = ' USER_ID="%s"' % user if user else ""
    what = ""
    if text_id:
        what = '<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID="%s"/></BUTTON_PARAMS>' % text_id
    elif text is not None:
        what = '<BUTTON_PARAMS><LABEL_PARAMS TEXT="%s"/></BUTTON_PARAMS>' % text
    return ('<WINDOW NAME="%s"%s TYPE="BUTTON" VORLAGE_PRE="%s ALL"><WINDOW_PARAMS>%s%s</WINDOW_PARAMS>%s</WINDOW>' % (
        name, uid, vorlage, rect(x, y, w, h), options, what))


def picture_button(name, x, y, w, h, tex, mark=None, label_text_id=None, style="MENU_WERT", font="MenuKnopf",
                   background=None):
    """A button that is a picture (arrows, check boxes, previews)."""
    lab = ""
    if label_text_id:
        lab = ('<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID="%s" FONT_NAME="%s" FONT_STYLENAME="%s" '
               'FONT_STYLENAME_MARK="%s" FLAGS="CENTER VCENTER"/></BUTTON_PARAMS>' % (
                   label_text_id, font, style, style + "_MARK" if style == "MENU_WERT" else style))
    else:
        lab = '<BUTTON_PARAMS><LABEL_PARAMS TEXT=""/></BUTTON_PARAMS>'
    return '<WINDOW NAME="%s" TYPE="BUTTON"><WINDOW_PARAMS>%s%s</WINDOW_PARAMS>%s</WINDOW>' % (
        name, rect(x, y, w, h), draw(tex, mark or tex, background=background), lab)


# --- the rule rows -------------------------------------------------------------

ROW_W, ROW_H = 452, 40

# (row, title text id, value format text id)
SOLO_ROWS = [
    ("HumanPlayer", "ZEILE_MENSCHEN", "WERT_ANZAHL"),
    ("CPUPlayer", "ZEILE_COMPUTER", "WERT_ANZAHL"),
    ("Decks", "ZEILE_DECKS", "WERT_KARTEN"),
    ("Joker", "ZEILE_JOKER", "WERT_ANZAHL"),
    ("MinPunkteFuerRaus", "ZEILE_MIN_PUNKTE", "WERT_PUNKTE"),
    ("MinStapelSize", "ZEILE_MIN_STAPEL", "WERT_KARTEN"),
    ("AnzStartKarten", "ZEILE_STARTKARTEN", "WERT_KARTEN"),
    ("UseJokerAtStart", "ZEILE_JOKER_START", "WERT_TEXT"),
    ("ActivePlayerIfRoundStart", "ZEILE_OEFFNER", "WERT_TEXT"),
    ("KIDifficulty", "ZEILE_KI", "WERT_TEXT"),
    ("ErstmeldungAufEinenStapelBeschraenkt", "ZEILE_ERSTMELDUNG", "WERT_TEXT"),
    ("SequenzenBegrenzt", "ZEILE_SEQUENZEN", "WERT_TEXT"),
    ("JokerAbwerfenErlaubt", "ZEILE_JOKER_ABWERFEN", "WERT_TEXT"),
    ("MehrJokerAlsReineKartenErlaubt", "ZEILE_MEHR_JOKER", "WERT_TEXT"),
    ("AufeinanderFolgendeJokerErlaubt", "ZEILE_JOKER_FOLGE", "WERT_TEXT"),
    ("AssModus", "ZEILE_ASS_MODUS", "WERT_TEXT"),
    ("AssHochWert", "ZEILE_ASS_WERT", "WERT_PUNKTE"),
    ("AssUmDieEckeWert", "ZEILE_ASS_ECKE", "WERT_ASS_ECKE"),
]
ONLINE_ROWS = [r for r in SOLO_ROWS if r[0] not in ("HumanPlayer", "CPUPlayer", "KIDifficulty")]
ONLINE_ROWS.insert(7, ("MPNotifications", "ZEILE_ZUGZEIT", "WERT_TEXT"))
ONLINE_ROWS.append(("CompabilityMode", "ZEILE_KOMPATIBEL", "WERT_TEXT"))


def rule_row(prefix, row, title_id, value_id, x, y):
    name = prefix + row
    inner = [
        label(name + "_Titel", 10, 0, 232, ROW_H, title_id, style="MENU_TEXT", font="MenuZeile", flags="LEFT VCENTER"),
        picture_button(name + "_LEFT", 244, 4, 32, 32, "MENU_PFEIL_L", "MENU_PFEIL_L_M"),
        picture_button(name, 278, 2, 140, 36, None, None, value_id, font="MenuWert"),
        picture_button(name + "_RIGHT", 418, 4, 32, 32, "MENU_PFEIL_R", "MENU_PFEIL_R_M"),
    ]
    frame = plain(name + "Frame", x, y, ROW_W, ROW_H, "MENU_ZEILE", inner)
    if row == "HumanPlayer":  # the start-up removes this wrapper: one human plays a solo game
        return plain("HumanPlayer", x, y, ROW_W, ROW_H, None,
                     [frame.replace(rect(x, y, ROW_W, ROW_H), rect(0, 0, ROW_W, ROW_H), 1)])
    return frame


def rule_rows(prefix, rows, top):
    half = (len(rows) + 1) // 2
    out = []
    for i, (row, title_id, value_id) in enumerate(rows):
        column, line = divmod(i, half)
        out.append(rule_row(prefix, row, title_id, value_id, 24 + column * (ROW_W + 24), top + line * (ROW_H + 6)))
    return out


# --- the layouts ---------------------------------------------------------------


def main_menu():
    pw, ph = PANELS["H_Hauptmenue"]
    entries = [("H_Einzelspieler", "KNOPF_EINZELSPIEL"), ("H_Multiplayer", "KNOPF_ONLINE"),
               ("H_Profile", "KNOPF_PROFILE"), ("H_Optionen", "KNOPF_OPTIONEN"), ("H_Statistik", "KNOPF_STATISTIK"),
               ("H_Hilfe", "KNOPF_HILFE"), ("H_Credits", "KNOPF_CREDITS"), ("B_BeendenButton", "KNOPF_BEENDEN")]
    buttons = [button(name, 40, 70 + i * 52, pw - 80, 44, text_id) for i, (name, text_id) in enumerate(entries)]
    full = '<GUIRECT><POS_TL/><POS_BR X_REL_SCREEN="1" Y_REL_SCREEN="1"/></GUIRECT>'
    below = '<GUIRECT><POS_TL Y_REL_SCREEN="1"/><POS_BR X_REL_SCREEN="1" Y_REL_SCREEN="2"/></GUIRECT>'
    background = ('<WINDOW NAME="H_Hauptmenue2"><WINDOW_PARAMS ANIMATION_GOAL="AUS">%s%s'
                  '<OPTIONS INPUT_IGNORE="1"/>'
                  '<ANIMATION_GOAL NAME="AN" SPEED="3">%s%s</ANIMATION_GOAL>'
                  '<ANIMATION_GOAL NAME="AUS" SPEED="3">%s%s</ANIMATION_GOAL></WINDOW_PARAMS></WINDOW>\n' % (
                      below, draw("Hauptmenue_BG", ebene=0, alpha=0), full, draw("Hauptmenue_BG", ebene=0, alpha=1),
                      below, draw("Hauptmenue_BG", ebene=0, alpha=0)))
    notice_at = '<GUIRECT><POS_BL X_OFF="24" Y_REL_SCREEN="1" Y_OFF="%d"/><SIZE X_OFF="%d" Y_OFF="%d"/></GUIRECT>'
    shown, hidden = notice_at % (-20, NOTICE_W, NOTICE_H), notice_at % (NOTICE_H + 40, NOTICE_W, NOTICE_H)
    notice = ('<WINDOW NAME="H_Hinweis"><WINDOW_PARAMS ANIMATION_GOAL="AUS">%s<OPTIONS INPUT_IGNORE="1"/>%s'
              '<ANIMATION_GOAL NAME="AN" SPEED="3">%s%s</ANIMATION_GOAL>'
              '<ANIMATION_GOAL NAME="AUS" SPEED="3">%s%s</ANIMATION_GOAL></WINDOW_PARAMS></WINDOW>\n' % (
                  hidden, draw("Hauptmenue_Hinweis", ebene=1, alpha=0), shown,
                  draw("Hauptmenue_Hinweis", ebene=1, alpha=1), hidden, draw("Hauptmenue_Hinweis", ebene=1, alpha=0)))
    menu_panel = ('<WINDOW NAME="H_Hauptmenue"><WINDOW_PARAMS ANIMATION_GOAL="AUS">'
                  '<GUIRECT><POS_CR X_REL_SCREEN="1" X_OFF="-60" Y_REL_SCREEN="0.5" Y_OFF="20"/>'
                  '<SIZE X_OFF="%d" Y_OFF="%d"/></GUIRECT>%s'
                  '<ANIMATION_GOAL NAME="AN" SPEED="4" INTERPOLATE_GUIRECT_MODE="POS"><GUIRECT>'
                  '<POS_CR X_REL_SCREEN="1" X_OFF="-60" Y_REL_SCREEN="0.5" Y_OFF="20"/><SIZE X_OFF="%d" Y_OFF="%d"/>'
                  '</GUIRECT>%s</ANIMATION_GOAL>'
                  '<ANIMATION_GOAL NAME="AUS" SPEED="4" INTERPOLATE_GUIRECT_MODE="POS"><GUIRECT>'
                  '<POS_CL X_REL_SCREEN="1" X_OFF="40" Y_REL_SCREEN="0.5" Y_OFF="20"/><SIZE X_OFF="%d" Y_OFF="%d"/>'
                  '</GUIRECT>%s</ANIMATION_GOAL></WINDOW_PARAMS>\n%s\n%s\n</WINDOW>\n' % (
                      pw, ph, draw("PANEL_H_Hauptmenue", ebene=1, alpha=0), pw, ph,
                      draw("PANEL_H_Hauptmenue", ebene=1, alpha=1), pw, ph,
                      draw("PANEL_H_Hauptmenue", ebene=1, alpha=0),
                      title("H", "TITEL_HAUPTMENUE", pw), "\n".join(buttons)))
    flags = panel("H_Sprachen", 132, 56, None, [
        picture_button("H_SpracheDeutsch", 8, 8, 56, 40, "FLAGGE_DE", "FLAGGE_DE_M"),
        picture_button("H_SpracheEnglisch", 68, 8, 56, 40, "FLAGGE_EN", "FLAGGE_EN_M")],
        placement=rect(-24, 20, 132, 56, "POS_TR", ' X_REL_SCREEN="1"'))
    return background + notice + menu_panel + flags


def solo_menu():
    w, h = PANELS["E_EinzelspielerMenue"]
    children = [title("E", "TITEL_EINZELSPIEL", w)] + rule_rows("E_", SOLO_ROWS, 72)
    y = h - 64
    children += [button("E_NamenCpuButton", 24, y, 200, 44, "KNOPF_NAMEN_CPU"),
                 button("E_NamenHumanButton", 232, y, 200, 44, "KNOPF_NAMEN_MENSCH"),
                 button("E_Abbrechen", w - 432, y, 200, 44, "KNOPF_ZURUECK"),
                 button("E_Start", w - 224, y, 200, 44, "KNOPF_START", vorlage="MENU_KNOPF_GRUEN_VORLAGE")]
    return panel("E_EinzelspielerMenue", w, h, "PANEL_E_EinzelspielerMenue", children)


def online_rules_menu():
    w, h = PANELS["MP_MehrspielerMenue"]
    children = [title("MP", "TITEL_ONLINE_REGELN", w)] + rule_rows("MP_", ONLINE_ROWS, 72)
    children.append(button("MP_SpielParamsBack", w - 224, h - 64, 200, 44, "KNOPF_UEBERNEHMEN"))
    return panel("MP_MehrspielerMenue", w, h, "PANEL_MP_MehrspielerMenue", children)


def names_menu(prefix, title_id, picture):
    w, h = PANELS[prefix + "_Panel"]
    children = [title(prefix, title_id, w),
                label(prefix + "_Hinweis", 30, 64, w - 60, 30, "NAMEN_HINWEIS", style="MENU_KLEIN", font="MenuKlein")]
    # The random buttons keep the OK button's right margin, whatever the panel's width; the name field takes the rest.
    random_w = 150
    random_x = w - 30 - random_w
    for i in range(3):
        y = 104 + i * 62
        children += [plain(prefix + "_Bild%d" % i, 30, y, 52, 52, picture, options='<OPTIONS INPUT_IGNORE="1"/>'),
                     button(prefix + "_NameLabel%d" % i, 94, y + 4, random_x - 10 - 94, 44, text="",
                            vorlage="MENU_EINGABE_VORLAGE"),
                     button(prefix + "_Zufall%d" % i, random_x, y + 4, random_w, 44, "KNOPF_ZUFALL")]
    children += [button(prefix + "_AbbrechenButton", 30, h - 64, 200, 44, "KNOPF_ABBRECHEN"),
                 button(prefix + "_OKButton", w - 230, h - 64, 200, 44, "KNOPF_OK", vorlage="MENU_KNOPF_GRUEN_VORLAGE")]
    return panel(prefix + "_Panel", w, h, "PANEL_" + prefix + "_Panel", children)


# The stock fills the top left corner and the top player's hand the top edge, both growing with the
# screen: the game's menu bar sits right of the stock and below the top hand's name strip.
BAR_TOP_REL = 0.065
BAR_BOTTOM = 56  # the bar's height
BAR_BELOW_REL = ' Y_REL_SCREEN="%g"' % BAR_TOP_REL
BAR_LEFT_REL = ' X_REL_SCREEN="0.1"' + BAR_BELOW_REL
TABLE_BAR_PLACE = '<GUIRECT><POS_TL X_OFF="8" Y_OFF="0"%s/><SIZE X_OFF="%%g" Y_OFF="%%g"/></GUIRECT>' % BAR_LEFT_REL


def ingame():
    bar = panel("PB_PauseLeiste", 470, 56, "PANEL_PB_PauseLeiste", [
        button("PB_BeendenButton", 10, 8, 150, 40, "KNOPF_SPIEL_BEENDEN"),
        button("I_OptionenButton", 164, 8, 150, 40, "KNOPF_OPTIONEN"),
        button("I_HilfeButton", 318, 8, 142, 40, "KNOPF_HILFE")],
        placement=TABLE_BAR_PLACE % (470, 56))
    # Left of the discard pile, which grows with the screen: clear of its cards turned as far as any card
    # style turns them, so the button never hides the top card's index nor takes the pile's clicks.
    auto = ('<WINDOW NAME="I_IngameAutoLayoutButton" TYPE="BUTTON"><WINDOW_PARAMS>'
            '<GUIRECT><POS_TR X_REL_SCREEN="0.87" X_OFF="0" Y_OFF="12"/><SIZE X_OFF="56" Y_OFF="56"/></GUIRECT>'
            '<OPTIONS VISIBLE="0"/>%s<TOOLTIP TEXT_ID="TIPP_AUTO_LAYOUT"/></WINDOW_PARAMS>'
            '<BUTTON_PARAMS><LABEL_PARAMS TEXT=""/></BUTTON_PARAMS></WINDOW>\n' % draw(
                "CO_Ingame_ButtonAutoLayout", "CO_Ingame_ButtonAutoLayout_M", ebene=2))
    bubbles = ""
    for side, place in (("left", '<POS_TL X_OFF="150" Y_REL_SCREEN="0.5" Y_OFF="-190"/>'),
                        ("right", '<POS_TR X_REL_SCREEN="1" X_OFF="-150" Y_REL_SCREEN="0.5" Y_OFF="-190"/>'),
                        ("top", '<POS_TC X_REL_SCREEN="0.5" X_OFF="170" Y_OFF="40"/>')):
        tex = "CO_Denkblase_rechts" if side == "right" else "CO_Denkblase"
        bubbles += ('<WINDOW NAME="I_IngameKIDenkblase_%s"><WINDOW_PARAMS><GUIRECT>%s<SIZE X_OFF="96" Y_OFF="72"/>'
                    '</GUIRECT><OPTIONS VISIBLE="0" INPUT_IGNORE="1"/>%s</WINDOW_PARAMS></WINDOW>\n' % (
                        side, place, draw(tex, ebene=3)))
    return bar + auto + bubbles


def evaluation():
    w, h = PANELS["A_Auswertung"]
    return panel("A_Auswertung", w, h, "PANEL_A_Auswertung", [
        title("A", "TITEL_AUSWERTUNG", w),
        label("A_AuswertungsLabel", 30, 70, w - 60, h - 150, text="", style="MENU_TEXT", font="MenuText",
              flags="LEFT TOP WORDBREAK", tex="MENU_FELD"),
        button("A_HauptmenueButton", 30, h - 64, 220, 44, "KNOPF_HAUPTMENUE"),
        button("A_WeiterButton", w - 250, h - 64, 220, 44, "KNOPF_NAECHSTE_RUNDE", vorlage="MENU_KNOPF_GRUEN_VORLAGE")])


def option_row(name, title_id, x, y, value):
    return [label(name + "_Titel", x, y, 220, 40, title_id, flags="LEFT VCENTER"),
            picture_button(name + "_LEFT", x + 230, y + 4, 32, 32, "MENU_PFEIL_L", "MENU_PFEIL_L_M"),
            value,
            picture_button(name + "_RIGHT", x + 432, y + 4, 32, 32, "MENU_PFEIL_R", "MENU_PFEIL_R_M")]


def options():
    w, h = PANELS["O_Optionen"]
    tab_w, tab_h = w - 40, h - 200
    general = [label("O_Vollbild_Titel", 30, 24, 220, 40, "OPTION_ANZEIGE", flags="LEFT VCENTER"),
               picture_button("O_Vollbild_LEFT", 260, 28, 32, 32, "CO_Checkbutton", "CO_Checkbutton"),
               label("O_Fenster_Text", 296, 24, 130, 40, "OPTION_FENSTER", flags="LEFT VCENTER"),
               picture_button("O_Vollbild_RIGHT", 430, 28, 32, 32, "CO_Checkbutton_M", "CO_Checkbutton_M"),
               label("O_Vollbild_Text", 466, 24, 160, 40, "OPTION_VOLLBILD", flags="LEFT VCENTER")]
    general += option_row("O_Resolution", "OPTION_AUFLOESUNG", 30, 84,
                          label("O_Resolution_Label", 30 + 266, 84, 162, 40, text="1024x768 60 Hz", style="MENU_WERT",
                                font="MenuKnopf"))
    general += option_row("O_Sound", "OPTION_SOUND", 30, 144,
                          picture_button("O_Sound", 30 + 266, 86 + 60, 162, 36, None, None, "OPTION_PROZENT"))
    general += option_row("O_Music", "OPTION_MUSIK", 30, 204,
                          picture_button("O_Music", 30 + 266, 86 + 120, 162, 36, None, None, "OPTION_PROZENT"))
    general.append(label("O_AnzeigeHinweis", 30, 270, tab_w - 60, 60, "OPTION_ANZEIGE_HINWEIS", style="MENU_KLEIN",
                         font="MenuKlein", flags="LEFT TOP WORDBREAK"))
    look = []

    # A picture the program replaces starts as the background texture: whichever
    # texture the program sets, nothing of the starting picture covers it.
    def chooser(name, title_id, x, y, pw, ph, tex, starting=None):
        return [label(name + "_Titel", x, y, 2 * 40 + pw, 30, title_id),
                picture_button(name + "_LEFT", x, y + 34 + ph / 2 - 16, 32, 32, "MENU_PFEIL_L", "MENU_PFEIL_L_M"),
                picture_button(name, x + 40, y + 34, pw, ph, tex, tex, background=starting),
                picture_button(name + "_RIGHT", x + 48 + pw, y + 34, 32, 32, "MENU_PFEIL_R", "MENU_PFEIL_R_M")
                .replace(rect(x + 48 + pw, y + 34, 32, 32), rect(x + 48 + pw, y + 34 + ph / 2 - 16, 32, 32))]
    # The program puts the preview card and the back behind these two frames.
    look += chooser("O_KartenSet", "OPTION_KARTENSET", 20, 10, 88, 128, "MENU_KARTENPLATZ")
    look.append(label("O_KartenSet_Nr", 20, 176, 168, 28, "KARTEN_SET_NR", style="MENU_WERT", font="MenuKlein"))
    look += chooser("O_Backtype", "OPTION_RUECKSEITE", 220, 10, 88, 128, "MENU_KARTENPLATZ")
    # The program swaps the preview for the style and language in use; as a background it would show through.
    look += chooser("O_Kartenstyle", "OPTION_KARTENSTYLE", 440, 10, 200, 128, "KARTENSTYLE_1")
    look += chooser("O_Background", "OPTION_HINTERGRUND", 20, 214, 200, 150, None, "Ingame0_HG")
    look += [label("O_Schatten_Titel", 320, 250, 200, 40, "OPTION_SCHATTEN", flags="LEFT VCENTER"),
             picture_button("O_Schatten_LEFT", 320, 300, 32, 32, "CO_Checkbutton", "CO_Checkbutton"),
             label("O_SchattenAus_Text", 356, 296, 100, 40, "AUS", flags="LEFT VCENTER"),
             picture_button("O_Schatten_RIGHT", 470, 300, 32, 32, "CO_Checkbutton_M", "CO_Checkbutton_M"),
             label("O_SchattenAn_Text", 506, 296, 100, 40, "AN", flags="LEFT VCENTER")]

    def tab(name, children, shown):
        place = rect(20, 124, tab_w, tab_h)
        away = rect(20, 124 + 2000, tab_w, tab_h)
        return ('<WINDOW NAME="%s"><WINDOW_PARAMS ANIMATION_GOAL="%s">%s%s'
                '<ANIMATION_GOAL NAME="AN" SPEED="20">%s%s</ANIMATION_GOAL>'
                '<ANIMATION_GOAL NAME="AUS" SPEED="20">%s%s</ANIMATION_GOAL></WINDOW_PARAMS>%s</WINDOW>' % (
                    name, "AN" if shown else "AUS", place if shown else away, draw("MENU_REITER", alpha=1 if shown else 0),
                    place, draw("MENU_REITER", alpha=1), away, draw("MENU_REITER", alpha=0), "".join(children)))
    children = [title("O", "TITEL_OPTIONEN", w),
                button("O_ReiterAllgButton", 30, 72, 200, 44, "OPTION_REITER_ALLGEMEIN", vorlage="MENU_REITER_VORLAGE"),
                button("O_ReiterOptikButton", 236, 72, 200, 44, "OPTION_REITER_OPTIK", vorlage="MENU_REITER_VORLAGE"),
                tab("O_ReiterAllgemein", general, True), tab("O_ReiterOptik", look, False),
                button("O_OKButton", w - 230, h - 64, 200, 44, "KNOPF_OK", vorlage="MENU_KNOPF_GRUEN_VORLAGE")]
    return panel("O_Optionen", w, h, "PANEL_O_Optionen", children)


def message(prefix, panel_name, text_id, buttons, big=False):
    w, h = PANELS[panel_name]
    children = [label(prefix + "_Label", 30, 30, w - 60, h - 110, text_id, style="MENU_TEXT", font="MenuText",
                      flags="CENTER VCENTER WORDBREAK")]
    for i, (name, bid, green) in enumerate(buttons):
        bx = (w - 200) / 2 if len(buttons) == 1 else 30 + i * (w - 260)
        children.append(button(name, bx, h - 66, 200, 44, bid,
                               vorlage="MENU_KNOPF_GRUEN_VORLAGE" if green else "MENU_KNOPF_VORLAGE"))
    return panel(panel_name, w, h, "PANEL_" + panel_name, children, ebene=4)


def statistics():
    w, h = PANELS["ST_Panel"]
    return panel("ST_Panel", w, h, "PANEL_ST_Panel", [
        title("ST", "TITEL_STATISTIK", w),
        label("ST_StatsLabel", 30, 76, w - 60, h - 160, text="", flags="LEFT TOP WORDBREAK", tex="MENU_FELD"),
        button("ST_ZurueckButton", (w - 200) / 2, h - 64, 200, 44, "KNOPF_ZURUECK")])


def credits():
    w, h = PANELS["C_Panel"]
    return panel("C_Panel", w, h, "PANEL_C_Panel", [
        title("C", "TITEL_CREDITS", w),
        label("C_CreditsLabel", 30, 76, w - 60, h - 160, "CREDITS_TEXT", flags="CENTER TOP WORDBREAK"),
        button("C_ZurueckButton", (w - 200) / 2, h - 64, 200, 44, "KNOPF_ZURUECK")])


def help_pages():
    w, h = PANELS["H_HilfePanel"]
    return panel("H_HilfePanel", w, h, "PANEL_H_HilfePanel", [
        '<WINDOW NAME="H_HilfeLabel" TYPE="LABEL"><WINDOW_PARAMS>%s%s</WINDOW_PARAMS></WINDOW>' % (
            rect(20, 20, 800, 560), draw(background="Hilfe_Seite_1")),
        button("H_PrevButton", 20, h - 62, 160, 44, "KNOPF_ZURUECKBLAETTERN"),
        label("H_HilfeSeiteLabel", 190, h - 62, 250, 44, "HILFE_SEITE", style="MENU_WERT", font="MenuKnopf"),
        button("H_NextButton", 450, h - 62, 160, 44, "KNOPF_WEITERBLAETTERN"),
        button("H_HilfeZurueckButton", w - 200, h - 62, 180, 44, "KNOPF_SCHLIESSEN")])


def profiles():
    w, h = PANELS["P_Panel"]
    return panel("P_Panel", w, h, "PANEL_P_Panel", [
        title("P", "TITEL_PROFILE", w),
        label("P_Hinweis", 30, 62, w - 60, 30, "PROFIL_HINWEIS", style="MENU_KLEIN", font="MenuKlein"),
        plain("P_ProfilePanel", 60, 104, w - 120, 5 * 44 + 4, "MENU_FELD"),
        button("P_NEUButton", 30, h - 64, 160, 44, "KNOPF_NEU"),
        button("P_DELButton", 200, h - 64, 160, 44, "KNOPF_LOESCHEN"),
        button("P_OKButton", w - 190, h - 64, 160, 44, "KNOPF_OK", vorlage="MENU_KNOPF_GRUEN_VORLAGE")])


def profile_template():
    # Copied once per profile into P_ProfilePanel; never shown itself.
    w = PANELS["P_Panel"][0] - 120 - 16
    return ('<WINDOW NAME="P_ProfilNameVorlage" TYPE="BUTTON"><WINDOW_PARAMS>%s<OPTIONS VISIBLE="0" '
            'LAYOUT_PARAM="TOP" USABLE_FOR_LAYOUTMANAGER="1"/>%s</WINDOW_PARAMS><BUTTON_PARAMS><RAND_SIZE OFF="16 2"/>'
            '<LABEL_PARAMS TEXT="" FONT_NAME="ProfilFont" FONT_STYLENAME="INACTIVE_PROFIL_NORMAL" '
            'FONT_STYLENAME_MARK="INACTIVE_PROFIL_MARKED" FLAGS="LEFT VCENTER"/></BUTTON_PARAMS></WINDOW>\n' % (
                rect(8, 8, w, 44), draw("MENU_EINTRAG", "MENU_EINTRAG_M", "MENU_EINTRAG_M")))


def new_profile():
    w, h = PANELS["NP_Panel"]
    return panel("NP_Panel", w, h, "PANEL_NP_Panel", [
        title("NP", "TITEL_NEUES_PROFIL", w),
        label("NP_Hinweis", 30, 66, w - 60, 30, "NEUES_PROFIL_HINWEIS", style="MENU_KLEIN", font="MenuKlein"),
        button("NP_ProfilNameLabel", 60, 108, w - 120, 48, "NEUES_PROFIL", vorlage="MENU_EINGABE_VORLAGE"),
        button("NP_CancelButton", 30, h - 64, 180, 44, "KNOPF_ABBRECHEN"),
        button("NP_OKButton", w - 210, h - 64, 180, 44, "KNOPF_OK", vorlage="MENU_KNOPF_GRUEN_VORLAGE")])


def use_settings():
    w, h = PANELS["US_Panel"]
    return panel("US_Panel", w, h, "PANEL_US_Panel", [
        title("US", "TITEL_ANZEIGE_PRUEFEN", w),
        label("US_LABEL", 30, 70, w - 60, 70, "US_LABEL", flags="CENTER VCENTER WORDBREAK"),
        button("US_CANCEL", 30, h - 64, 200, 44, "KNOPF_VERWERFEN"),
        button("US_OK", w - 230, h - 64, 200, 44, "KNOPF_BEHALTEN", vorlage="MENU_KNOPF_GRUEN_VORLAGE")], ebene=4)


def warning():
    return message("W", "W_Panel", "WARNUNG_TEXT", [("W_OKButton", "KNOPF_OK", True)])


# --- online play -------------------------------------------------------------

# The titles of the two lobby menus are written by the program under these
# names, spelled so; they are kept byte for byte.
HOST_LOBBY_TITLE = "MPH_\u00c3\u0153berschrift"
CLIENT_LOBBY_TITLE = "MPCW_\u00c3\u0153berschrift"
CHAT_LENGTH = 40
LIST_ROW_H = 44


def list_entry_template(name, width):
    """Copied once per table or guest into a list panel; never shown itself."""
    return ('<WINDOW NAME="%s" TYPE="BUTTON"><WINDOW_PARAMS>%s<OPTIONS VISIBLE="0" '
            'LAYOUT_PARAM="TOP" USABLE_FOR_LAYOUTMANAGER="1"/>%s</WINDOW_PARAMS><BUTTON_PARAMS><RAND_SIZE OFF="16 2"/>'
            '<LABEL_PARAMS TEXT="" FONT_NAME="ServerFont" FONT_STYLENAME="INACTIVE_SERVER_NORMAL" '
            'FONT_STYLENAME_MARK="INACTIVE_SERVER_MARKED" FLAGS="LEFT VCENTER"/></BUTTON_PARAMS></WINDOW>\n' % (
                name, rect(8, 8, width, LIST_ROW_H), draw("MENU_EINTRAG", "MENU_EINTRAG_M", "MENU_EINTRAG_M")))


def chat_line_template(name, width):
    """One chat line, copied per line into its chat panel; it takes no clicks."""
    return ('<WINDOW NAME="%s" TYPE="BUTTON"><WINDOW_PARAMS>%s<OPTIONS VISIBLE="0" INPUT_IGNORE="1" '
            'LAYOUT_PARAM="TOP" USABLE_FOR_LAYOUTMANAGER="1"/></WINDOW_PARAMS><BUTTON_PARAMS><RAND_SIZE OFF="10 0"/>'
            '<LABEL_PARAMS TEXT="" FONT_NAME="ChatFont" FONT_STYLENAME="CHAT_TEXT" FONT_STYLENAME_MARK="CHAT_TEXT" '
            'FLAGS="LEFT VCENTER"/></BUTTON_PARAMS></WINDOW>\n' % (name, rect(0, 0, width, 24)))


def list_panel(name, x, y, w, h):
    """A framed list whose entries the program stacks from the top, clear of the frame's rim."""
    inner = ('<WINDOW NAME="%s"><WINDOW_PARAMS>%s<OPTIONS LAYOUTMANAGER="DEFAULT"/></WINDOW_PARAMS></WINDOW>' % (
        name, rect(8, 8, w - 16, h - 16)))
    return plain(name + "_Feld", x, y, w, h, "MENU_FELD", [inner])


def chat_input(name, x, y, w):
    """The program reads and empties the typed line as a label."""
    return label(name, x, y, w, 44, text="", style="MENU_EINGABE", font="ChatFont", flags="LEFT VCENTER",
                 tex="MENU_EINGABE")


def chat_place(prefix, x, y, w, panel_h):
    """Chat lines above an input field and its send button.  The overlay
    lies over the input and is hidden at start-up."""
    input_y = y + panel_h + 10
    place = rect(x + 16, input_y, w - 150 - 32, 44)
    overlay = ('<WINDOW NAME="%s_EingabeOverlay" TYPE="LABEL"><WINDOW_PARAMS ANIMATION_GOAL="AN">%s'
               '<OPTIONS INPUT_IGNORE="1"/>%s<ANIMATION_GOAL NAME="AN" SPEED="4">%s%s</ANIMATION_GOAL>'
               '<ANIMATION_GOAL NAME="AUS" SPEED="4">%s%s</ANIMATION_GOAL></WINDOW_PARAMS>'
               '<LABEL_PARAMS TEXT_ID="CHAT_HINWEIS" FONT_NAME="MenuKlein" FONT_STYLENAME="MENU_KLEIN" '
               'FLAGS="LEFT VCENTER"/></WINDOW>' % (
                   prefix, place, draw(alpha=1), place, draw(alpha=1), place, draw(alpha=0)))
    return [list_panel(prefix + "_ChatPanel", x, y, w, panel_h),
            chat_input(prefix + "_ChatNachrichtEingabe", x, input_y, w - 150),
            overlay,
            button(prefix + "_SendChatNachrichtButton", x + w - 140, input_y, 140, 44, "KNOPF_SENDEN")]


def online_menu():
    w, h = PANELS["MPM_Panel"]
    return panel("MPM_Panel", w, h, "PANEL_MPM_Panel", [
        title("MPM", "TITEL_ONLINE", w),
        label("MPM_Hinweis", 30, 66, w - 60, 50, "ONLINE_HINWEIS", style="MENU_KLEIN", font="MenuKlein",
              flags="CENTER VCENTER WORDBREAK"),
        button("MPM_HostButton", 80, 130, w - 160, 48, "KNOPF_TISCH_ERSTELLEN"),
        button("MP_ClientButton", 80, 190, w - 160, 48, "KNOPF_TISCH_SUCHEN"),
        button("MPM_ZurueckButton", (w - 200) / 2, h - 64, 200, 44, "KNOPF_ZURUECK")])


def host_create_menu():
    w, h = PANELS["MPHC_Panel"]
    return panel("MPHC_Panel", w, h, "PANEL_MPHC_Panel", [
        title("MPHC", "TITEL_TISCH_ERSTELLEN", w),
        label("MPHC_Hinweis", 30, 66, w - 60, 50, "TISCHNAME_HINWEIS", style="MENU_KLEIN", font="MenuKlein",
              flags="CENTER VCENTER WORDBREAK"),
        button("MPH_ServerNameButton", 60, 134, w - 120, 48, text="", vorlage="MENU_EINGABE_VORLAGE"),
        button("MPHC_ZurueckButton", 30, h - 64, 200, 44, "KNOPF_ZURUECK"),
        button("MPH_CreateServerButton", w - 250, h - 64, 220, 44, "KNOPF_TISCH_OEFFNEN",
               vorlage="MENU_KNOPF_GRUEN_VORLAGE")])


def host_lobby():
    w, h = PANELS["MPHW_Panel"]
    list_w = 340
    chat_x, chat_w = 30 + list_w + 30, w - 30 - list_w - 30 - 30
    return panel("MPHW_Panel", w, h, "PANEL_MPHW_Panel", [
        label(HOST_LOBBY_TITLE, 20, 14, w - 40, 48, "SERVERMENU", style="MENU_TITEL", font="MenuTitel"),
        label("MPHW_SpielerTitel", 30, 70, list_w, 30, "MITSPIELER", flags="LEFT VCENTER"),
        list_panel("MPHW_ClientPanel", 30, 104, list_w, 3 * LIST_ROW_H + 20),
        button("MPHW_KickClientButton", 30, 284, list_w, 44, "KNOPF_RAUSWERFEN"),
        button("MPHW_SperreHostButton", 30, 336, list_w, 44, "SPERRE_HOST_BUTTON"),
        button("MPHW_SpielParamsHostButton", 30, 388, list_w, 44, "KNOPF_REGELN"),
        label("MPHW_ChatTitel", chat_x, 70, chat_w, 30, "CHAT", flags="LEFT VCENTER")]
        + chat_place("MPHW", chat_x, 104, chat_w, 328) + [
        button("MPHW_ZurueckButton", 30, h - 64, 240, 44, "KNOPF_TISCH_VERLASSEN"),
        button("MPHW_StartButton", w - 270, h - 64, 240, 44, "KNOPF_START", vorlage="MENU_KNOPF_GRUEN_VORLAGE")])


def host_question():
    w, h = PANELS["MPHWC_Panel"]
    return panel("MPHWC_Panel", w, h, "PANEL_MPHWC_Panel", [
        title("MPHWC", "TITEL_ANFRAGE", w),
        plain("MPHWC_NameFeld", 60, 76, w - 120, 48, "MENU_EINTRAG", [
            '<WINDOW NAME="MPHWC_ClientNameButton" TYPE="BUTTON"><WINDOW_PARAMS>%s<OPTIONS INPUT_IGNORE="1"/>'
            '</WINDOW_PARAMS><BUTTON_PARAMS><LABEL_PARAMS TEXT="" FONT_NAME="ActiveServerFont" '
            'FONT_STYLENAME="ACTIVE_SERVER_NORMAL" FONT_STYLENAME_MARK="ACTIVE_SERVER_NORMAL" FLAGS="CENTER VCENTER"/>'
            '</BUTTON_PARAMS></WINDOW>' % rect(0, 0, w - 120, 48)]),
        label("MPHWC_Frage", 30, 134, w - 60, 64, "ANFRAGE_FRAGE", flags="CENTER VCENTER WORDBREAK"),
        button("MPHWC_NeinButton", 30, h - 64, 220, 44, "KNOPF_ABLEHNEN"),
        button("MPHWC_OKButton", w - 250, h - 64, 220, 44, "KNOPF_AUFNEHMEN", vorlage="MENU_KNOPF_GRUEN_VORLAGE")],
        ebene=4)


def server_search():
    w, h = PANELS["MPC_Panel"]
    return panel("MPC_Panel", w, h, "PANEL_MPC_Panel", [
        title("MPC", "TITEL_TISCHE", w),
        label("MPC_Hinweis", 30, 64, w - 60, 30, "TISCHE_HINWEIS", style="MENU_KLEIN", font="MenuKlein"),
        list_panel("MPC_ServerPanel", 60, 100, w - 120, 7 * LIST_ROW_H + 20),
        button("MPC_ZurueckButton", 30, h - 64, 180, 44, "KNOPF_ZURUECK"),
        button("MPC_FindServerButton", (w - 200) / 2, h - 64, 200, 44, "KNOPF_AKTUALISIEREN"),
        button("MPC_ConnectButton", w - 210, h - 64, 180, 44, "KNOPF_BEITRETEN", vorlage="MENU_KNOPF_GRUEN_VORLAGE")])


def client_lobby():
    w, h = PANELS["MPCW_Panel"]
    return panel("MPCW_Panel", w, h, "PANEL_MPCW_Panel", [
        label(CLIENT_LOBBY_TITLE, 20, 14, w - 40, 48, "CLIENTMENU2", style="MENU_TITEL", font="MenuTitel"),
        label("MPCW_ConnectedWithLabel", 30, 68, w - 60, 32, "VERBUNDEN_MIT", style="MENU_WERT", font="MenuKnopf"),
        label("MPCW_ChatTitel", 30, 104, w - 60, 30, "CHAT", flags="LEFT VCENTER")]
        + chat_place("MPCW", 30, 138, w - 60, 290) + [
        button("MPCWC_AbbrechenButton", (w - 260) / 2, h - 64, 260, 44, "KNOPF_TISCH_VERLASSEN")])


def online_ingame():
    w, h = PANELS["MPPB_PauseLeiste"]
    bar = panel("MPPB_PauseLeiste", w, h, "PANEL_MPPB_PauseLeiste", [
        button("MPPB_BeendenButton", 10, 8, 150, 40, "KNOPF_SPIEL_BEENDEN"),
        button("MPPB_OptionenButton", 164, 8, 150, 40, "KNOPF_OPTIONEN"),
        button("MPPB_HilfeButton", 318, 8, 142, 40, "KNOPF_HILFE"),
        button("MPI_ShowHideChat", 464, 8, 146, 40, "CHATZEIGEN")],
        placement=TABLE_BAR_PLACE % (w, h))
    cw, ch = PANELS["MPIC_IngameChatMenu"]
    # Shown and hidden by the program only: its state outlasts menu changes.
    chat = panel("MPIC_IngameChatMenu", cw, ch, "PANEL_MPIC_IngameChatMenu", [
        label("MPIC_Titel", 20, 10, cw - 100, 40, "CHAT", style="MENU_TITEL", font="MenuKnopf", flags="LEFT VCENTER"),
        picture_button("MPIC_CloseChatButton", cw - 62, 12, 36, 36, "MENU_SCHLIESSEN", "MENU_SCHLIESSEN_M"),
        list_panel("MPIC_ChatPanel", 20, 56, cw - 40, 214),
        chat_input("MPIC_ChatNachrichtEingabe", 20, 280, cw - 150),
        button("MPIC_SendChatNachrichtButton", cw - 124, 280, 104, 44, "KNOPF_SENDEN")],
        placement=rect(-16, BAR_BOTTOM + 12, cw, ch, "POS_TR", ' X_REL_SCREEN="1"' + BAR_BELOW_REL),
        ebene=3)
    # The notices stand at the left edge under the bar, clear of the chat on the right.
    nw, nh = PANELS["MPI_ServerClientIsBlockingMessage"]
    blocking = panel("MPI_ServerClientIsBlockingMessage", nw, nh, "PANEL_MPI_ServerClientIsBlockingMessage", [
        label("MPI_ServerClientIsBlockingTitel", 20, 12, nw - 40, 40, "TITEL_WARTEN", style="MENU_TITEL",
              font="MenuKnopf"),
        label("MPI_ServerClientIsBlockingLabel", 24, 58, nw - 48, 60, "SERVER_CLIENT_BLOCKIERT",
              flags="CENTER VCENTER WORDBREAK"),
        button("MPI_ServerClientIsBlockingIgnoreButton", 24, nh - 60, 200, 44, "KNOPF_IGNORIEREN"),
        button("MPI_ServerClientIsBlockingInformButton", nw - 224, nh - 60, 200, 44, "KNOPF_ERINNERN",
               vorlage="MENU_KNOPF_GRUEN_VORLAGE")],
        placement=rect(12, BAR_BOTTOM + 12, nw, nh, rel=BAR_BELOW_REL), ebene=4, goal_speed=20)
    dw, dh = PANELS["MPI_ClientDontBlockMessage"]
    dont_block = panel("MPI_ClientDontBlockMessage", dw, dh, "PANEL_MPI_ClientDontBlockMessage", [
        label("MPI_ClientDontBlockLabel", 24, 14, dw - 48, dh - 28, "CLIENT_YOU_BLOCK",
              flags="CENTER VCENTER WORDBREAK")],
        placement=rect(12, BAR_BOTTOM + 12 + nh + 12, dw, dh, rel=BAR_BELOW_REL), ebene=4, goal_speed=20)
    return bar + chat + blocking + dont_block


def online_evaluation(prefix, next_id):
    w, h = PANELS[prefix + "_Auswertung"]
    children = [title(prefix, "TITEL_AUSWERTUNG", w),
                label(prefix + "_AuswertungsLabel", 30, 70, w - 60, 170, text="", flags="LEFT TOP WORDBREAK",
                      tex="MENU_FELD")]
    if prefix == "MPAH":
        children.append(label("MPAH_WarteAufLabel", 30, 252, w - 60, 60, "WARTEN_AUF_CLIENTS", style="MENU_WERT",
                              font="MenuKnopf", flags="CENTER VCENTER WORDBREAK"))
    children += [button(prefix + "_OKButton", 30, h - 64, 220, 44, "KNOPF_SPIEL_BEENDEN"),
                 button(prefix + "_WeiterButton", w - 250, h - 64, 220, 44, next_id,
                        vorlage="MENU_KNOPF_GRUEN_VORLAGE")]
    return panel(prefix + "_Auswertung", w, h, "PANEL_%s_Auswertung" % prefix, children)


def online_wait():
    # Its button ends the game as the client's evaluation does.
    w, h = PANELS["MPW_Panel"]
    return panel("MPW_Panel", w, h, "PANEL_MPW_Panel", [
        label("MPW_Label", 30, 24, w - 60, h - 100, "WARTEN_AUF_HOST", flags="CENTER VCENTER WORDBREAK"),
        button("MPW_BeendenButton", (w - 220) / 2, h - 64, 220, 44, "KNOPF_SPIEL_BEENDEN", user="MPAC_OKButton")],
        ebene=4)


def connection_lost():
    # A guest left the running game: its button ends the game.
    w, h = PANELS["MPCL_Panel"]
    return panel("MPCL_Panel", w, h, "PANEL_MPCL_Panel", [
        label("MPCL_Label", 30, 30, w - 60, h - 110, "VERBINDUNG_VERLOREN_CLIENT", flags="CENTER VCENTER WORDBREAK"),
        button("MPCL_OKButton", (w - 220) / 2, h - 66, 220, 44, "KNOPF_SPIEL_BEENDEN", user="MPPB_BeendenButton",
               vorlage="MENU_KNOPF_GRUEN_VORLAGE")], ebene=4)


def online_templates():
    return (list_entry_template("MPC_ServerVorlage", PANELS["MPC_Panel"][0] - 120 - 16)
            + list_entry_template("MPC_ClientVorlage", 340 - 16)
            + chat_line_template("MPHW_ChatVorlage", PANELS["MPHW_Panel"][0] - 430 - 4)
            + chat_line_template("MPCW_ChatVorlage", PANELS["MPCW_Panel"][0] - 60 - 4)
            + chat_line_template("MPI_ChatVorlage", PANELS["MPIC_IngameChatMenu"][0] - 40 - 4))


def menus_gui():
    vorlagen = []
    for name, (tex, mark, press, style, font) in BUTTON_TEXTURES.items():
        vorlagen.append(
            '<WINDOW NAME="%s" TYPE="BUTTON" IS_VORLAGE_FOR="TEXTURES TIMES FONTSTYLES"><WINDOW_PARAMS>'
            '<GUIRECT><POS_TL/><SIZE X_OFF="200" Y_OFF="44"/></GUIRECT>%s</WINDOW_PARAMS>'
            '<BUTTON_PARAMS><RAND_SIZE REL="0.06" OFF="6 2"/><LABEL_PARAMS FONT_NAME="%s" FONT_STYLENAME="%s" '
            'FONT_STYLENAME_MARK="%s_MARK" FONT_STYLENAME_DISABLED="MENU_KNOPF_AUS" FLAGS="CENTER VCENTER"/>'
            '</BUTTON_PARAMS></WINDOW>' % (name, draw(tex, mark, press), font, style, style))
    body = [main_menu(), solo_menu(), names_menu("CNC", "TITEL_NAMEN_CPU", "CO_Computer"),
            names_menu("CNH", "TITEL_NAMEN_MENSCH", "CO_Mensch"), ingame(), evaluation(), options(), use_settings(),
            warning(), statistics(), help_pages(), credits(), profiles(), profile_template(), new_profile(),
            message("MPGO", "MPGO_Panel", None, [("MPGO_OKButton", "KNOPF_OK", True)]),
            message("MPGOB", "MPGOB_Panel", None, [("MPGOB_OKButton", "KNOPF_OK", True)]),
            message("MPGC", "MPGC_Panel", None, [("MPGC_CancelButton", "KNOPF_ABBRECHEN", False)]),
            message("MPGW", "MPGW_Panel", None, []),
            online_rules_menu(), online_menu(), host_create_menu(), host_lobby(), host_question(), server_search(),
            client_lobby(), online_ingame(), online_evaluation("MPAH", "KNOPF_NAECHSTE_RUNDE"),
            online_evaluation("MPAC", "KNOPF_WEITER"), online_wait(), connection_lost(), online_templates()]
    return ('<GUI USE_QUALITY_STENCIL="0">\n<VORLAGEN>\n%s\n</VORLAGEN>\n%s</GUI>\n' % (
        "\n".join(vorlagen), "\n".join(body)))


# Menu id -> (windows it shows, links of its own: (link name, clicked user id, menu to show or UNDO)).
CHAT_OPEN_MENU = "MULTIPLAYER_INGAME_CHAT_OFFEN"
# Menus that are switched on beside the current one, never current themselves.
SIDE_MENUS = {CHAT_OPEN_MENU: 2}

MENUS = [
    ("STARTMENU", ["L_SplashScreen", "LS_SplashProgress"], []),
    ("HAUPTMENU", ["H_Hauptmenue2", "H_Hauptmenue", "H_Hinweis", "H_Sprachen"],
     [("ZU_EINZELSPIEL", "H_Einzelspieler", "EINZELSPIELER_MENU"), ("ZU_PROFILEN", "H_Profile", "PROFILE_MENU"),
      ("ZU_OPTIONEN", "H_Optionen", "OPTIONEN_MENU"), ("ZU_STATISTIK", "H_Statistik", "STATISITKEN_MENU"),
      ("ZU_HILFE", "H_Hilfe", "HILFE_MENU"), ("ZU_CREDITS", "H_Credits", "CREDITS_MENU")]),
    ("EINZELSPIELER_MENU", ["E_EinzelspielerMenue"],
     [("ZU_NAMEN_CPU", "E_NamenCpuButton", "CHANGE_NAME_CPU_MENU"),
      ("ZU_NAMEN_MENSCH", "E_NamenHumanButton", "CHANGE_NAME_HUMAN_MENU"),
      ("EINZELSPIEL_ZURUECK", "E_Abbrechen", "HAUPTMENU")]),
    ("CHANGE_NAME_CPU_MENU", ["CNC_Panel"], [("NAMEN_CPU_ZURUECK", "CNC_AbbrechenButton", "UNDO")]),
    ("CHANGE_NAME_HUMAN_MENU", ["CNH_Panel"], [("NAMEN_MENSCH_ZURUECK", "CNH_AbbrechenButton", "UNDO")]),
    ("INGAMEMENU", ["PB_PauseLeiste"],
     [("SPIEL_OPTIONEN", "I_OptionenButton", "OPTIONEN_MENU"), ("SPIEL_HILFE", "I_HilfeButton", "HILFE_MENU")]),
    ("AUSWERTUNGSMENUE", ["A_Auswertung"], [("AUSWERTUNG_ENDE", "A_HauptmenueButton", "HAUPTMENU")]),
    ("OPTIONEN_MENU", ["O_Optionen"], []),
    ("USE_SETTINGS_MENU", ["US_Panel"], []),
    ("WARNINGMENU", ["W_Panel"], [("WARNUNG_ZURUECK", "W_OKButton", "UNDO")]),
    ("STATISITKEN_MENU", ["ST_Panel"], [("STATISTIK_ZURUECK", "ST_ZurueckButton", "UNDO")]),
    ("HILFE_MENU", ["H_HilfePanel"], [("HILFE_ZURUECK", "H_HilfeZurueckButton", "UNDO")]),
    ("CREDITS_MENU", ["C_Panel"], [("CREDITS_ZURUECK", "C_ZurueckButton", "UNDO")]),
    ("PROFILE_MENU", ["P_Panel"], []),
    ("NEUES_PROFILE_MENU", ["NP_Panel"], []),
    ("GENERALOKMENU", ["MPGO_Panel"], []),
    ("GENERALOKMENUBIG", ["MPGOB_Panel"], []),
    ("GENERALCANCELMENU", ["MPGC_Panel"], []),
    ("GENERALWAITMENU", ["MPGW_Panel"], []),
    ("MEHRSPIELER_MENU", ["MP_MehrspielerMenue"], []),
    ("MULTIPLAYERMENU", ["MPM_Panel"],
     [("ZU_TISCH_ERSTELLEN", "MPM_HostButton", "MULTIPLAYER_HOST_CREATE_MENU"),
      ("ONLINE_ZURUECK", "MPM_ZurueckButton", "HAUPTMENU")]),
    ("MULTIPLAYER_HOST_CREATE_MENU", ["MPHC_Panel"], [("TISCH_ERSTELLEN_ZURUECK", "MPHC_ZurueckButton", "MULTIPLAYERMENU")]),
    # Showing the online menu leaves the table.
    ("MULTIPLAYER_HOST_WAITCLIENTS_MENU", ["MPHW_Panel"], [("TISCH_VERLASSEN", "MPHW_ZurueckButton", "MULTIPLAYERMENU")]),
    ("MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU", ["MPHWC_Panel"], []),
    ("MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU", ["MPC_Panel"], [("SUCHE_ZURUECK", "MPC_ZurueckButton", "MULTIPLAYERMENU")]),
    ("MULTIPLAYER_CLIENT_WAITSTART_MENU", ["MPCW_Panel"], []),
    ("MULTIPLAYER_INGAME_MENU", ["MPPB_PauseLeiste"],
     [("ONLINE_OPTIONEN", "MPPB_OptionenButton", "OPTIONEN_MENU"), ("ONLINE_HILFE", "MPPB_HilfeButton", "HILFE_MENU")]),
    # Switched on and off with the in-game chat window: only while it is open
    # does its input take keys.
    (CHAT_OPEN_MENU, [], []),
    ("AUSWERTUNGSMENUE_SERVER", ["MPAH_Auswertung"], []),
    ("AUSWERTUNGSMENUE_CLIENT", ["MPAC_Auswertung"], []),
    ("MULTIPLAYER_WAIT_MENU", ["MPW_Panel"], []),
    ("MULTIPLAYER_CONNECTION_LOST_MENU", ["MPCL_Panel"], []),
]

# Return (and the keypad's Enter) ends the edit before the label sees it: it
# presses the menu's own button, or does nothing where the program sends the
# chat line itself.
RETURN_CLICKS = {"NEUES_PROFILE_MENU": "NP_OKButton", "MULTIPLAYER_HOST_CREATE_MENU": "MPH_CreateServerButton",
                 "CHANGE_NAME_CPU_MENU": "CNC_OKButton", "CHANGE_NAME_HUMAN_MENU": "CNH_OKButton"}

# Names typed into labels: one link per label; where a menu has several, the
# one under the mouse takes the keys.
EDITS = [("NP_ProfilNameLabel", "NEUES_PROFILE_MENU", 20, False),
         ("MPH_ServerNameButton", "MULTIPLAYER_HOST_CREATE_MENU", 30, False)] + \
    [(p + "_ChatNachrichtEingabe", m, CHAT_LENGTH, False) for p, m in (
        ("MPHW", "MULTIPLAYER_HOST_WAITCLIENTS_MENU"), ("MPCW", "MULTIPLAYER_CLIENT_WAITSTART_MENU"),
        ("MPIC", "MULTIPLAYER_INGAME_MENU"))] + \
    [("%s_NameLabel%d" % (p, i), m, 15, True) for p, m in (("CNC", "CHANGE_NAME_CPU_MENU"),
                                                            ("CNH", "CHANGE_NAME_HUMAN_MENU")) for i in range(3)]


def quote(*names):
    return " ".join('"|%s|"' % n for n in names)


def menus_mnu():
    out = ['<MENUS>', '\t<GUI FILE="data\\gui\\spieltisch.gui"/>', '\t<GUI FILE="data\\gui\\menus.gui"/>',
           '\t<GUIMENUS ACTIVE_MENU="STARTMENU" DEACTIVATE_ACTIVATE_START_SPEED="-1">']
    for menu, windows, links in MENUS:
        own = []
        for link, user_id, target in links:
            if target == "UNDO":
                own.append('\t\t\t<GUIMENULINK NAME="%s" TYPE="UNDO"><TRIGGER_WINDOW_LCLICK>%s</TRIGGER_WINDOW_LCLICK>'
                           '</GUIMENULINK>' % (link, quote(user_id)))
            else:
                own.append('\t\t\t<GUIMENULINK NAME="%s"><TRIGGER_WINDOW_LCLICK>%s</TRIGGER_WINDOW_LCLICK>'
                           '<ACTIVATE_MENUS>%s</ACTIVATE_MENUS></GUIMENULINK>' % (link, quote(user_id), quote(target)))
        if any(edit_menu == menu for _, edit_menu, _, _ in EDITS):
            keys = ('<TRIGGER_KEYS><TRIGGER_KEYCOMBO>"|DIK_RETURN|"</TRIGGER_KEYCOMBO>'
                    '<TRIGGER_KEYCOMBO>"|DIK_NUMPADENTER|"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>')
            if menu in RETURN_CLICKS:
                own.append('\t\t\t<GUIMENULINK NAME="EINGABE_ENDE_%s" TYPE="CREATE_CLICK" PRIORITY="10">%s'
                           '<CREATE_LCLICK>%s</CREATE_LCLICK></GUIMENULINK>' % (menu, keys, quote(RETURN_CLICKS[menu])))
            else:
                own.append('\t\t\t<GUIMENULINK NAME="EINGABE_ENDE_%s" PRIORITY="10">%s</GUIMENULINK>' % (menu, keys))
        for name, edit_menu, length, under_mouse in EDITS:
            if edit_menu == menu:
                hover = "<MOUSE_OVER>%s</MOUSE_OVER>" % quote(name) if under_mouse else ""
                if name == "MPIC_ChatNachrichtEingabe":
                    hover += "<CAN_TRIGGER_IF_ACTIVE>%s</CAN_TRIGGER_IF_ACTIVE>" % quote(CHAT_OPEN_MENU)
                # A suggested name goes at the first key; a chat line being typed stays.
                clear = "0" if name.endswith("_ChatNachrichtEingabe") else "1"
                own.append('\t\t\t<GUIMENULINK NAME="EINGABE_%s" TYPE="EDIT_LABEL" FIRST_CLEAR="%s" RESET_CLEAR="1" '
                           'MAX_LENGTH="%d" SHOW_CURSOR="1" CURSOR_BLINK_FREQ="0.5" IGNORE_ATT_CHARS="1" '
                           'IGNORE_PROP_CHARS="1">%s<LABELS>%s</LABELS></GUIMENULINK>' % (
                               name, clear, length, hover, quote(name)))
        out.append('\t\t<GUIMENU NAME="%s" MENU_ID="%d" SPEED="5">' % (menu, SIDE_MENUS.get(menu, 1)))
        if windows:
            out.append('\t\t\t<LINKED_GUI_WINDOWS>%s</LINKED_GUI_WINDOWS>' % quote(*windows))
        out.append('\t\t\t<INVERT_STATE ID_MASK="%d"/>' % (0 if menu in SIDE_MENUS else 1))
        out += own
        out.append('\t\t</GUIMENU>')
    out += ['\t</GUIMENUS>', '</MENUS>', '']
    return "\n".join(out)


def splash_gui():
    """The splash: shown while the start menu is active, it fades out when the
    first real menu comes up (the menu file links it to STARTMENU)."""
    full = '<GUIRECT><POS_TL/><POS_BR X_REL_SCREEN="1" Y_REL_SCREEN="1"/></GUIRECT>'
    bar = ('<GUIRECT><POS_BC X_REL_SCREEN="0.5" Y_REL_SCREEN="1" Y_OFF="-48"/><SIZE X_OFF="480" Y_OFF="22"/>'
           '</GUIRECT>')

    def goals(place, tex):
        away = place.replace('Y_REL_SCREEN="1"', 'Y_REL_SCREEN="2.5"').replace("<POS_TL/>", '<POS_TL Y_REL_SCREEN="1.5"/>')
        return ('<ANIMATION_GOAL NAME="AN" SPEED="2">%s%s</ANIMATION_GOAL>'
                '<ANIMATION_GOAL NAME="AUS" SPEED="2">%s%s</ANIMATION_GOAL>' % (
                    place, draw(tex, ebene=9, alpha=1), away, draw(tex, ebene=9, alpha=0)))
    return ('<GUI USE_QUALITY_STENCIL="0">\n<TEXTURES FILE="data\\gui\\splash.tex"/>\n'
            '<WINDOW NAME="L_SplashScreen"><WINDOW_PARAMS ANIMATION_GOAL="AN">%s<OPTIONS INPUT_IGNORE="1"/>%s%s'
            '</WINDOW_PARAMS></WINDOW>\n'
            '<WINDOW NAME="LS_SplashProgress" TYPE="PROGRESSBAR"><WINDOW_PARAMS ANIMATION_GOAL="AN">%s'
            '<OPTIONS INPUT_IGNORE="1"/>%s%s</WINDOW_PARAMS><PROGRESSBAR_PARAMS TYP="LEFT_RIGHT" AKT_WERT="0" '
            'CUT_TEXTURE="1"><TEXTURES_2D_PROGRESS TEX_NORMAL="SPLASH_BALKEN"/><LABEL_PARAMS TEXT=""/>'
            '</PROGRESSBAR_PARAMS></WINDOW>\n</GUI>\n' % (
                full, draw("SPLASH_SCREEN", ebene=9, alpha=1), goals(full, "SPLASH_SCREEN"),
                bar, draw("SPLASH_SCHIENE", ebene=10, alpha=1), goals(bar, "SPLASH_SCHIENE")))


def texture_list(entries):
    lines = ["<TEXTURES>"]
    for name, path in entries:
        lines.append('\t<TEXTUR2D NAME="%s"><FILE FILENAME="%s"/><FILE_INFO Format="A8R8G8B8"/></TEXTUR2D>' % (
            name, path.replace("/", "\\")))
    lines += ["</TEXTURES>", ""]
    return "\n".join(lines)


def main(out):
    files = {
        "data/gui/Splash.gui": splash_gui(),
        "data/gui/splash.tex": texture_list([(n, p) for n, p in MENU_TEXTURES if n.startswith("SPLASH_")]),
        "data/gui/menus.gui": menus_gui(),
        "data/gui/menus.mnu": menus_mnu(),
        # The splash pictures again: the first list to name a texture wins.
        "data/Textures/textures.tex": texture_list([(n, p) for n, p in MENU_TEXTURES if n != "RECTS"]),
        "data/Textures/rects.tex": texture_list([(n, p) for n, p in MENU_TEXTURES if n == "RECTS"]),
    }
    for rel, text in files.items():
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)


if __name__ == "__main__":
    main(sys.argv[1])
