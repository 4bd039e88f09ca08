#!/usr/bin/python3
"""The first help page tells how to turn the pages by the labels the page
buttons show, in German and in English; it speaks of no arrows.

  help_buttons.py <source folder>
"""
import os
import re
import sys

root = sys.argv[1]
sys.path.insert(0, os.path.join(root, "tools", "datagen"))
import romme_help  # noqa: E402


def label(texts, name):
    with open(os.path.join(root, "romme", "data", "data", texts), encoding="utf-8") as f:
        found = re.search(r'<TEXT NAME="%s" LANG="\w+"> "\|(.*?)\|" </TEXT>' % name, f.read())
    return found.group(1)


_, german, _, english, _ = romme_help.PAGES[0]
failures = []
for text, texts, arrows in ((german, "texte.lng", "Pfeil"), (english, "texte_eng.lng", "arrow")):
    for button in ("KNOPF_ZURUECKBLAETTERN", "KNOPF_WEITERBLAETTERN"):
        if label(texts, button) not in text:
            failures.append("%s: page 1 does not name %r" % (texts, label(texts, button)))
    if arrows in text:
        failures.append("%s: page 1 speaks of %s" % (texts, arrows))
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
