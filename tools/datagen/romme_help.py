#!/usr/bin/python3
"""The Rummy program's 34 help pages, German and English: Rummy as this
program plays it and the program's screens.  Each page is a picture of
800 x 560 with a title, the text and, where it helps, a row of small cards.

  romme_help.py <stage-folder>
"""
import os
import sys
import textwrap

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from romme_art import MENU_TEXTURES, save  # noqa: E402

W, H = 800, 560
FONTS = "/usr/share/fonts/truetype/dejavu/"

# (German title, German text, English title, English text, cards shown: "rank+suit" words, * a joker)
PAGES = [
    ("Willkommen bei Rommé",
     "Rommé ist ein Kartenspiel für zwei bis vier Spieler. Wer zuerst alle Karten in Sätzen und Folgen "
     "ausgelegt hat, gewinnt die Runde. Diese Hilfe erklärt die Regeln, wie dieses Programm sie spielt, "
     "und alle Bildschirme des Programms. Mit »Weiter« und »Zurück« unten blätterst du vor und zurück.",
     "Welcome to Rummy",
     "Rummy is a card game for two to four players. Whoever first lays out all their cards in sets and "
     "runs wins the round. This help explains the rules as this program plays them and every screen of the "
     "program. Use \"Next\" and \"Previous\" below to turn the pages.", "A♥ K♠ *"),
    ("Ziel des Spiels",
     "Jeder Spieler versucht, seine Handkarten loszuwerden: als Sätze und Folgen auf dem Tisch, durch "
     "Anlegen an fremde Meldungen und durch Abwerfen. Wer die letzte Karte abgelegt hat, beendet die "
     "Runde. Alle anderen zahlen Strafpunkte für die Karten, die sie noch in der Hand halten. Die "
     "Auswertung zählt die Strafpunkte über alle Runden zusammen: Vorn liegt, wer die wenigsten hat.",
     "Aim of the game",
     "Every player tries to get rid of their cards: as sets and runs on the table, by laying off onto "
     "other melds and by discarding. Whoever plays their last card ends the round. Everyone else pays "
     "penalty points for the cards still in their hand. The evaluation adds up the penalty points of all "
     "rounds: whoever has the fewest is ahead.", ""),
    ("Die Karten",
     "Gespielt wird normalerweise mit zwei französischen Blättern zu je 52 Karten und sechs Jokern, "
     "zusammen 110 Karten. Im Menü Einzelspiel kannst du ein oder zwei Blätter und null bis zehn Joker "
     "wählen. Reichen die Karten nicht für alle Starthände, nimmt das Programm von selbst ein zweites "
     "Blatt dazu.",
     "The cards",
     "The game is normally played with two French decks of 52 cards each and six jokers, 110 cards in all. "
     "In the solo game menu you can choose one or two decks and zero to ten jokers. When the cards would "
     "not cover every starting hand, the program adds the second deck by itself.", "2♣ 10♦ D♥ *"),
    ("Kartenwerte",
     "Zwei bis Zehn zählen ihren Augenwert. Bube, Dame und König zählen je 10 Punkte. Das Ass zählt hoch "
     "11 Punkte (einstellbar auf 10, 11 oder 15) und als Eins in der Folge Ass-2-3 nur einen Punkt. Ein "
     "Joker zählt 20 Strafpunkte, wenn er am Rundenende noch in der Hand liegt; in einer Meldung zählt er "
     "so viel wie die Karte, die er vertritt.",
     "Card values",
     "Two to ten count their face value. Jack, queen and king count 10 points each. The ace counts 11 "
     "points high (10, 11 or 15 in the settings) and only one point as the low card of ace-2-3. A joker "
     "left in the hand at the end of a round costs 20 penalty points; in a meld it counts as the card it "
     "stands for.", "7♠ B♦ A♣"),
    ("Ein Zug",
     "Wer an der Reihe ist, zieht zuerst eine Karte: vom verdeckten Stapel oder die oberste Karte des "
     "Ablagestapels. Danach darf er Sätze und Folgen auslegen, Karten anlegen und Joker austauschen. Der "
     "Zug endet, wenn er eine Karte auf den Ablagestapel wirft. Ein leuchtender Rahmen um das Namensschild "
     "zeigt, wer gerade am Zug ist.",
     "A turn",
     "The player on turn first draws a card: from the face-down stock or the top card of the discard pile. "
     "Then they may lay out sets and runs, lay off cards and exchange jokers. The turn ends when they "
     "throw a card onto the discard pile. A glowing frame around the name plate shows whose turn it is.", ""),
    ("Vom Stapel ziehen",
     "Ziehe die oberste Karte des verdeckten Stapels mit der Maus in deine Hand oder auf einen freien Platz "
     "vor dir. Ist der Stapel aufgebraucht, wird der Ablagestapel bis auf seine oberste Karte gemischt und "
     "wird zum neuen Stapel.",
     "Drawing from the stock",
     "Drag the top card of the face-down stock into your hand or onto a free place in front of you. When "
     "the stock runs out, the discard pile except its top card is shuffled and becomes the new stock.", ""),
    ("Vom Ablagestapel ziehen",
     "Statt vom Stapel darfst du die oberste offene Karte des Ablagestapels nehmen. Das lohnt sich, wenn "
     "sie dir einen Satz oder eine Folge vervollständigt. Die Karte, die du am Ende abwirfst, kann dein "
     "Nachbar ebenso aufnehmen.",
     "Drawing from the discard pile",
     "Instead of the stock you may take the top face-up card of the discard pile. This pays when it "
     "completes a set or a run for you. The card you throw away at the end can be picked up by your "
     "neighbour in the same way.", "9♥ 9♠"),
    ("Sätze",
     "Ein Satz besteht aus drei oder vier Karten gleichen Ranges in verschiedenen Farben, zum Beispiel drei "
     "Damen in Herz, Pik und Kreuz. Zwei gleiche Karten derselben Farbe gehören nicht in denselben Satz. "
     "Wie viele Karten eine Meldung mindestens braucht, stellst du im Menü ein (zwei bis fünf, üblich drei).",
     "Sets",
     "A set consists of three or four cards of the same rank in different suits, for example three queens "
     "in hearts, spades and clubs. Two equal cards of the same suit do not belong in one set. How many cards "
     "a meld needs at least is a setting (two to five, usually three).", "D♥ D♠ D♣"),
    ("Folgen",
     "Eine Folge besteht aus mindestens drei aufeinanderfolgenden Karten derselben Farbe, etwa Fünf, Sechs "
     "und Sieben in Karo. Mit der Einstellung »Folgen begrenzt« ist eine Folge mit 13 Karten voll und nimmt "
     "keine weitere Karte mehr an.",
     "Runs",
     "A run consists of at least three consecutive cards of one suit, such as five, six and seven of "
     "diamonds. With the setting \"runs limited\" a run of 13 cards is full and takes no further card.",
     "5♦ 6♦ 7♦ 8♦"),
    ("Das Ass in Folgen",
     "Wo das Ass in einer Folge stehen darf, legt der Ass-Modus fest: nur unten (Ass-2-3), unten oder oben "
     "(Dame-König-Ass) oder auch um die Ecke (König-Ass-2). Um die Ecke zählt das Ass hoch, außer du "
     "stellst ein, dass es dort als Eins zählt.",
     "The ace in runs",
     "The ace mode decides where an ace may stand in a run: only low (ace-2-3), low or high "
     "(queen-king-ace) or also around the corner (king-ace-2). Around the corner the ace counts high unless "
     "you set it to count as one there.", "K♠ A♠ 2♠"),
    ("Joker",
     "Ein Joker vertritt jede Karte, die eine Meldung braucht. Das Programm erkennt selbst, welche Karte "
     "er darstellt. Joker machen Meldungen leichter, sind aber 20 "
     "Strafpunkte wert, wenn sie am Ende noch in der Hand liegen.",
     "Jokers",
     "A joker stands for any card a meld needs. The program works out by itself which card it represents "
     "in the meld. Jokers make melds easier, but they cost 20 penalty points when "
     "they are still in your hand at the end.", "4♣ * 6♣"),
    ("Regeln für Joker",
     "Drei Einstellungen regeln die Joker: ob eine Meldung mehr Joker als echte Karten haben darf, ob zwei "
     "Joker nebeneinander liegen dürfen und ob ein Joker abgeworfen werden darf. Ist etwas verboten, "
     "springt die Karte zurück und du hörst einen dumpfen Ton.",
     "Joker rules",
     "Three settings govern jokers: whether a meld may hold more jokers than natural cards, whether two "
     "jokers may lie next to each other and whether a joker may be discarded. When something is not "
     "allowed, the card jumps back and you hear a dull thud.", "* * 9♥"),
    ("Die Erstmeldung",
     "Bevor du zum ersten Mal auslegst, musst du »rauskommen«: Deine erste Meldung muss zusammen mindestens "
     "40 Punkte wert sein (einstellbar von 0 bis 42). Erst danach darfst du an fremde Meldungen anlegen. "
     "Das kleine Zeichen im Namensschild zeigt, wer schon draußen ist.",
     "The first meld",
     "Before you lay out for the first time you must \"come out\": your first meld must be worth at least "
     "40 points in all (a setting from 0 to 42). Only after that may you lay off onto other melds. The small "
     "mark in the name plate shows who has come out.", "10♥ B♥ D♥ K♥"),
    ("Erstmeldung: weitere Regeln",
     "Mit der Einstellung »Erstmeldung mit einem Stapel« muss eine einzige Meldung die Mindestpunkte allein "
     "erreichen. Ist »Joker bei Erstmeldung« ausgeschaltet, darf die erste Meldung keinen Joker enthalten.",
     "First meld: further rules",
     "With the setting \"first meld in one group\" a single meld must reach the minimum points by itself. "
     "When \"jokers in first meld\" is switched off, the first meld may not contain a joker.", "A♦ A♠ A♣"),
    ("Anlegen",
     "Wenn du draußen bist, darfst du eigene Karten an jede Meldung auf dem Tisch anlegen: eine passende "
     "vierte Karte an einen Satz oder die nächste Karte an eine Folge. Ziehe die Karte einfach an das "
     "passende Ende der Meldung.",
     "Laying off",
     "Once you have come out you may add your own cards to any meld on the table: a matching fourth card to "
     "a set or the next card to a run. Simply drag the card to the fitting end of the meld.", "3♠ 4♠ 5♠ 6♠"),
    ("Joker austauschen",
     "Liegt in einer Meldung mit mindestens drei Karten ein Joker, den du mit der echten Karte ersetzen "
     "kannst, ziehe diese Karte auf den Joker. Der Joker wird frei und liegt dann einzeln auf dem Tisch; "
     "du darfst ihn sofort an eine andere Meldung legen.",
     "Exchanging a joker",
     "When a meld of at least three cards holds a joker that you can replace with the real card, drag that "
     "card onto the joker. The joker comes free and lies alone on the table; you may lay it onto another "
     "meld at once.", "7♥ * 9♥"),
    ("Abwerfen",
     "Jeder Zug endet mit dem Abwerfen einer Karte auf den Ablagestapel. Abwerfen geht nur, wenn alle "
     "Gruppen auf dem Tisch gültige Meldungen sind. Wer seine letzte Karte abwirft, gewinnt die Runde.",
     "Discarding",
     "Every turn ends by discarding one card onto the discard pile. You can only discard when every group on "
     "the table is a valid meld. Whoever discards their last card wins the round.", ""),
    ("Rundenende und Strafpunkte",
     "Ist eine Runde zu Ende, zeigt die Auswertung für jeden Spieler die Strafpunkte dieser Runde und die "
     "Summe aller Runden. Mit »Nächste Runde« wird neu gegeben, mit »Hauptmenü« endet das Spiel. Die "
     "Ergebnisse fließen in die Statistik deines Profils.",
     "End of a round and penalties",
     "When a round is over, the evaluation shows every player's penalty points of this round and the total "
     "of all rounds. \"Next round\" deals again, \"Main menu\" ends the game. The results go into your "
     "profile's statistics.", ""),
    ("Wer eröffnet",
     "Wer die nächste Runde beginnt, stellst du ein: der Gewinner, der Spieler mit den meisten Strafpunkten, "
     "reihum im Uhrzeigersinn oder ein zufälliger Spieler. Die erste Runde eines Spiels beginnt ein "
     "zufälliger Spieler.",
     "Who opens",
     "You choose who starts the next round: the winner, the player with the most penalty points, each in "
     "turn clockwise, or a random player. The first round of a game is opened by a random player.", ""),
    ("Der Spieltisch",
     "Du sitzt unten, die Computerspieler links, oben und rechts. Oben links liegt der Stapel, oben rechts "
     "der Ablagestapel, dazwischen die Meldungen. Jedes Namensschild zeigt Namen und Strafpunkte. Unten rechts "
     "liegt die Knopfleiste mit Zurücknehmen, Umdrehen, Zusammenlegen und Aufteilen.",
     "The table",
     "You sit at the bottom, the computer players left, top and right. The stock lies in the top left corner, "
     "the discard pile in the top right one, the melds between them. Every name plate shows a name and penalty points. The button bar "
     "with Undo, Reverse, Gather and Split lies at the bottom right.", ""),
    ("Karten mit der Maus",
     "Alles geschieht mit der Maus: Drücke die linke Taste auf einer Karte, ziehe sie und lass sie los. "
     "Eine Karte aus einer Gruppe nimmt die Karten rechts von ihr mit. Ein erlaubter Zug klingt hell, ein "
     "verbotener dumpf, und die Karte springt zurück.",
     "Cards and the mouse",
     "Everything is done with the mouse: press the left button on a card, drag it and let go. A card taken "
     "from a group takes the cards to its right along. An allowed move sounds bright, a refused one dull, and "
     "the card jumps back.", ""),
    ("Eigene Gruppen",
     "Ziehe in deinem Handbereich eine Karte an eine andere, wenn sie zusammenpassen: So entstehen eigene "
     "Gruppen, auch außerhalb deines Zuges. Ziehst du während deines Zuges eine gültige Gruppe auf den "
     "Tisch, wird sie zur Meldung.",
     "Your own groups",
     "In your hand area, drag a card onto another one when they fit together: this builds groups of your "
     "own, even outside your turn. When you drag a valid group onto the table during your turn, it becomes "
     "a meld.", "8♣ 8♦"),
    ("Zurücknehmen",
     "Der runde Pfeil oder »Zurücknehmen« macht alles auf einmal rückgängig, was du in diesem Zug nach "
     "dem Ziehen der Karte getan hast: Meldungen, Anlegen und Gruppen. Abgeworfene Karten lassen sich nicht zurückholen.",
     "Undo",
     "The round arrow or \"Undo\" takes back at once everything you did this turn after drawing the card: "
     "melds, cards laid off and groups. A discarded card cannot be taken back.", ""),
    ("Umdrehen",
     "»Umdrehen« kehrt die Reihenfolge der Gruppe um, deren Karte du zuletzt angefasst hast. So wird aus "
     "einer absteigenden Folge eine aufsteigende.",
     "Reverse",
     "\"Reverse\" turns round the order of the group whose card you touched last. A falling run becomes a "
     "rising one.", "9♠ 8♠ 7♠"),
    ("Zusammenlegen",
     "»Zusammenlegen« holt alle deine losen Karten und Gruppen vom Tisch zurück in deine Hand. Das "
     "räumt auf, wenn du einen Plan verwirfst.",
     "Gather",
     "\"Gather\" brings all your loose cards and groups back from the table into your hand. This tidies up "
     "when you drop a plan.", ""),
    ("Aufteilen",
     "»Aufteilen« legt die Karten der zuletzt angefassten Gruppe einzeln nebeneinander. Danach kannst du "
     "sie neu zu Gruppen ordnen.",
     "Split",
     "\"Split\" lays the cards of the group you touched last out one by one side by side. Then you can "
     "arrange them into new groups.", "2♥ 3♥ 4♥"),
    ("Automatisch ordnen",
     "Der runde Knopf oben rechts schaltet das automatische Ordnen ein und aus. Ist es an (grün), stellt "
     "das Programm die Gruppen, die du vor dir auf den Tisch legst, in ordentlichen Reihen auf. Ist es aus, "
     "bleiben sie, wo du sie hinlegst; nur was über den Tischrand ragt, rückt zurück. Die Wahl gilt für "
     "dein Profil.",
     "Automatic arranging",
     "The round button at the top right switches automatic arranging on and off. When it is on (green), "
     "the program lines up the groups you lay out in front of you on the table in tidy rows. When it is off "
     "they stay where you put them; only what sticks out over the table's edge moves back. The choice is "
     "kept in your profile.", ""),
    ("Ein Einzelspiel einrichten",
     "Im Hauptmenü führt »Einzelspiel« zu den Regeln. Wähle ein bis drei Computergegner und ihre "
     "Spielstärke und stelle die Regeln nach deinem Geschmack ein. »Spiel starten« gibt die Karten; "
     "»Zurück« merkt sich deine Einstellungen im Profil.",
     "Setting up a solo game",
     "In the main menu \"Solo game\" leads to the rules. Choose one to three computer opponents and their "
     "strength and set the rules to your taste. \"Start game\" deals the cards; \"Back\" keeps your settings "
     "in your profile.", ""),
    ("Die Regelzeilen",
     "Jede Zeile zeigt eine Regel mit ihrem Wert. Die Pfeile links und rechts ändern den Wert. Zahlen "
     "bleiben an ihren Grenzen stehen; Schalter wechseln zwischen Ja und Nein oder Erlaubt und Verboten.",
     "The rule rows",
     "Every row shows one rule with its value. The arrows left and right change the value. Numbers stop at "
     "their limits; switches change between yes and no or allowed and forbidden.", ""),
    ("Computergegner",
     "Die Computerspieler denken sichtbar nach: Eine Denkblase erscheint neben dem, der gerade überlegt. "
     "Stufe »Fortgeschritten« sucht gründlicher nach Meldungen. Die Namen der Gegner änderst du mit "
     "»Namen der Gegner«; der Würfel schlägt einen zufälligen Namen vor.",
     "Computer opponents",
     "The computer players think visibly: a thought bubble appears beside the one who is thinking. Level "
     "\"Advanced\" searches harder for melds. Change the opponents' names with \"Opponents' names\"; the "
     "dice button suggests a random name.", ""),
    ("Optionen",
     "Unter »Allgemein« wählst du Fenster oder Vollbild, die Auflösung und die Lautstärke von Geräuschen "
     "und Musik. Eine neue Auflösung musst du binnen 15 Sekunden bestätigen. Unter »Aussehen« wählst du "
     "Kartenbild, Rückseite, Kartenstil, Tischhintergrund und Schatten.",
     "Options",
     "Under \"General\" you choose window or full screen, the resolution and the volume of sounds and music. "
     "You must confirm a new resolution within 15 seconds. Under \"Appearance\" you choose the card pictures, "
     "back, card style, table background and shadows.", ""),
    ("Profile",
     "Ein Profil bewahrt deinen Namen, deine Regeln, deine Optionen und deine Statistik auf. Bis zu fünf "
     "Profile sind möglich. Klicke auf einen Namen, um das Profil zu wählen; »Neu« legt eines an, "
     "»Löschen« entfernt das gewählte.",
     "Profiles",
     "A profile keeps your name, your rules, your options and your statistics. Up to five profiles are "
     "possible. Click a name to choose that profile; \"New\" creates one, \"Delete\" removes the chosen one.", ""),
    ("Statistik",
     "Die Statistik zeigt für das aktive Profil die Spielzeit, die gespielten und gewonnenen Runden und "
     "die gesammelten Strafpunkte. Sie wächst mit jeder beendeten Runde.",
     "Statistics",
     "The statistics show the active profile's playing time, the rounds played and won and the penalty "
     "points collected. They grow with every finished round.", ""),
    ("Online spielen",
     "»Online spielen« verbindet mit einem Vermittlungsserver. Dort eröffnest du einen Tisch oder trittst "
     "einem bei; der Gastgeber legt die Regeln fest und startet das Spiel für zwei bis vier Menschen. "
     "Während des Spiels kannst du mit den anderen schreiben.",
     "Playing online",
     "\"Play online\" connects to a relay server. There you open a table or join one; the host sets the rules "
     "and starts the game for two to four people. During the game you can chat with the others.", ""),
]


def font(size, bold=False):
    return ImageFont.truetype(FONTS + ("DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"), size)


def mini_card(draw, x, y, word, fonts):
    w, h = 64, 92
    draw.rounded_rectangle((x + 3, y + 3, x + w + 3, y + h + 3), 8, fill=(0, 0, 0, 90))
    draw.rounded_rectangle((x, y, x + w, y + h), 8, fill=(252, 250, 242, 255), outline=(90, 90, 90, 255), width=1)
    if word == "*":
        draw.text((x + w / 2, y + h / 2), "★", font=fonts[1], fill=(190, 30, 140, 255), anchor="mm")
        draw.text((x + 7, y + 5), "J", font=fonts[0], fill=(190, 30, 140, 255))
        return
    rank, suit = word[:-1], word[-1]
    colour = (200, 20, 30, 255) if suit in "♥♦" else (20, 20, 20, 255)
    draw.text((x + 7, y + 4), rank, font=fonts[0], fill=colour)
    draw.text((x + w / 2, y + h / 2 + 8), suit, font=fonts[1], fill=colour, anchor="mm")


def page_picture(number, title, text, cards, english):
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, W - 1, H - 1), 16, fill=(246, 240, 224, 255), outline=(200, 165, 80, 255), width=4)
    draw.rounded_rectangle((12, 12, W - 13, 74), 10, fill=(28, 52, 40, 255))
    draw.text((32, 43), title, font=font(28, True), fill=(250, 230, 160, 255), anchor="lm")
    draw.text((W - 32, 43), ("Page %d" if english else "Seite %d") % number, font=font(16), fill=(220, 220, 200, 255),
              anchor="rm")
    body = font(19)
    y = 100
    for paragraph in text.split("\n"):
        for line in textwrap.wrap(paragraph, 68):
            draw.text((36, y), line, font=body, fill=(40, 36, 30, 255))
            y += 29
        y += 10
    words = cards.split()
    if words:
        fonts = (font(18, True), font(34))
        x = (W - (len(words) * 74 - 10)) / 2
        top = max(y + 16, H - 140)
        draw.rounded_rectangle((x - 20, top - 14, x + len(words) * 74 + 10, top + 106), 12, fill=(30, 90, 52, 255))
        for i, word in enumerate(words):
            if english:
                word = {"B": "J", "D": "Q"}.get(word[:-1], word[:-1]) + word[-1] if word != "*" else word
            mini_card(draw, x + i * 74, top, word, fonts)
    return img


def main(stage):
    paths = dict(MENU_TEXTURES)
    assert len(PAGES) == 34
    for number, (title_de, text_de, title_en, text_en, cards) in enumerate(PAGES, 1):
        save(page_picture(number, title_de, text_de, cards, False), os.path.join(stage, paths["Hilfe_Seite_%d" % number]))
        save(page_picture(number, title_en, text_en, cards, True),
             os.path.join(stage, paths["Hilfe_Seite_%d_eng" % number]))


if __name__ == "__main__":
    main(sys.argv[1])
