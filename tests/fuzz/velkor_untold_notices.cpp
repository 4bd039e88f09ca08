// The notices an early-ended run keeps for the next start: arbitrary bytes as
// that file, loaded, saved again and loaded once more.
#include "Logger.h"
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
    static const std::string path = fuzzsupport::scratchPath("fuzz_untold_notices").string() + ".ntc";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    Velkor::userFileNotices().clear();
    Velkor::loadUntoldNotices(path);
    Velkor::saveUntoldNotices(path);
    Velkor::userFileNotices().clear();
    Velkor::loadUntoldNotices(path);
    Velkor::userFileNotices().clear();
    Velkor::saveUntoldNotices(path); // none left: the file goes
    std::remove(path.c_str());
    std::remove((path + ".broken").c_str());
    return 0;
}
