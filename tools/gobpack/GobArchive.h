#pragma once
// Writing and reading GOB archives: "GOB\0", a 32-bit entry count, then per
// entry a 32-bit offset, a 32-bit size and a 260-byte NUL-terminated name with
// '\' between folders; the data follows the directory. All little-endian.

#include <cstdint>
#include <string>
#include <vector>

namespace gob {

constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 268;
constexpr size_t kNameSize = 260;

struct DirEntry {
    std::string name;  // as stored ('\' separators)
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Every regular file below folder, as '/'-separated relative paths, sorted byte-wise.
bool listFolder(const std::string& folder, std::vector<std::string>& out, std::string& error);

// Archive name of a relative path: '/' becomes '\'.
std::string archiveName(const std::string& relPath);

// Case-insensitive (ASCII) key under which the engine finds an entry.
std::string lookupKey(const std::string& name);

// How entry names are stored: as the UTF-8 of the file system, or converted to
// Windows-1252 (the Rommé engine's archives); a name the code page lacks fails.
enum class NameEncoding { Utf8, Windows1252 };

// Packs the given files of folder (relative paths) into path, in the given order.
// Writes to a temporary file and renames it, so a failed run leaves no half archive.
bool writeArchive(const std::string& folder, const std::vector<std::string>& relPaths,
                  const std::string& path, std::string& error, NameEncoding encoding = NameEncoding::Utf8);

// Asset index text: one "]folder" line per folder holding files (parents included)
// and one line per file, '/' between folders, sorted.
std::string makeAssetIndex(const std::vector<std::string>& relPaths);

// Parses and checks the directory of an archive image held in memory.
bool readDirectory(const std::vector<uint8_t>& image, std::vector<DirEntry>& out, std::string& error);

bool readFile(const std::string& path, std::vector<uint8_t>& out);

} // namespace gob
