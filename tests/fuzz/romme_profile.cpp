// profile.prf: arbitrary bytes as the file, loaded by the profile store
// (which sets a damaged file aside), read into profiles and saved again.
#include "ProfilKiv.h"
#include "UserFile.h"
#include "user_file_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("fuzz_romme_profile").string() + ".prf";
    if (!fuzzsupport::writeInputAsFile(path, data, size))
        return 0;
    ProfilManagerKiv& store = ProfilManagerKiv::instance();
    store.setFilePath(std::wstring(path.begin(), path.end()));
    store.load();
    for (int i = 0; i < store.getProfilCount(); ++i) {
        ProfilKiv* profile = store.getProfil(i);
        profile->addDauer(1.5);
        profile->addStrafpunkte(20);
        (void)generateCardIdentities(profile->soloParams).size();
    }
    store.save();
    store.load();
    fuzzsupport::removeInputFile(path);
    Velkor::userFileNotices().clear();
    return 0;
}
