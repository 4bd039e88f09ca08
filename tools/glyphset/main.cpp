// velkor-glyphset <font list in> <font list out> <stage folder> <font file> <set name> <height> <KEY=VALUE;...>
// Renders the default characters of the font file at the height with the
// style (FONTSTYLE attributes) through the engine's glyph-set generator,
// writes the pages as PNG below <stage>/data/fonts and the font list with a
// BITMAPFONT_DATA entry for them added before its closing tag.
#include "BitmapFontData.h"
#include "FontFace.h"
#include "Logger.h"
#include "Texture.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

using namespace Velkor;

namespace {

// A file that can't be opened gives an empty string; main notices this for the font by the empty
// test and for the list by the missing closing tag.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Encodes codes up to 0xFFFF in one to three bytes. For example 0xE4 gives 0xC0 | 3 = 0xC3 and
// 0x80 | 0x24 = 0xA4.
std::string utf8(uint32_t code) {
    std::string out;
    if (code < 0x80) out += static_cast<char>(code);
    else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// %g drops trailing zeros, so 2.0 is written as "2" and 1.5 as "1.5".
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Seven arguments plus the program name. Wrong usage exits with 2, later failures with 1.
    if (argc != 8) {
        std::fprintf(stderr, "usage: velkor-glyphset <list in> <list out> <stage> <font file> <name> <height> <style>\n");
        return 2;
    }
    Logger::instance().setQuiet(true);
    const std::string listIn = argv[1], listOut = argv[2], stage = argv[3], fontFile = argv[4], name = argv[5];
    const int height = std::atoi(argv[6]);
    const std::string bytes = readAll(fontFile);
    std::wstring family;
    // Registering the face from memory also fills in its family name, which is what FontFace::open
    // asks for below, so the font need not be installed.
    if (bytes.empty() || platform::registerFaceFromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), &family) == 0) {
        std::fprintf(stderr, "velkor-glyphset: %s is no font\n", fontFile.c_str());
        return 1;
    }
    std::unique_ptr<platform::FontFace> face = platform::FontFace::open(family, height, 400, false);
    if (!face) return 1;
    XMLNode params;
    // The style as KEY=VALUE pairs separated by ';'.
    std::string styleAttributes;
    std::stringstream pairs(argv[7]);
    for (std::string pair; std::getline(pairs, pair, ';');) {
        // Splits at the first '=', so a value may itself contain one: "A=1;B=2" becomes A="1"
        // B="2". Pieces without '=', such as the empty one between two semicolons, are skipped.
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        styleAttributes += pair.substr(0, eq) + "=\"" + pair.substr(eq + 1) + "\" ";
    }
    // The attributes are wrapped in the element that buildGlyphTable is given as its parameters,
    // so the style takes the same route as one read from a list.
    const std::string styleText = "<CREATE_PARAMS SPACE=\"1\"><FONTSTYLE " + styleAttributes + "/></CREATE_PARAMS>";
    if (!loadXMLNode(params, std::wstring(styleText.begin(), styleText.end()), 1)) {
        std::fprintf(stderr, "velkor-glyphset: style does not read\n");
        return 1;
    }
    GlyphBuildTable table;
    platform::FontFace& f = *face;
    // The lambdas hold the face by reference, so face has to stay alive as long as metrics is
    // used.
    GlyphMetrics metrics{[&f](uint32_t code) { return f.hasChar(code); },
                         [&f](uint32_t code, float& a, float& b, float& c) {
                             const platform::GlyphWidths w = f.widths(code);
                             a = w.a;
                             b = w.b;
                             c = w.c;
                         }};
    // The typed characters of the German and English layouts are all in the default set's Latin-1 part.
    std::vector<uint16_t> characters = defaultGlyphCharacters();
    // Appends codes 160 to 255. Their order here does not affect the written list, because the
    // letters are later written by ascending code.
    for (uint16_t c = 160; c < 256; ++c) characters.push_back(c);
    buildGlyphTable(table, &params, height, characters, metrics);
    // Reads the table, so it has to come after buildGlyphTable has filled it.
    BitmapFontData data(table, f, height);
    if (!data.loaded) return 1;

    const std::string folder = stage + "/data/fonts";
    // The TEXTUR attribute names the first page, so it has to match the pageName formed below for
    // p = 0.
    std::string entry = "  <BITMAPFONT_DATA NAME=\"" + name + "\" ZERO_SIZE=\"" + std::to_string(height) + "\" OFFSETS=\"" +
                        number(data.offsets[0]) + " " + number(data.offsets[1]) + " " + number(data.offsets[2]) + " " +
                        number(data.offsets[3]) + "\" TEXTUR=\"" + name + "0\">\n    <TEXTUREN>\n";
    const auto& pages = data.textures.textures2D();
    for (size_t p = 0; p < pages.size(); ++p) {
        Texture2D* page = pages[p];
        const std::string pageName = name + std::to_string(p);
        int pitch = 0;
        uint8_t* bits = nullptr;
        const RECT whole{0, 0, static_cast<int32_t>(page->width), static_cast<int32_t>(page->height)};
        if (!page->lockRect(0, pitch, bits, whole, 0x10)) return 1;
        // The surface uses the locked texture memory directly instead of copying it. Saving and
        // freeing therefore happen before unlockRect, and the texture's own pitch is passed
        // because its rows may be longer than the visible pixels.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bits, static_cast<int>(page->width),
                                                                  static_cast<int>(page->height), 32, pitch,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        const std::string file = folder + "/" + pageName + ".png";
        const bool saved = surface && IMG_SavePNG(surface, file.c_str()) == 0;
        // SDL_FreeSurface accepts null, so a failed surface creation needs no separate path and
        // the page is still unlocked.
        SDL_FreeSurface(surface);
        page->unlockRect(0);
        if (!saved) {
            std::fprintf(stderr, "velkor-glyphset: cannot write %s\n", file.c_str());
            return 1;
        }
        // The letter loop reads this name back through glyph->texture to write which page a
        // character is on, so it has to be set before that loop.
        page->setName(std::wstring(pageName.begin(), pageName.end()));
        // The entry stores the path with backslashes and relative to the stage folder, while the
        // PNG itself is written with '/' below stage.
        entry += "      <TEXTUR2D NAME=\"" + pageName + "\" CAN_SUPEND=\"0\"><FILE FILENAME=\"data\\fonts\\" + pageName +
                 ".png\"/><FILE_INFO Format=\"A8R8G8B8\"/></TEXTUR2D>\n";
    }
    entry += "    </TEXTUREN>\n";
    for (int code = 0; code < GLYPH_CODES; ++code) {
        // Codes the table doesn't count are left out, and so are those without a glyph or a page
        // texture, since a LETTER entry needs a page to point to.
        if (!table.counts(code)) continue;
        const BitmapGlyph* glyph = data.glyphFor(static_cast<wchar_t>(code));
        if (!glyph || !glyph->texture) continue;
        const std::string page(glyph->texture->getName().begin(), glyph->texture->getName().end());
        // Shared by both LETTER forms below: the page name, the cell's edges on that page and the
        // three widths.
        const std::string where = " TEXTUR=\"" + page + "\" L=\"" + std::to_string(glyph->cell.left) + "\" T=\"" +
                                  std::to_string(glyph->cell.top) + "\" R=\"" + std::to_string(glyph->cell.right) +
                                  "\" B=\"" + std::to_string(glyph->cell.bottom) + "\" ABC=\"" + number(glyph->a) + " " +
                                  number(glyph->b) + " " + number(glyph->c) + "\"";
        // Characters the markup reserves go in a text item.
        if (code == '"' || code == '<' || code == '>')
            entry += "    <LETTER" + where + "><TYPE>\"|" + utf8(static_cast<uint32_t>(code)) + "|\"</TYPE></LETTER>\n";
        else
            entry += "    <LETTER TYPE=\"" + utf8(static_cast<uint32_t>(code)) + "\"" + where + "/>\n";
    }
    entry += "  </BITMAPFONT_DATA>\n";

    std::string list = readAll(listIn);
    // The last "</" in the text begins the closing tag of the outermost element, so the new entry
    // becomes its last child. A list without one ends the run here with nothing written to
    // listOut, though the PNG pages are already on disk.
    const size_t close = list.rfind("</");
    if (close == std::string::npos) return 1;
    list.insert(close, entry);
    std::ofstream out(listOut, std::ios::binary);
    out << list;
    return out ? 0 : 1;
}
