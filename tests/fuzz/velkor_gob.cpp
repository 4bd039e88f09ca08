// The Rommé engine's archive reader over an arbitrary archive file.
#include "Files.h"
#include "Logger.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Writes the input to a temporary file named after the process id, so that processes fuzzing side
// by side do not overwrite each other's archive. The file is opened as a GOBFile, its entries are
// looked up by their own names, and the file is removed at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_velkor_gob_" + std::to_string(getpid()) + ".gob";
    Velkor::Logger::instance().setQuiet(true);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    Velkor::GOBFile* archive = new Velkor::GOBFile(L"FUZZ", std::wstring(path.begin(), path.end()), 0);
    size_t n = 0;
    for (const Velkor::GOBEntry& entry : archive->getEntries()) {
        // The 33rd entry raises n to 33 and ends the loop, so a long entry table costs at most 32
        // lookups.
        if (++n > 32) break;
        Velkor::FileHandle handle;
        uint64_t start = 0, end = 0;
        archive->findEntry(std::wstring(entry.name.begin(), entry.name.end()), handle, start, end);
    }
    std::vector<std::wstring> names;
    archive->listMatching(L"*.png", names);
    archive->contains(L"data\\texte.lng");
    archive->decRefCount();
    std::remove(path.c_str());
    return 0;
}
