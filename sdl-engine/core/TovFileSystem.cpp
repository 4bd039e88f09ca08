/*
 * Serves program data from a single archive file, a line-based index and the disk. Opening an
 * archive validates its directory once and builds a map from folded names to positions in the
 * entry list; later lookups use only that map, and reads seek in the one file handle that stays
 * open. Listings come from either the parsed index or a live directory scan, and both put their
 * extension filter into the same member. The free functions at the end work on plain disk paths
 * without touching this state. Entry pointers come from the open archive, so they must not be kept
 * across a close or reopen.
 */
#include "core/TovFileSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace TovEngine {

namespace {

// Eight header bytes: a four-byte magic, then the entry count. Each directory entry takes 4 bytes
// of offset, 4 of size and 260 of name, which makes 268.
constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 268;
constexpr size_t kNameSize = 260;

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters. The bytes 10 01 00 00 (hex) give 16 + 1 * 256 = 272.
uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool seekTo(std::FILE* f, uint64_t pos) {
    return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0;
}

// Close hook of asset streams: frees the copied bytes, then the stream.
int SDLCALL closeOwnedMem(SDL_RWops* rw) {
    if (rw) {
        // The base pointer stays at the start of the block while reads and seeks move a separate
        // position, so it is the pointer that was allocated. It must go first, because SDL_FreeRW
        // releases the structure holding it.
        SDL_free(rw->hidden.mem.base);
        SDL_FreeRW(rw);
    }
    return 0;
}

} // namespace

// The result is ignored on purpose of this call: without a readable index both lists simply stay
// empty.
TovFileSystem::TovFileSystem() {
    loadAssetIndex("assets.aif");
}

TovFileSystem::~TovFileSystem() {
    closeArchive();
    m_indexDirectories.clear();
    m_indexFiles.clear();
    m_patternExtensions.clear();
}

bool TovFileSystem::loadAssetIndex(const std::string& path) {
    std::string text;
    // Returning before the parse keeps the previous index when the file cannot be read.
    if (!readFileToString(path, text)) return false;
    parseAssetIndex(text);
    return true;
}

// A line starting with ']' names a folder, any other non-empty line a file. "]gfx\ngfx/card.png"
// gives the folder "gfx" and the file "gfx/card.png".
void TovFileSystem::parseAssetIndex(const std::string& text) {
    m_indexDirectories.clear();
    m_indexFiles.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline still counts; pos then becomes size + 1 and ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        if (line[0] == ']')
            m_indexDirectories.push_back(line.substr(1));
        else
            m_indexFiles.push_back(std::move(line));
    }
}

// Folds only ASCII letters, so "Gfx/Card.PNG" becomes "gfx\card.png" while bytes of umlauts stay
// as they are. Directory loading and lookup must both use this function, or their keys would no
// longer meet.
std::string TovFileSystem::normalizeEntryName(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c == '/') c = '\\';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Invalidates every pointer obtained from findGobEntry. Streams from openAsset survive, since they
// hold their own copy. The archive path is kept.
void TovFileSystem::closeArchive() {
    m_damagedEntries = 0;
    if (m_archive) std::fclose(m_archive);
    m_archive = nullptr;
    m_archiveSize = 0;
    m_entries.clear();
    m_lookup.clear();
}

// Closes the previous archive first, so a failed open leaves none open, though the new path is
// already remembered. The new directory is built in locals and reaches the members only after the
// last check.
bool TovFileSystem::openGobArchive(const std::string& path) {
    closeArchive();
    m_archivePath = path;
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Entries are read whole in one call each; stdio's buffer would only add a copy.
    std::setvbuf(f, nullptr, _IONBF, 0);

    // Until the handle is stored in m_archive, nothing else closes it, so each failure after the
    // fopen has to leave through here.
    auto reject = [&](const char* why) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Archive %s: %s", path.c_str(), why);
        std::fclose(f);
        return false;
    };

    if (fseeko(f, 0, SEEK_END) != 0) return reject("cannot seek");
    off_t endPos = ftello(f);
    if (endPos < 0) return reject("cannot tell size");
    uint64_t fileSize = static_cast<uint64_t>(endPos);
    if (!seekTo(f, 0)) return reject("cannot seek");

    unsigned char header[kHeaderSize];
    if (fileSize < kHeaderSize || std::fread(header, 1, kHeaderSize, f) != kHeaderSize)
        return reject("header too short");
    if (header[0] != 'G' || header[1] != 'O' || header[2] != 'B' || header[3] != 0)
        return reject("wrong magic");
    uint32_t count = readLE32(header + 4);
    if (count == 0) return reject("no entries");
    // The directory must fit in the file before anything is allocated for it.
    uint64_t dirBytes = static_cast<uint64_t>(count) * kEntrySize;
    // The subtraction cannot wrap because the file is known to hold at least the 8 header bytes.
    // With a count of 2 the directory needs 536 bytes, so a file shorter than 544 is refused.
    if (dirBytes > fileSize - kHeaderSize) return reject("directory larger than the file");

    std::vector<unsigned char> dir(static_cast<size_t>(dirBytes));
    if (std::fread(dir.data(), 1, dir.size(), f) != dir.size()) return reject("directory unreadable");

    std::vector<TovGobEntry> entries;
    std::unordered_map<std::string, size_t> lookup;
    entries.reserve(count);
    size_t skipped = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = dir.data() + static_cast<size_t>(i) * kEntrySize;
        TovGobEntry entry;
        entry.offset = readLE32(e);
        entry.size = readLE32(e + 4);
        const char* name = reinterpret_cast<const char*>(e + 8);
        size_t len = strnlen(name, kNameSize);
        // A length of 260 means no terminator was found within the name field. The sum is taken in
        // 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass the
        // range check.
        bool ok = len > 0 && len < kNameSize &&
                  static_cast<uint64_t>(entry.offset) + entry.size <= fileSize;
        if (!ok) {
            ++skipped;
            continue;
        }
        entry.name.assign(name, len);
        // The key is only for the lookup; the entry keeps its name as stored. A duplicate is
        // dropped without counting as damaged.
        std::string key = normalizeEntryName(entry.name);
        // First entry of a name wins, as with a directory scan in order.
        if (lookup.emplace(std::move(key), entries.size()).second) entries.push_back(std::move(entry));
    }
    if (skipped > 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Archive %s: %zu damaged directory entries ignored",
                     path.c_str(), skipped);

    // The lookup holds indexes into the entry list, so the two must be replaced together.
    m_archive = f;
    m_archiveSize = fileSize;
    m_damagedEntries = skipped;
    m_entries = std::move(entries);
    m_lookup = std::move(lookup);
    return true;
}

const TovGobEntry* TovFileSystem::findGobEntry(const std::string& name) const {
    if (!m_archive || name.empty()) return nullptr;
    auto it = m_lookup.find(normalizeEntryName(name));
    if (it == m_lookup.end()) return nullptr;
    return &m_entries[it->second];
}

// Needs an open archive, which an entry from findGobEntry implies. A negative maxBytes means no
// limit; with 16, an entry of 100 bytes yields its first 16, and with 0 the result is empty but
// successful.
bool TovFileSystem::readEntry(const TovGobEntry& entry, int64_t maxBytes, std::vector<uint8_t>& out) {
    uint64_t n = entry.size;
    if (maxBytes >= 0 && static_cast<uint64_t>(maxBytes) < n) n = static_cast<uint64_t>(maxBytes);
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    if (n > 0) {
        // The handle's position is shared by all entry reads, so each one seeks first.
        if (!seekTo(m_archive, entry.offset) || std::fread(buf.data(), 1, buf.size(), m_archive) != buf.size()) {
            // The file changed under us; report the entry as missing but keep the archive open.
            std::clearerr(m_archive);
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Archive %s: cannot read entry %s",
                         m_archivePath.c_str(), entry.name.c_str());
            return false;
        }
    }
    out = std::move(buf);
    return true;
}

// Copies the whole entry into memory, which makes the stream independent of the archive handle.
// The caller owns the stream and frees the copy by closing it.
SDL_RWops* TovFileSystem::openAsset(const std::string& path) {
    const TovGobEntry* entry = findGobEntry(path);
    if (!entry || entry->size == 0) return nullptr;
    if (entry->size > static_cast<uint32_t>(INT32_MAX)) return nullptr;   // SDL streams are int-sized
    // Has to come from SDL's allocator, because the close hook releases it with SDL_free.
    void* mem = SDL_malloc(entry->size);
    if (!mem) return nullptr;
    if (!seekTo(m_archive, entry->offset) || std::fread(mem, 1, entry->size, m_archive) != entry->size) {
        std::clearerr(m_archive);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Archive %s: cannot read entry %s",
                     m_archivePath.c_str(), entry->name.c_str());
        SDL_free(mem);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromMem(mem, static_cast<int>(entry->size));
    if (!rw) {
        SDL_free(mem);
        return nullptr;
    }
    // A stock memory stream leaves its buffer to the caller, so without this hook the copy would
    // leak. It is installed last; before that, the error paths free the block themselves.
    rw->close = closeOwnedMem;
    return rw;
}

bool TovFileSystem::readAssetBytes(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes) {
    const TovGobEntry* entry = findGobEntry(path);
    if (!entry || entry->size == 0) return false;
    return readEntry(*entry, maxBytes, out);
}

// Goes through a byte buffer so that out changes only after a successful read. Bytes are copied as
// they are, zeros included.
bool TovFileSystem::readAssetText(const std::string& path, std::string& out, int64_t maxBytes) {
    std::vector<uint8_t> bytes;
    if (!readAssetBytes(path, bytes, maxBytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool TovFileSystem::assetExists(const std::string& path) {
    const TovGobEntry* entry = findGobEntry(path);
    // An entry of size 0 counts as absent, in line with openAsset and readAssetBytes.
    if (entry && entry->size > 0) return true;
    return assetFolderExists(path);
}

bool TovFileSystem::assetFolderExists(const std::string& path) const {
    std::string p = path;
    // Index folders are compared exactly, so one trailing '/' is removed: "gfx/" finds "gfx". An
    // empty path can match only an index line consisting of a bare ']'.
    if (!p.empty() && p.back() == '/') p.pop_back();
    if (std::find(m_indexDirectories.begin(), m_indexDirectories.end(), p) != m_indexDirectories.end())
        return true;
    return !p.empty() && isDirectory(p);
}

std::vector<std::string> TovFileSystem::parsePatterns(const std::string& patterns) {
    std::vector<std::string> result;
    if (patterns.empty() || patterns == "*.*") return result;
    size_t pos = 0;
    while (true) {
        size_t end = patterns.find(',', pos);
        std::string item = patterns.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Items without a leading "*." are dropped. If none remain, the list is empty, which the
        // listings take as no filter.
        if (item.size() >= 2 && item[0] == '*' && item[1] == '.') result.push_back(item.substr(2));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return result;
}

// With folder "gfx", the entry "gfx/a/b.png" leaves the rest "a/b.png": its extension is "png",
// and its '/' excludes it from a non-recursive listing. The result appended is "a/b.png". Folder
// and extension comparisons are case-sensitive.
void TovFileSystem::listIndexedFiles(std::vector<std::string>& out, const std::string& folderIn, bool recursive,
                                     const std::string& patterns) {
    std::string folder = folderIn;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    std::replace(prefix.begin(), prefix.end(), '\\', '/');
    m_patternExtensions = parsePatterns(patterns);

    for (const std::string& entry : m_indexFiles) {
        if (entry.size() <= folder.size() || entry.compare(0, folder.size(), folder) != 0) continue;
        // "textures" must not match "texturesX/..." of a sibling folder.
        if (!folder.empty() && entry[folder.size()] != '/') continue;
        std::string rest = entry.substr(folder.size() + 1);
        if (!m_patternExtensions.empty()) {
            size_t dot = rest.rfind('.');
            std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
            if (std::find(m_patternExtensions.begin(), m_patternExtensions.end(), ext) == m_patternExtensions.end())
                continue;
        }
        if (!recursive && rest.find('/') != std::string::npos) continue;
        std::string result = entry;
        size_t at = result.find(prefix);
        if (at != std::string::npos) result.erase(at, prefix.size());
        out.push_back(std::move(result));
    }
}

// Lists a folder before its contents and carries the relative path down in prefix. A folder that
// cannot be opened contributes nothing, and results gathered so far stay in out. The order of
// siblings is whatever the file system returns.
void TovFileSystem::scanFolder(std::vector<std::string>& out, const std::string& folder, bool recursive,
                               bool includeFolders, bool includeFiles, const std::string& patterns, int depth,
                               const std::string& prefix) {
    std::error_code ec;
    fs::path base(folder.empty() ? std::string(".") : folder);
    if (!fs::is_directory(base, ec) || ec) return;
    // Recursive calls reuse the filter parsed here, so an outside caller must start with depth 0
    // or an earlier listing's filter would apply.
    if (depth == 0) m_patternExtensions = parsePatterns(patterns);
    // Deeply nested or looping folders end the scan quietly.
    if (depth > 64) return;

    fs::directory_iterator it(base, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::directory_entry& de = *it;
        std::error_code sec;
        // Follows symbolic links, so a linked folder is entered like a real one; the depth limit
        // is what ends a link cycle.
        fs::file_status st = de.status(sec);
        if (sec) continue;
        std::string name = de.path().filename().string();
        std::string rel = prefix.empty() ? name : prefix + '/' + name;
        if (fs::is_directory(st)) {
            if (includeFolders) out.push_back(rel);
            if (recursive)
                scanFolder(out, de.path().string(), recursive, includeFolders, includeFiles, patterns, depth + 1, rel);
        } else if (includeFiles) {
            if (!m_patternExtensions.empty()) {
                std::string ext = de.path().extension().string();   // with the dot
                // parsePatterns yields extensions without the dot, hence the stripped form.
                std::string bare = ext.empty() ? ext : ext.substr(1);
                bool match = std::find(m_patternExtensions.begin(), m_patternExtensions.end(), bare) !=
                                 m_patternExtensions.end() ||
                             std::find(m_patternExtensions.begin(), m_patternExtensions.end(), ext) !=
                                 m_patternExtensions.end();
                if (!match) continue;
            }
            out.push_back(rel);
        }
    }
}

// Only builds the path and creates nothing. With HOME set to /home/u, no XDG_DATA_HOME and the
// default name, it gives "/home/u/.local/share/TovEngineApp/".
std::string TovFileSystem::userDataFolder() const {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as it would make the folder depend on the working directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string h;
        if (home && home[0]) {
            h = home;
        } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
            h = pw->pw_dir;
        } else {
            h = ".";
        }
        base = h + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + '/' + m_appFolderName + '/';
}

// ---------------------------------------------------------------- free helpers

bool readFileToString(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // Checks the input stream, not ss: inserting from an empty file sets the fail bit on ss, yet
    // an empty file is a valid result.
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

bool writeStringToFile(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    // The temporary file sits in the same folder because rename cannot cross file systems; the
    // process id keeps two running programs from sharing it.
    std::string tmp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Each call stands before "&& ok" so that it runs even after an earlier failure; otherwise a
    // short write would leave the file open. The data is synced before the rename, so the new name
    // does not appear ahead of its contents.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot save %s: %s", path.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
    }
    return ok;
}

// On success out has exactly n bytes: asking for 4 from a 2-byte file gives those 2 followed by
// two zeros. The caller cannot tell from the result that the file was shorter.
bool readFilePrefix(const std::string& path, std::string& out, size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Entries are read whole in one call each; stdio's buffer would only add a copy.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::string buf(n, '\0');
    size_t got = n ? std::fread(buf.data(), 1, n, f) : 0;
    (void)got;   // bytes past the end stay zero
    std::fclose(f);
    out = std::move(buf);
    return true;
}

// Follows symbolic links, so a link with no target counts as not existing.
bool pathExists(const std::string& path) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    return !ec && fs::exists(st);
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && !ec;
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec) && !ec;
}

bool createDirectory(const std::string& pathIn) {
    std::string path = pathIn;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || isDirectory(path) || isRegularFile(path)) return false;
    // Parents too: unlike the roaming folder elsewhere, ~/.local/share may not exist yet.
    std::error_code ec;
    fs::create_directories(path, ec);
    // Tests the outcome rather than the return value of create_directories, which is false when
    // the folder already exists, for example because another process just made it.
    return !ec && isDirectory(path);
}

} // namespace TovEngine
