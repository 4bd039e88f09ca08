// A profile text through the profile loader, then written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "profile/ProfilManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    profile::ProfilDaten p;
    if (profile::ProfilManager::readProfileText(text, p) != profile::LadeErgebnis::Geladen)
        return 0;
    const std::string geschrieben = profile::ProfilManager::writeProfileText(p);
    profile::ProfilDaten q;
    profile::ProfilManager::readProfileText(geschrieben, q);
    return 0;
}
