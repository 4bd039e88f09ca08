// A whole profile file through the profile loader, written again, and its
// saved match resumed and dealt.
#include <cstddef>
#include <cstdint>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Einmal einmal;
    const std::string text(reinterpret_cast<const char*>(data), size);
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    profile::ProfilDaten& p = *pm->current;
    p = profile::ProfilDaten();
    const profile::LadeErgebnis e = profile::ProfilManager::readProfileText(text, p);
    if (e != profile::LadeErgebnis::Geladen && e != profile::LadeErgebnis::Unvollstaendig)
        return 0;
    // What was read is written again (the round trip is the profile tests'; the
    // writer must cope with any values the reader let through).
    profile::ProfilManager::writeProfileText(p);
    if (p.spielstand) {
        model::Partie partie(nullptr, p.spielstand.get());
        for (int i = 0; i < 40; ++i)
            partie.update(0.5);
    }
    return 0;
}
