// A whole profile file through the profile loader, written again, and its
// saved match resumed and dealt.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <SDL.h>

#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

namespace {

void ohneAusgabe(void*, int, SDL_LogPriority, const char*) {}

struct Einmal {
    Einmal()
    {
        SDL_LogSetOutputFunction(&ohneAusgabe, nullptr);
        profile::ProfilDatei::leise() = true;
        profile::verbindeModellMitProfil();
        // Seats that wait for answers: the resumed deal runs without a search.
        model::Partie::spielerFabrik() = [](int seat, int, model::Partie* p, bool male,
                                            TovEngine::TovSoundManager* sm, const std::string& name) {
            return static_cast<model::Player*>(new model::HumanPlayer(seat, p, male, sm, name));
        };
    }
};

} // namespace

// Each input builds and drops a few thousand YAML nodes. ASan's default
// quarantine hands out fresh pages for all of them and the page faults cost
// more than the reader; a small one reuses warm memory and still catches a
// use after free within one input.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Einmal einmal;
    // Shuffles a saved match lacks are drawn from rand(): from the same
    // state for every input, so an input found here does the same alone.
    std::srand(1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The resumed match plays by the read rules, so the profile becomes the
    // current one; it is let go again at the end, so no input leaves memory
    // behind (libFuzzer runs an input that does a second time, to look for a leak).
    profile::ProfilDaten& p = *profile::ProfilManager::instance()->current;
    p = profile::ProfilDaten();
    const profile::LadeErgebnis e = profile::ProfilManager::readProfileText(text, p);
    if (e == profile::LadeErgebnis::Geladen || e == profile::LadeErgebnis::Unvollstaendig) {
        // What was read is written again (the round trip is the profile tests';
        // the writer must cope with any values the reader let through).
        profile::ProfilManager::writeProfileText(p);
        if (p.spielstand) {
            model::Partie partie(nullptr, p.spielstand.get());
            for (int i = 0; i < 40; ++i)
                partie.update(0.5);
        }
    }
    p = profile::ProfilDaten();
    return 0;
}
