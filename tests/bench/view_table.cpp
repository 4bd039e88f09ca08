// Frame time of a full Doppelkopf table with all 48 cards in flight, drawn with the
// program's card art through SDL's software renderer (update plus draw per frame).
// Usage: bench_view_table [path/to/doppelkopf.gob] [frames]

#include "../dkview/TischSzene.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

std::string defaultArchive() {
    std::string dir;
    // SDL hands over an allocated string that must be released with SDL_free. It ends in a path
    // separator, so ".." can be appended directly. If SDL gives null, dir stays empty and the
    // search starts at ".." of the working folder.
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    return szene::findArchive(dir + "..");
}

// Sends every card to the next stack group so that all 48 are in flight again.
void sendAllCards(szene::TischSzene& s, int round) {
    model::Partie& p = *s.partie;
    std::vector<model::Karte*> karten = p.getAlleKarten();
    for (std::size_t i = 0; i < karten.size(); ++i) {
        const int seat = int(i % 4);
        // The targets rotate through stacks 0 to 3, 8 to 11 and then 22, so two successive rounds
        // never send a card to the same stack. Card 5 has seat 1 and goes to 1, 9, 22 and then 1
        // again.
        const int ziel = round % 3 == 0 ? seat : round % 3 == 1 ? 8 + seat : 22;
        p.moveKarte(karten[i], p.getStapel(ziel));
    }
}

struct Figures {
    double mean, median, p95, max, inFlight;
};

Figures run(int w, int h, const std::string& archive, int frames) {
    szene::TischSzene s(w, h, archive);
    // The all-zero result tells main that the archive did not load; it tests the mean for 0.
    if (!s.loaded)
        return {};
    std::vector<double> ms;
    double flying = 0;
    int round = 0;
    sendAllCards(s, round++);
    for (int f = 0; f < frames; ++f) {
        int moving = 0;
        s.tisch->forEachKarteView([&](view::KarteView& v) { moving += v.isMoving() ? 1 : 0; });
        // A single landed card is enough to send all 48 off again. This happens before the clock
        // starts, so the moves are not part of the frame time.
        if (moving < 48) { // keep the table full of flights
            sendAllCards(s, round++);
            moving = 48;
        }
        const auto t0 = std::chrono::steady_clock::now();
        // A fixed step instead of the measured time: flights advance equally per frame on a slow
        // and a fast machine, so the runs draw comparable scenes.
        s.tisch->update(1.0 / 60.0);
        s.render();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        flying += moving;
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    // Indexes into the sorted times: with 600 frames the median is entry 300 and p95 entry 570. At
    // least one frame is needed.
    return {sum / ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), flying / frames};
}

} // namespace

int main(int argc, char** argv) {
    const std::string archive = argc > 1 ? argv[1] : defaultArchive();
    // Text that is not a number becomes 0 through atoi and is raised to 10, which also keeps the
    // list of times from being empty.
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
    if (archive.empty()) {
        std::printf("bench_view_table: no doppelkopf.gob (build the data or pass its path)\n");
        return 1;
    }
    std::printf("full table, 48 cards in flight, software renderer, %d frames each\n", frames);
    std::printf("%-22s %9s %9s %9s %9s %10s\n", "size", "mean ms", "median", "p95", "max", "in flight");
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{768, 1024}, std::pair{1920, 1080}}) {
        const Figures f = run(w, h, archive, frames);
        if (f.mean == 0) {
            std::printf("%dx%d: archive could not be loaded\n", w, h);
            return 1;
        }
        std::printf("%4dx%-17d %9.3f %9.3f %9.3f %9.3f %10.1f\n", w, h, f.mean, f.median, f.p95, f.max, f.inFlight);
    }
    return 0;
}
