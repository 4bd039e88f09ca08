/*
 * Connects the program to the engine's start and exit and draws the tinted boxes. readParams and
 * writeParams carry the language and relay settings between the configuration and this object, and
 * refusedConfigValues runs the same pair on a scratch object to see what would not survive.
 * afterInit loads the box texture and the card styles, but leaves the card sets to
 * ensureKartensets. drawBox picks its source tiles through selectTile, which rewrites the shared
 * tileRects on each call.
 */
#include "MyGlobals.h"

#include "EngineConfig.h"
#include "EngineManagers.h"
#include "EngineWindow.h"
#include "KartensetKiv.h"
#include "Logger.h"
#include "ProfilKiv.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "StyleKiv.h"
#include "Texture.h"
#include "TextureManager.h"
#include "UserFile.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>

using namespace Velkor;

namespace {
// A file read whole comes back wrapped in an unnamed root.
const XMLNode& topOf(const XMLNode& file) {
    // A named node, or an unnamed one without children, is returned as it is. The result refers
    // into file, which must outlive it.
    return file.name.empty() && !file.children.empty() ? *file.children.front() : file;
}
} // namespace

MyGlobals* myGlobals() { return dynamic_cast<MyGlobals*>(VelkorEngine::instance().getUserGlobals()); }

MyGlobals::MyGlobals() {
    for (int cell = 0; cell < 9; ++cell) {
        const int column = cell % 3, row = cell / 3;
        // Nine cells of 30 by 30 pixels, numbered row by row: cell 5 is column 2, row 1, so it
        // spans 60 to 90 across and 30 to 60 down.
        cellRects[cell] = RECT{column * 30, row * 30, column * 30 + 30, row * 30 + 30};
        tileRects[cell] = cellRects[cell];
    }
}

bool MyGlobals::readParams(XMLNode& apiParams) {
    // Without the attribute, lang keeps its value, which starts as GER.
    if (const XMLAttribute* value = apiParams.findAttribute(L"LANG")) lang = value->value;
    relay.read(apiParams);
    return true;
}

bool MyGlobals::writeParams(XMLNode& apiParams) {
    apiParams.addAttribute(new XMLAttribute(L"LANG", lang));
    relay.write(apiParams);
    return true;
}

std::vector<std::wstring> refusedConfigValues(const XMLNode& root) {
    // Read into records of their own, as the engine reads the file, and
    // written back as the exit writes it.
    EngineWindow window;
    EngineInitParams params(&window);
    MyGlobals globals;
    if (const XMLNode* engineParams = root.findChild(L"ENGINE_PARAMS", 0)) params.readFromXml(*engineParams);
    if (XMLNode* apiParams = root.findChild(L"API_PARAMS", 0)) globals.readParams(*apiParams);
    XMLNode written(L"MyEngineParams");
    auto* apiParams = new XMLNode(L"API_PARAMS");
    written.addChild(apiParams);
    globals.writeParams(*apiParams);
    auto* engineParams = new XMLNode(L"ENGINE_PARAMS");
    params.writeToXml(*engineParams);
    written.addChild(engineParams);
    // Whatever the reading did not take in is absent or different in written, and the comparison
    // with root brings it out.
    return markupNotWrittenBack(root, written);
}

bool MyGlobals::afterInit(EngineInitParams&) {
    TextureManager& textures = D3DInterface::instance().getTextureManager();
    if (!textures.loadTextureListFile(L"Data\\textures\\rects.tex")) logError(L"Boxes: Data\\textures\\rects.tex missing");
    // The lookup needs the texture list loaded just before. If it yields null, drawBox draws
    // nothing.
    rectsTexture = textures.findTexture2D(L"RECTS");
    StyleManagerKiv& styles = StyleManagerKiv::instance();
    XMLNode file;
    if (loadXMLNode(file, L"data\\Styles.sty", 0)) {
        const XMLNode& root = topOf(file);
        // The card set the file names is chosen once the sets are built.
        if (const XMLAttribute* actual = root.findAttribute(L"ACTUAL_CARDSET")) styleFileKartenset = actual->getValue();
        styles.loadStyles(root);
    } else {
        logError(L"Card styles data\\Styles.sty missing");
    }
    kartensetsBuilt = false;
    return true;
}

void MyGlobals::ensureKartensets() {
    if (kartensetsBuilt) return;
    // Set before loading, so a missing file is logged once and not tried again at every call.
    kartensetsBuilt = true;
    StyleManagerKiv& styles = StyleManagerKiv::instance();
    for (int number = 1; number <= 7; ++number) {
        const std::wstring path = L"data\\Kartenset" + std::to_wstring(number) + L".set";
        XMLNode file;
        if (!loadXMLNode(file, path, 0)) {
            logError(L"Card set " + path + L" missing");
            continue;
        }
        auto* set = new KartensetKiv(topOf(file));
        styles.addKartenset(set);
        set->decRefCount();
    }
    // The order decides the winner: the style file's set is chosen first, then an active profile's
    // set replaces it.
    if (!styleFileKartenset.empty()) styles.selectKartensetByName(styleFileKartenset);
    if (const ProfilKiv* active = ProfilManagerKiv::instance().getActiveProfil())
        styles.setKartenset(active->getKartenset());
}

void MyGlobals::selectTile(int row, int column) {
    for (int cell = 0; cell < 9; ++cell) {
        const RECT& base = cellRects[cell];
        // Offsets are added to the fixed cellRects, not to the previous tileRects, so calls do not
        // add up. Row 1, column 4 moves cell 0 to 400 to 430 across and 100 to 130 down.
        tileRects[cell] = RECT{base.left + 100 * column, base.top + 100 * row, base.right + 100 * column,
                               base.bottom + 100 * row};
    }
}

// Each layer is a three by three grid: the corners keep their size while edges and middle stretch.
// Mind the parameter order, where colour3 and column3 come before colour2 and column2.
void MyGlobals::drawBox(BaseSprite& sprite, FloatRect area, int corner, uint32_t colour1, uint32_t colour3,
                        uint32_t colour2, int row, int column1, int column3, int column2) {
    if (!rectsTexture) return;
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    const int halfWidth = static_cast<int>((area.right - area.left) / 2);
    const int halfHeight = static_cast<int>((area.bottom - area.top) / 2);
    // Corners may not overlap: an area of 50 by 20 with corner 30 has halves 25 and 10, so the
    // corner becomes 10.
    if (corner >= halfWidth || corner >= halfHeight) corner = std::min(halfWidth, halfHeight);
    corner = std::max(corner, 0);
    const float inner = static_cast<float>(corner);
    const float xs[4] = {area.left, area.left + inner, area.right - inner, area.right};
    const float ys[4] = {area.top, area.top + inner, area.bottom - inner, area.bottom};
    auto layer = [&](int column, uint32_t colour) {
        if ((colour >> 24) == 0) return; // no trace
        selectTile(row, column);
        for (int cell = 0; cell < 9; ++cell) {
            const int x = cell % 3, y = cell / 3;
            const FloatRect part(xs[x], ys[y], xs[x + 1], ys[y + 1]);
            // In that 50 by 20 case the middle row has no height left, so its three parts are
            // skipped.
            if (part.right <= part.left || part.bottom <= part.top) continue;
            const D3DCOLOR tint = colour;
            const unsigned stretch = SDP_SCALE;
            sprite.DrawTextureInRect(rectsTexture, &tileRects[cell], &part, &stretch, &stretch, &tint);
        }
    };
    layer(column1, colour1);
    // Each layer has its own group of three tile columns, starting at 0, 3 and 6. Layer 2 is drawn
    // before layer 3, which therefore lies on top.
    layer(column2 + 3, colour2);
    layer(column3 + 6, colour3);
}
