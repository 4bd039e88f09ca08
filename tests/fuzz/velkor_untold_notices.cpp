// The notices an early-ended run keeps for the next start: arbitrary bytes as
// that file, loaded, saved again and loaded once more.
#include "UserFile.h"
#include "user_file_support.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzsupport::scratchPath("fuzz_untold_notices").string() + ".ntc";
    if (!fuzzsupport::writeInputAsFile(path, data, size))
        return 0;
    Velkor::userFileNotices().clear();
    Velkor::loadUntoldNotices(path);
    Velkor::saveUntoldNotices(path);
    Velkor::userFileNotices().clear();
    Velkor::loadUntoldNotices(path);
    Velkor::userFileNotices().clear();
    Velkor::saveUntoldNotices(path); // none left: the file goes
    fuzzsupport::removeInputFile(path);
    return 0;
}
