#pragma once
// Access to the program's data: the GOB archive, the asset index "assets.aif"
// with loose files beside it, and the user's own folder.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_RWops;

namespace TovEngine {

// One entry of the archive directory, checked against the file when read.
struct TovGobEntry {
    std::string name;   // as stored, with '\' between folders
    uint32_t offset = 0;
    uint32_t size = 0;
};

class TovFileSystem {
public:
    // Reads "assets.aif" from the working directory (missing file: empty index).
    TovFileSystem();
    ~TovFileSystem();
    TovFileSystem(const TovFileSystem&) = delete;
    TovFileSystem& operator=(const TovFileSystem&) = delete;

    // --- asset index ---
    // Replaces both index lists with the lines of the given file; false when it cannot be read.
    bool loadAssetIndex(const std::string& path);
    void parseAssetIndex(const std::string& text);
    const std::vector<std::string>& indexDirectories() const { return m_indexDirectories; }
    const std::vector<std::string>& indexFiles() const { return m_indexFiles; }

    // --- archive ---
    // Opens the archive, checks the header and reads the whole directory once.
    // A damaged directory is logged and leaves no archive open (every lookup: not found).
    bool openGobArchive(const std::string& path);
    void closeArchive();
    bool hasArchive() const { return m_archive != nullptr; }
    const std::string& archivePath() const { return m_archivePath; }
    void setArchivePath(const std::string& path) { m_archivePath = path; }
    // Valid entries in directory order.
    const std::vector<TovGobEntry>& archiveEntries() const { return m_entries; }
    // Directory entries of the open archive that were damaged and left out
    // (a truncated archive has some).
    size_t damagedArchiveEntries() const { return m_damagedEntries; }

    // Looks an entry up (case-insensitive, '/' or '\' between folders). nullptr when absent.
    const TovGobEntry* findGobEntry(const std::string& name) const;

    // The entry as a memory stream owning its copy (closing it frees the copy);
    // nullptr for a missing, empty or unreadable entry.
    SDL_RWops* openAsset(const std::string& path);
    // Reads a whole entry, or only its first maxBytes bytes (maxBytes -1: no limit).
    // Leaves out unchanged and returns false when the entry is missing or unreadable.
    bool readAssetText(const std::string& path, std::string& out, int64_t maxBytes = -1);
    bool readAssetBytes(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes = -1);
    bool assetExists(const std::string& path);
    bool assetFolderExists(const std::string& path) const;

    // --- listings (both append to out, never clear it) ---
    // Files of the asset index below folder; patterns like "*.png,*.jpg" ("*.*" or "" = all).
    void listIndexedFiles(std::vector<std::string>& out, const std::string& folder, bool recursive,
                          const std::string& patterns);
    // Entries on disk below folder, as paths relative to it with '/' between folders.
    void scanFolder(std::vector<std::string>& out, const std::string& folder, bool recursive,
                    bool includeFolders, bool includeFiles, const std::string& patterns,
                    int depth = 0, const std::string& prefix = std::string());
    // "*.png,PNG,*.jpg" -> {"png", "jpg"}; "*.*" and "" -> {} (all files).
    static std::vector<std::string> parsePatterns(const std::string& patterns);

    // --- user folder ---
    // $XDG_DATA_HOME (default ~/.local/share) + '/' + folder name + '/'.
    std::string userDataFolder() const;
    const std::string& appFolderName() const { return m_appFolderName; }
    // An empty name is not taken.
    void setAppFolderName(const std::string& name) {
        if (!name.empty()) m_appFolderName = name;
    }

    // Lower-case key with '\' separators, as used for archive lookups.
    static std::string normalizeEntryName(const std::string& name);

private:
    bool readEntry(const TovGobEntry& entry, int64_t maxBytes, std::vector<uint8_t>& out);

    std::vector<std::string> m_indexDirectories;
    std::vector<std::string> m_indexFiles;
    std::vector<std::string> m_patternExtensions;
    std::string m_appFolderName = "TovEngineApp";
    std::string m_archivePath;
    std::FILE* m_archive = nullptr;
    uint64_t m_archiveSize = 0;
    size_t m_damagedEntries = 0;
    std::vector<TovGobEntry> m_entries;
    std::unordered_map<std::string, size_t> m_lookup;
};

// Plain file helpers for disk paths; errors become false or an unchanged output.
bool readFileToString(const std::string& path, std::string& out);
// Writes to a temporary file beside path, flushes, then renames over path,
// so a crash mid-save keeps the old file. False when anything failed.
bool writeStringToFile(const std::string& path, const std::string& text);
bool readFilePrefix(const std::string& path, std::string& out, size_t n);
bool pathExists(const std::string& path);
bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
// False when the path already exists as a folder or file; otherwise creates it (with parents).
bool createDirectory(const std::string& path);

} // namespace TovEngine
