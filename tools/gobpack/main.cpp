// gobpack: packs every file below a folder into a GOB archive, optionally
// writing the asset index that lists the packed files and their folders.
//   gobpack [--index assets.aif] [--names cp1252] <folder> <archive.gob>

#include "GobArchive.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string indexPath;
    gob::NameEncoding encoding = gob::NameEncoding::Utf8;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        // An option counts only when its value follows, and --names only with cp1252. Anything
        // else lands among the positional arguments, so adding "--names utf8" to a folder and an
        // archive makes four of them and ends in the usage message.
        if (std::strcmp(argv[i], "--index") == 0 && i + 1 < argc) {
            indexPath = argv[++i];
        } else if (std::strcmp(argv[i], "--names") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "cp1252") == 0) {
            encoding = gob::NameEncoding::Windows1252;
            ++i;
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: gobpack [--index assets.aif] [--names cp1252] <folder> <archive.gob>\n");
        return 2;
    }
    std::string error;
    std::vector<std::string> files;
    // Packing is skipped when listing fails, and both leave their reason in the same error string.
    if (!gob::listFolder(positional[0], files, error) ||
        !gob::writeArchive(positional[0], files, positional[1], error, encoding)) {
        std::fprintf(stderr, "gobpack: %s\n", error.c_str());
        return 1;
    }
    // Reached only once the archive is in place, so a failed pack leaves an existing index
    // untouched.
    if (!indexPath.empty()) {
        const std::string tmp = indexPath + ".tmp";
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << gob::makeAssetIndex(files);
        // Closing before the test makes errors from the final flush count, so an incomplete index
        // is not renamed into place.
        out.close();
        if (!out || std::rename(tmp.c_str(), indexPath.c_str()) != 0) {
            std::fprintf(stderr, "gobpack: cannot write %s\n", indexPath.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    std::printf("gobpack: %zu entries -> %s\n", files.size(), positional[1].c_str());
    return 0;
}
