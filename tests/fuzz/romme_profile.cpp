// profile.prf: arbitrary bytes as the file, loaded by the profile store
// (which sets a damaged file aside), read into profiles and saved again.
#include "Logger.h"
#include "ProfilKiv.h"
#include "UserFile.h"
#include "user_file_support.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    fuzzsupport::writeUserFilesWithoutSync();
    if (size > 1 << 16)
        return 0;
    static const std::string path = fuzzsupport::scratchPath("fuzz_romme_profile").string() + ".prf";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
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
    std::remove(path.c_str());
    std::remove((path + ".broken").c_str());
    Velkor::userFileNotices().clear();
    return 0;
}
