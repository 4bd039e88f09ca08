// The client id file: arbitrary content; afterwards the file holds a valid id.
#include "ClientIdentity.h"
#include "Logger.h"
#include "UserFile.h"
#include "user_file_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    fuzzsupport::writeUserFilesWithoutSync();
    if (size > 4096) return 0;
    static const std::filesystem::path folder = fuzzsupport::scratchPath("fuzz_romme_client_id");
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)cleanup;
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / Velkor::kClientIdFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string id = Velkor::loadOrCreateClientId(folder);
    if (!Velkor::isClientId(id)) __builtin_trap();
    // A damaged file was set aside; the next input starts without the copy.
    std::error_code ignored;
    std::filesystem::remove(folder / (std::string(Velkor::kClientIdFileName) + ".broken"), ignored);
    Velkor::userFileNotices().clear();
    return 0;
}
