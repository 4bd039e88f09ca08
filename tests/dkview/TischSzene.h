/*
 * Puts a whole match on screen without a window: model, card art and table view are wired to a
 * renderer that writes into a plain pixel surface. The constructor prepares SDL first and the game
 * objects only once the archive opens, and loaded records whether it got that far. Check loaded
 * before using stapel, deal, settle or render, as they follow partie and tisch without a null
 * test. From there deal rearranges the model, settle runs the view's clock until the cards rest,
 * and render draws whatever state the table is in.
 */
#pragma once
// A Doppelkopf table drawn with the real card art of the program's archive through
// SDL's software renderer onto a surface; used by the screenshot test and the benchmark.

#include "core/TovFileSystem.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "model/Partie.h"
#include "model/ProfilZugriff.h"
#include "profile/KartenTexturSet.h"
#include "view/PartieView.h"

#include <SDL.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace szene {

// The archive: $CG_DK_ARCHIVE, else the build's own bin/doppelkopf/doppelkopf.gob.
inline std::string findArchive(const std::string& buildDir) {
    // The variable wins and is returned untested, so a wrong path shows only later, when the
    // constructor leaves loaded false.
    if (const char* env = std::getenv("CG_DK_ARCHIVE"))
        return env;
    const std::string p = buildDir + "/bin/doppelkopf/doppelkopf.gob";
    struct stat st;
    // An empty result makes the constructor stop before it tries to open anything.
    return stat(p.c_str(), &st) == 0 ? p : std::string();
}

class TischSzene {
public:
    // The index path is built from the archive's folder: "a/b.gob" gives "a/assets.aif". Without a
    // slash npos + 1 wraps to 0, the prefix is empty and the index is sought in the working
    // directory.
    TischSzene(int w, int h, const std::string& archive) : width(w), height(h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        sprites = std::make_unique<TovEngine::TovSDLSpriteRenderer>(renderer);
        ctx.renderer = renderer;
        ctx.spriteRenderer = sprites.get();
        ctx.setSizes(w, h, w, h);
        // A square canvas counts as portrait, because the comparison is strict.
        ctx.landscape = w > h;
        if (archive.empty() || !fs.openGobArchive(archive))
            return;
        // the folder listing of the archive lies beside it
        fs.loadAssetIndex(archive.substr(0, archive.find_last_of('/') + 1) + "assets.aif");
        textures = std::make_unique<TovEngine::TovTextureManager>(&fs, renderer, "textures/ingame.yaml");
        texturSet = std::make_unique<profile::KartenTexturSet>(*textures);
        texturSet->load();
        texturSet->selectKartenSet(5);
        texturSet->selectDeckblatt(8);
        background = textures->findRegion(ctx.landscape ? "INGAME_BG0_HORI" : "INGAME_BG0");
        if (background && background->getTexture())
            background->getTexture()->create();
        model::resetProfilZugriff();
        partie = std::make_unique<model::Partie>(nullptr);
        tisch = std::make_unique<view::PartieView>(nullptr, partie.get(), texturSet.get(), nullptr);
        tisch->layoutAllStapel();
        loaded = true;
    }
    // The reset order follows the raw pointers: the view uses the match and the card set, and the
    // card set uses the textures. All must go inside this body, since members left to the
    // automatic clean-up would outlive the renderer destroyed below. The surface goes last because
    // the renderer draws into it.
    ~TischSzene() {
        tisch.reset();
        partie.reset();
        texturSet.reset();
        textures.reset();
        sprites.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }

    model::KartenStapel* stapel(int k) { return partie->getStapel(k); }

    // Twelve cards to each seat (in threes over the dealt piles), the user's hand sorted
    // and face up, two tricks won, and three cards of the third trick on the table.
    void deal() {
        std::srand(7);
        stapel(22)->shuffle();
        // Shuffling reorders the pile without moving a card between stacks, so its view has to
        // copy the new order.
        tisch->getStapelView(22)->syncKarten();
        // Four rounds of three give each seat 12 cards, 48 in all. The index stays 0 because each
        // move takes the front card away.
        for (int runde = 0; runde < 4; ++runde)
            for (int seat = 0; seat < 4; ++seat)
                for (int c = 0; c < 3; ++c)
                    partie->moveKarte(stapel(22)->getKarte(0), stapel(4 + seat));
        for (int seat = 0; seat < 4; ++seat)
            partie->moveAllKarten(stapel(4 + seat), stapel(seat));
        stapel(0)->sortKarten();
        for (model::Karte* k : stapel(0)->getKarten())
            k->setAufgedeckt(true);
        // Tricks 0 and 1 take four cards each and end on stacks 9 and 10. The third stops after
        // seat 2, so seats 0 to 2 keep 9 cards and seat 3 keeps 10.
        for (int stich = 0; stich < 3; ++stich) {
            for (int seat = 0; seat < (stich < 2 ? 4 : 3); ++seat)
                partie->moveKarte(stapel(seat)->getKarte(stapel(seat)->size() - 1), stapel(20));
            if (stich < 2) {
                stapel(20)->turnAllFaceDown();
                partie->moveAllKarten(stapel(20), stapel(8 + 1 + stich));
            }
        }
        // The sort and the three cards played have changed the hand, so copy its order first and
        // lay it out second.
        tisch->getStapelView(0)->syncKarten();
        tisch->getStapelView(0)->layoutKarten(nullptr, true);
    }
    void settle() {
        // The cap of 5000 frames, about 83 seconds of table time, ends the loop even if a card
        // never comes to rest.
        for (int f = 0; f < 5000 && tisch->anyMoving(); ++f)
            tisch->update(1.0 / 60.0);
    }
    // One frame: background, then the table's two layers.
    void render() {
        SDL_SetRenderDrawColor(renderer, 0, 0x40, 0x10, 255);
        SDL_RenderClear(renderer);
        if (background && background->getTexture()) {
            const TovEngine::TovRect dst(0, 0, width, height);
            sprites->drawTexture(background->getTexture(), &dst, &background->getRect());
        }
        tisch->drawStapel(ctx, 0);
        tisch->drawStapel(ctx, 1);
    }

    int width, height;
    bool loaded = false;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TovEngine::TovSpriteRenderer> sprites;
    TovEngine::TovRenderContext ctx;
    TovEngine::TovFileSystem fs;
    std::unique_ptr<TovEngine::TovTextureManager> textures;
    std::unique_ptr<profile::KartenTexturSet> texturSet;
    // Borrowed from textures, and null when the region is not found; render then leaves the plain
    // green.
    TovEngine::TovTextureRegion* background = nullptr;
    std::unique_ptr<model::Partie> partie;
    std::unique_ptr<view::PartieView> tisch;
};

} // namespace szene
