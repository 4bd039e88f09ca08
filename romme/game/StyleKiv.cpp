/*
 * Reads card styles from XML, writes their layout values back, and keeps the registry of styles
 * and card sets with the current choice of each. A style fills its base values from the attributes
 * present and then copies them to working, the set the scale getters read. The registry holds one
 * reference on each style and set in its lists and gives it back in clear. Code that needs a style
 * asks the registry, which falls back to a built-in one while none is current. Card sets have to
 * be added before loadStyles, because it picks the current one by name from those already listed.
 */
#include "StyleKiv.h"

#include "KartensetKiv.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

using Velkor::XMLAttribute;
using Velkor::XMLNode;

namespace {

// Blank-separated words of an attribute, empty pieces skipped.
std::vector<std::wstring> words(const XMLAttribute* attribute) {
    // A missing attribute and a blank one both give an empty list, so callers need only one test
    // to keep their defaults.
    std::vector<std::wstring> out;
    if (!attribute)
        return out;
    std::wstring word;
    for (wchar_t c : attribute->getValue()) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it, so it is added here.
    if (!word.empty())
        out.push_back(word);
    return out;
}

// A value that is no finite number keeps what was there, so a damaged file
// cannot hand the layout NaN or infinite sizes.
void readFloat(const std::wstring& text, float& target) {
    // Magnitudes from one million up are refused as well as NaN and infinity, and the target stays
    // as it was.
    const double value = std::wcstod(text.c_str(), nullptr);
    if (std::isfinite(value) && std::fabs(value) < 1.0e6)
        target = static_cast<float>(value);
}

void readInt(const std::wstring& text, int& target, int low, int high) {
    // The clamp runs on the long, before narrowing, so a huge number ends at the limit instead of
    // wrapping. With limits 0 and 64, "500" gives 64; text without digits parses as 0.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    target = static_cast<int>(std::clamp<long>(value, low, high));
}

unsigned readHex(const std::wstring& text) {
    // Base 16 accepts the digits with or without a 0x prefix. The mask keeps the low 32 bits where
    // unsigned long is wider.
    return static_cast<unsigned>(std::wcstoul(text.c_str(), nullptr, 16) & 0xFFFFFFFFul);
}

// The first value sets both entries, a second value the second one.
void readPair(const XMLNode& node, const wchar_t* key, float& first, float& second) {
    const auto list = words(node.findAttribute(key));
    if (!list.empty()) {
        readFloat(list[0], first);
        // Copied from first, not parsed again: if the text was refused, both entries end up with
        // the old first value.
        second = first;
    }
    if (list.size() > 1)
        readFloat(list[1], second);
}

void readPair(const XMLNode& node, const wchar_t* key, D3DXVECTOR2& value) { readPair(node, key, value.x, value.y); }

// Follows the same rule as readPair, with each entry clamped on its own: with limits 0 and 64, "4"
// gives 4 and 4, "4 100" gives 4 and 64.
void readIntPair(const XMLNode& node, const wchar_t* key, int (&value)[2], int low, int high) {
    const auto list = words(node.findAttribute(key));
    if (!list.empty()) {
        readInt(list[0], value[0], low, high);
        value[1] = value[0];
    }
    if (list.size() > 1)
        readInt(list[1], value[1], low, high);
}

void readSingle(const XMLNode& node, const wchar_t* key, float& value) {
    const auto list = words(node.findAttribute(key));
    if (!list.empty())
        readFloat(list[0], value);
}

std::wstring floatText(float value) {
    // A temporary attribute does the formatting, so the numbers in a pair are written just like
    // single float attributes.
    XMLAttribute a(L"", value);
    return a.getValue();
}

std::wstring pairText(const D3DXVECTOR2& value) { return floatText(value.x) + L" " + floatText(value.y); }

// Shadows draw rings x samples copies of a card: a damaged file must not ask
// for millions of them.
constexpr int MAX_SHADOW_STEPS = 64;

} // namespace

// Alpha sits in the top byte but goes last in the colour: 0x40FF0000 becomes red 1, green 0, blue
// 0, alpha 64/255.
D3DXCOLOR colorFromArgb(unsigned argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

StyleKiv::StyleKiv(const XMLNode& node) {
    // The members already hold the built-in values here, so attributes missing from the node leave
    // usable defaults.
    applyBaseValues();
    readFromXml(node);
}

StyleKiv::StyleKiv(const std::wstring& name) : Velkor::NamedObject(name) { applyBaseValues(); }

// Overwrites only what the node names; everything else keeps its present value, also when an
// existing style is read again.
void StyleKiv::readFromXml(const XMLNode& node) {
    Velkor::NamedObject::readFromXml(node);
    readPair(node, L"DEFAULT_SIZE", base.defaultSize);
    readSingle(node, L"SCALE", base.scale);
    readSingle(node, L"SCALE_BIG", base.scaleBig);
    if (const XMLNode* pile = node.findChild(L"STAPEL")) {
        readPair(*pile, L"VERSCHIEBUNG", base.pileJitter);
        readPair(*pile, L"RAND_VERSCHIEBUNG", base.pileJitter);
        readSingle(*pile, L"RAND_ROTATION", base.pileRotation);
    }
    if (const XMLNode* cards = node.findChild(L"KARTEN")) {
        readPair(*cards, L"VERSCHIEBUNG", base.groupStep);
        if (const auto list = words(cards->findAttribute(L"MARK_FALLOFF")); !list.empty())
            readInt(list[0], base.markFalloff, -1000000, 1000000);
        readSingle(*cards, L"MARK_MIN", base.markMin);
        readSingle(*cards, L"VERSCHIEBUNG_ROT", base.groupStepRotation);
        readSingle(*cards, L"ROTATION_DELTA", base.rotationDelta);
        if (const auto list = words(cards->findAttribute(L"INVALID_COLOR")); !list.empty())
            base.invalidColor = readHex(list[0]);
        if (const auto list = words(cards->findAttribute(L"SHADOW_DIST")); !list.empty()) {
            // Starts from the present distances, in the order x, y of ordinary cards, then x, y of
            // pointed ones. "5 8" ends as 5 8 5 8, "5 8 2" as 5 8 2 2, and "5 8 2 9" as written.
            float values[4] = {shadowDist[0].x, shadowDist[0].y, shadowDist[1].x, shadowDist[1].y};
            // the first value fills all four, the second both y, the third the
            // second pair, the fourth its y
            static const std::vector<int> fills[4] = {{0, 1, 2, 3}, {1, 3}, {2, 3}, {3}};
            for (size_t i = 0; i < std::min<size_t>(list.size(), 4); ++i) {
                // Preset with the value at the group's first place, so a refused number spreads
                // that one instead of something undefined.
                float value = values[fills[i][0]];
                readFloat(list[i], value);
                for (int place : fills[i])
                    values[place] = value;
            }
            shadowDist[0] = {values[0], values[1]};
            shadowDist[1] = {values[2], values[3]};
        }
        if (const auto list = words(cards->findAttribute(L"SHADOW_COLOR")); !list.empty()) {
            // One colour serves both kinds of card; a second one replaces only that of the pointed
            // cards.
            shadowColor[0] = shadowColor[1] = colorFromArgb(readHex(list[0]));
            if (list.size() > 1)
                shadowColor[1] = colorFromArgb(readHex(list[1]));
        }
        readPair(*cards, L"SHADOW_BLUR", shadowBlur[0], shadowBlur[1]);
        readIntPair(*cards, L"SHADOW_RINGS", shadowRings, 0, MAX_SHADOW_STEPS);
        readIntPair(*cards, L"SHADOW_SAMPLES", shadowSamples, 0, MAX_SHADOW_STEPS);
    }
    if (const XMLNode* speeds = node.findChild(L"SPEEDS")) {
        readSingle(*speeds, L"ANORDNENSPEED", ANORDNENSPEED);
        readSingle(*speeds, L"ANORDNENSPEED_SWAP", ANORDNENSPEED_SWAP);
        readSingle(*speeds, L"ANORDNENSPEED_MOVE", ANORDNENSPEED_MOVE);
        readSingle(*speeds, L"ANORDNENSPEED_MOVE_KI", ANORDNENSPEED_MOVE_KI);
        readSingle(*speeds, L"ANORDNENSPEED_UNDO", ANORDNENSPEED_UNDO);
        readSingle(*speeds, L"ANORDNENSPEED_SCALE", ANORDNENSPEED_SCALE);
        readSingle(*speeds, L"ANORDNENSPEED_SPEED_MULT", ANORDNENSPEED_SPEED_MULT);
        readSingle(*speeds, L"ANORDNENSPEED_MAX_LIN_DIST", ANORDNENSPEED_MAX_LIN_DIST);
    }
    // Has to come last, since the reads above change only base. Shadows and speeds have no second
    // copy and count as soon as they are read.
    applyBaseValues();
}

// Saves from base, so changes made only to working are not written.
void StyleKiv::writeToXml(XMLNode& node) {
    node.addAttribute(new XMLAttribute(L"NAME", getName()));
    node.addAttribute(new XMLAttribute(L"DEFAULT_SIZE", pairText(base.defaultSize)));
    node.addAttribute(new XMLAttribute(L"SCALE", base.scale));
    auto* pile = new XMLNode(L"STAPEL");
    pile->addAttribute(new XMLAttribute(L"VERSCHIEBUNG", pairText(base.pileJitter)));
    pile->addAttribute(new XMLAttribute(L"RAND_VERSCHIEBUNG", pairText(base.pileJitter)));
    pile->addAttribute(new XMLAttribute(L"RAND_ROTATION", base.pileRotation));
    node.addChild(pile);
    auto* cards = new XMLNode(L"KARTEN");
    cards->addAttribute(new XMLAttribute(L"VERSCHIEBUNG", pairText(base.groupStep)));
    cards->addAttribute(new XMLAttribute(L"MARK_FALLOFF", base.markFalloff));
    cards->addAttribute(new XMLAttribute(L"MARK_MIN", base.markMin));
    cards->addAttribute(new XMLAttribute(L"VERSCHIEBUNG_ROT", base.groupStepRotation));
    cards->addAttribute(new XMLAttribute(L"ROTATION_DELTA", base.rotationDelta));
    auto* color = new XMLAttribute(L"INVALID_COLOR");
    // readFromXml parses this value in base 16, so it must not be stored as a decimal number.
    color->setHex(static_cast<int>(base.invalidColor));
    cards->addAttribute(color);
    node.addChild(cards);
}

// Width and height scale separately: a 2048 by 768 screen with scale 1 gives 2 and 1, so cards
// stretch with the screen's proportions.
D3DXVECTOR2 StyleKiv::getScale2D() const {
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    return {screen.x / 1024.0f * working.scale, screen.y / 768.0f * working.scale};
}

D3DXVECTOR2 StyleKiv::getBigScale2D() const {
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    return {screen.x / 1024.0f * working.scaleBig, screen.y / 768.0f * working.scaleBig};
}

StyleManagerKiv& StyleManagerKiv::instance() {
    // Built on the first call and destroyed at program exit, which runs the destructor below.
    static StyleManagerKiv registry;
    return registry;
}

StyleManagerKiv::~StyleManagerKiv() {
    clear();
    // The fallback never enters the styles list, so clear does not touch it and it is deleted
    // here.
    delete fallback;
}

void StyleManagerKiv::clear() {
    // Must come before the references are dropped: choose still calls the current set to end its
    // decoded state.
    choose(nullptr);
    for (KartensetKiv* set : sets)
        set->decRefCount();
    sets.clear();
    for (StyleKiv* style : styles)
        style->decRefCount();
    styles.clear();
    current = nullptr;
    backType = 0;
}

void StyleManagerKiv::addKartenset(KartensetKiv* set) {
    if (!set)
        return;
    // The registry takes its own reference; the caller keeps and releases its own.
    set->incRefCount();
    sets.push_back(set);
    if (!currentSet)
        choose(set);
}

void StyleManagerKiv::choose(KartensetKiv* set) {
    // Choosing the current set again must not drop its decoded state only to ask for it anew.
    if (set == currentSet)
        return;
    // The old set is let go before the new one is told to stay decoded, so the two are not held at
    // once.
    if (currentSet)
        currentSet->keepDecoded(false);
    currentSet = set;
    if (currentSet)
        currentSet->keepDecoded(true);
}

void StyleManagerKiv::addStyle(StyleKiv* style) {
    style->incRefCount();
    styles.push_back(style);
    // The first style added becomes current, and the signals go out after the switch so that
    // listeners already see it.
    if (!current) {
        current = style;
        cardSignal.emit();
        pileSignal.emit();
    }
}

void StyleManagerKiv::loadStyles(const XMLNode& root) {
    for (const XMLNode* child : root.children)
        if (child && child->name == L"STYLE") {
            auto* style = new StyleKiv(*child);
            addStyle(style);
            style->decRefCount(); // the list holds the one reference
        }
    // Guarantees at least one style after loading, before a name is looked up.
    if (styles.empty()) {
        auto* style = new StyleKiv(std::wstring(L"DEFAULT"));
        addStyle(style);
        style->decRefCount();
    }
    // These choices need the filled lists. A name that matches nothing leaves the current style or
    // set in place.
    if (const XMLAttribute* actual = root.findAttribute(L"ACTUAL_STYLE"))
        selectStyleByName(actual->getValue());
    if (const XMLAttribute* actual = root.findAttribute(L"ACTUAL_CARDSET"))
        selectKartensetByName(actual->getValue());
    if (const XMLAttribute* actual = root.findAttribute(L"ACTUAL_BACKTYPE"))
        setBackType(actual->asInt());
}

int StyleManagerKiv::getStyleIndex() const {
    const auto found = std::find(styles.begin(), styles.end(), current);
    // 0 also stands for no current style, so it does not prove that the list has an entry.
    return found == styles.end() ? 0 : static_cast<int>(found - styles.begin());
}

void StyleManagerKiv::setStyle(const int& index) {
    if (index >= 0 && index < static_cast<int>(styles.size()))
        current = styles[static_cast<size_t>(index)];
}

void StyleManagerKiv::selectStyleByName(const std::wstring& name) {
    // The first style of that name wins, and the signals go out even if it was already current.
    for (StyleKiv* style : styles)
        if (style->getName() == name) {
            current = style;
            cardSignal.emit();
            pileSignal.emit();
            return;
        }
}

int StyleManagerKiv::getKartensetIndex() const {
    const auto found = std::find(sets.begin(), sets.end(), currentSet);
    return found == sets.end() ? 0 : static_cast<int>(found - sets.begin());
}

void StyleManagerKiv::setKartenset(const int& index) {
    // An index outside the list is ignored and the current set stays.
    if (index >= 0 && index < static_cast<int>(sets.size()))
        choose(sets[static_cast<size_t>(index)]);
}

void StyleManagerKiv::selectKartensetByName(const std::wstring& name) {
    for (KartensetKiv* set : sets)
        if (set->getName() == name)
            choose(set);
}

// Out of range values move to the nearest limit: 7 becomes 3, -1 becomes 0.
void StyleManagerKiv::setBackType(int value) { backType = std::clamp(value, 0, 3); }

const StyleKiv& StyleManagerKiv::style() {
    if (current)
        return *current;
    // Created once on first need and kept until the registry is destroyed, so a reference to it
    // outlives clear.
    if (!fallback)
        fallback = new StyleKiv(std::wstring(L"DEFAULT"));
    return *fallback;
}
