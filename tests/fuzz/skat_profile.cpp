// A Skat profile text, with its house rules and saved match, through the
// profile reader; what was read is written, read again and must compare equal.
#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"

namespace {
void quiet(void*, int, SDL_LogPriority, const char*) {}
} // namespace

// Each input builds and drops a few thousand YAML nodes. ASan's default
// quarantine hands out fresh pages for all of them and the page faults cost
// more than the reader; a small one reuses warm memory and still catches a
// use after free within one input.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool init = [] {
        SDL_LogSetOutputFunction(quiet, nullptr);
        profile::ProfilDatei::leise() = true;
        return true;
    }();
    (void)init;
    // Shuffles the saved match lacks are drawn from rand(): from the same
    // state for every input, so an input found here does the same alone.
    std::srand(1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    profile::SkatProfilDaten p;
    const profile::LadeErgebnis e = profile::SkatProfilManager::readProfileText(text, p);
    if (e != profile::LadeErgebnis::Geladen && e != profile::LadeErgebnis::Unvollstaendig)
        return 0;
    const std::string geschrieben = profile::SkatProfilManager::writeProfileText(p);
    profile::SkatProfilDaten q;
    if (profile::SkatProfilManager::readProfileText(geschrieben, q) != profile::LadeErgebnis::Geladen ||
        !q.equals(p) || bool(q.spielstand) != bool(p.spielstand))
        std::abort();
    // a saved match that was taken must resume without harm
    if (p.spielstand) {
        model::SkatPartie partie(p.spielstand.get());
        for (int i = 0; i < 3; ++i)
            (void)partie.getPlayer(i)->getName();
        partie.update(0.0);
    }
    return 0;
}
