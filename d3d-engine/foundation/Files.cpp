/*
 * Finds and reads data files that lie either loose on disk or inside GOB archives. A GOBOrder
 * lists the places to search, where a null entry stands for the disk; File::open takes the first
 * hit and remembers a stream with a byte range, so the read methods work alike for both sources.
 * The registry holds the archives, the extra search folders and the default order, which changes
 * only when rebuildDefaultOrder or reset is called. Path helpers translate between backslash paths
 * and the disk's own names, matching case-insensitively where needed.
 */
#include "Files.h"

#include "AppInfo.h"
#include "Logger.h"
#include "TextCodec.h"
#include "XMLNode.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velkor {

// An open file shared through FileHandle; the last holder closes it. An archive and the File
// objects opened from it use the same stream.
struct FileStream {
    std::FILE* file = nullptr;
    uint64_t size = 0;
    ~FileStream() {
        if (file) std::fclose(file);
    }
    bool readAt(uint64_t position, unsigned char* out, uint64_t count) {
        // Comes first so that reading an empty file succeeds without a buffer.
        if (count == 0) return true;
        // Written as a subtraction because position + count could wrap around; the first test
        // ensures that size - position does not.
        if (position > size || count > size - position) return false;
        // Each read sets its own position, since another user of the shared stream may have moved
        // it.
        if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
        return std::fread(out, 1, count, file) == count;
    }
};

namespace {

FileHandle openStream(const std::string& path) {
    struct stat info {};
    // Only regular files pass: fopen can succeed on a directory, whose reads would then fail.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    auto stream = std::make_shared<FileStream>();
    stream->file = file;
    stream->size = static_cast<uint64_t>(info.st_size);
    return stream;
}

std::wstring slashes(const std::wstring& path) {
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        wchar_t s = c == L'\\' ? L'/' : c;
        // Runs of separators shrink to one, so "data\\\\tex" and "data/tex" lead to the same path.
        if (s == L'/' && !out.empty() && out.back() == L'/') continue;
        out.push_back(s);
    }
    return out;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

uint32_t readLe32(const unsigned char* p) {
    // Built byte by byte, so neither the host's byte order nor the alignment of p matters. The
    // bytes 01 02 00 00 give 513.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

// Turns a path written with either slash and in any letter case into the name that exists on disk,
// or an empty string. A relative path with a leading slash ignores base. The exact spelling is
// tried first, because the walk below may have to list directories.
std::string resolveOnDisk(const std::wstring& base, const std::wstring& relative) {
    std::wstring rel = slashes(relative);
    std::string root;
    if (!rel.empty() && rel.front() == L'/') {
        root = "/";
    } else if (!base.empty()) {
        root = wideToUtf8(slashes(base));
        if (root.empty() || root.back() != '/') root.push_back('/');
    }
    const std::string direct = root + wideToUtf8(rel);
    if (exists(direct)) return direct;
    // Walk the components, matching each in any case.
    std::string current = root;
    // With base "/game" and "Data\Tex.dds", a disk holding "data/tex.dds" is matched as follows:
    // "Data" does not exist, the listing of "/game/" yields "data", and the listing of
    // "/game/data/" yields "tex.dds".
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t next = rel.find(L'/', pos);
        if (next == std::wstring::npos) next = rel.size();
        const std::string part = wideToUtf8(rel.substr(pos, next - pos));
        pos = next + 1;
        if (part.empty()) {
            if (next == rel.size()) break;
            continue;
        }
        std::string candidate = current + part;
        if (!exists(candidate)) {
            const std::string wanted = lowerAscii(part);
            // An empty prefix means the process's working directory, which opendir needs spelled
            // as ".".
            DIR* dir = ::opendir(current.empty() ? "." : current.c_str());
            if (!dir) return std::string();
            std::string found;
            while (dirent* item = ::readdir(dir)) {
                // If several names differ only in case, the first one listed wins, and that order
                // is up to the file system.
                if (lowerAscii(std::string(item->d_name)) == wanted) {
                    found = item->d_name;
                    break;
                }
            }
            ::closedir(dir);
            if (found.empty()) return std::string();
            candidate = current + found;
        }
        current = candidate;
        if (next < rel.size()) current.push_back('/');
    }
    return exists(current) ? current : std::string();
}

// Replaces a file so that readers see either the old or the new content. The temporary file lies
// beside the target because rename cannot cross file systems; for process 42, "a.cfg" is written
// through "a.cfg.tmp42". On failure the temporary file is removed and the target stays as it was.
bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // In these three steps the call stands before "&& ok", so it runs even after an earlier
    // failure and the file is always closed. Syncing before the rename keeps the new name from
    // pointing at data not yet written out.
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

// ---------------------------------------------------------------- File

File::File(const std::wstring& fileName) : NamedObject(fileName) {}

File::File(const XMLNode& node) : NamedObject(node) {
    GOBOrder* order = GOBRegistry::instance().defaultOrder();
    if (const XMLAttribute* orderName = node.findAttribute(L"GOBORDER"))
        order = GOBRegistry::instance().findOrder(orderName->value);
    // The constructor cannot report a failed open; the object is then simply without a handle.
    if (const XMLAttribute* fileName = node.findAttribute(L"FILENAME")) open(fileName->value, order);
}

File::~File() { close(); }

void File::close() {
    handle_.reset();
    ownsHandle_ = false;
}

bool File::open(const std::wstring& filePath, GOBOrder* order) {
    // Any earlier file is let go first, so a failed open leaves the object closed rather than on
    // its old file.
    close();
    path_ = filePath;
    isUtf16_ = false;
    if (!order) order = GOBRegistry::instance().defaultOrder();
    for (GOBFile* archive : order->entries) {
        // A non-null entry is an archive and null is the disk. The first place that has the file
        // wins, so the order decides which of several versions is used.
        if (archive) {
            FileHandle handle;
            uint64_t start = 0, end = 0;
            if (archive->findEntry(filePath, handle, start, end)) {
                handle_ = handle;
                start_ = start;
                end_ = end;
                // The stream belongs to the archive as well; start_ and end_ limit this object to
                // its entry.
                ownsHandle_ = false;
                source_ = archive->getName();
                break;
            }
            continue;
        }
        std::string found = resolveOnDisk(AppInfo::instance().getCurrentDirectory(), filePath);
        FileHandle handle = openStream(found);
        if (!handle) {
            // Search folders are tried only after the current directory, in their stored order.
            for (const std::wstring& folder : GOBRegistry::instance().searchFolders()) {
                found = resolveOnDisk(folder, filePath);
                handle = openStream(found);
                if (handle) break;
            }
        }
        if (handle) {
            handle_ = handle;
            start_ = 0;
            end_ = handle->size;
            ownsHandle_ = true;
            source_ = utf8ToWide(found);
            break;
        }
    }
    if (!handle_) return false;
    unsigned char mark[2] = {0, 0};
    // The bytes FF FE are the UTF-16 little-endian byte order mark. Files shorter than two bytes
    // are not probed.
    isUtf16_ = end_ - start_ >= 2 && handle_->readAt(start_, mark, 2) && mark[0] == 0xFF && mark[1] == 0xFE;
    return true;
}

bool File::readBytes(std::vector<unsigned char>& data) const {
    data.clear();
    if (!handle_) return false;
    data.resize(end_ - start_);
    if (!handle_->readAt(start_, data.data(), data.size())) {
        logError(L"File: short read of " + path_);
        data.clear();
        return false;
    }
    return true;
}

// Reads at most maxBytes from the beginning; a shorter file gives all it has. readRest can later
// complete the same buffer.
bool File::readPrefix(std::vector<unsigned char>& data, size_t maxBytes) const {
    data.clear();
    if (!handle_) return false;
    data.resize(std::min<uint64_t>(end_ - start_, maxBytes));
    if (!handle_->readAt(start_, data.data(), data.size())) {
        logError(L"File: short read of " + path_);
        data.clear();
        return false;
    }
    return true;
}

bool File::readRest(std::vector<unsigned char>& data) const {
    if (!handle_) return false;
    const uint64_t size = end_ - start_;
    const uint64_t have = data.size();
    // The buffer already covers the file, so it is only cut to the file's length.
    if (have >= size) {
        data.resize(size);
        return true;
    }
    data.resize(size);
    // data must hold the file's first bytes, as readPrefix leaves them. With 16 of 100 bytes
    // present, the other 84 are read from start_ + 16 and the first 16 stay untouched. A failed
    // read clears those too.
    if (!handle_->readAt(start_ + have, data.data() + have, size - have)) {
        logError(L"File: short read of " + path_);
        data.clear();
        return false;
    }
    return true;
}

std::wstring File::readText() const {
    std::vector<unsigned char> bytes;
    if (!readBytes(bytes)) return std::wstring();
    if (isUtf16_) return utf16leToWide(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::wstring text;
    text.reserve(bytes.size());
    // Without the mark each byte becomes the character of the same value, so multi-byte encodings
    // are not decoded here.
    for (unsigned char byte : bytes) text.push_back(static_cast<wchar_t>(byte));
    return text;
}

// ---------------------------------------------------------------- GOBFile

GOBFile::GOBFile(const std::wstring& key, const std::wstring& archivePath, int priority)
    : NamedObject(key), priority_(priority) {
    // A failed open leaves no handle and no entries, and the archive then answers every lookup
    // with "not found".
    open(archivePath);
}

GOBFile::~GOBFile() = default;

// Builds the lookup key: backslashes only, no doubled ones, ANSI and lower case, so
// "Data//Tex.DDS" becomes "data\tex.dds".
std::string GOBFile::normalise(const std::wstring& filePath) {
    std::wstring path;
    path.reserve(filePath.size());
    for (wchar_t c : filePath) {
        wchar_t s = c == L'/' ? L'\\' : c;
        if (s == L'\\' && !path.empty() && path.back() == L'\\') continue;
        path.push_back(s);
    }
    std::string ansi = wideToAnsi(path);
    // The cut cannot cause a false match, as names in an archive have at most 259 characters.
    if (ansi.size() > 1023) ansi.resize(1023);
    return lowerAscii(ansi);
}

bool GOBFile::open(const std::wstring& archivePath) {
    // The old state is dropped first and the new one stored only after every check has passed, so
    // a damaged archive ends up empty, not half loaded.
    handle_.reset();
    entries_.clear();
    index_.clear();
    FileHandle handle = openStream(resolveOnDisk(std::wstring(), archivePath));
    if (!handle) return false;
    auto damaged = [&](const std::wstring& why) {
        logError(L"GOB archive " + archivePath + L" is damaged (" + why + L"); not used");
        return false;
    };
    unsigned char header[8];
    if (!handle->readAt(0, header, 8)) return damaged(L"no header");
    if (header[0] != 'G' || header[1] != 'O' || header[2] != 'B' || header[3] != 0) return damaged(L"magic");
    const uint64_t count = readLe32(header + 4);
    if (count < 1) return damaged(L"no entries");
    // The directory must fit the file before anything is allocated for it.
    if (8 + count * 268 > handle->size) return damaged(L"directory beyond the end");
    std::vector<unsigned char> directory(count * 268);
    if (!handle->readAt(8, directory.data(), directory.size())) return damaged(L"short directory");
    std::vector<GOBEntry> entries;
    entries.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* raw = directory.data() + i * 268;
        GOBEntry entry;
        entry.offset = readLe32(raw);
        entry.size = readLe32(raw + 4);
        const char* name = reinterpret_cast<const char*>(raw + 8);
        size_t length = 0;
        while (length < 260 && name[length] != 0) ++length;
        // The name must have its terminating zero within the field.
        if (length == 260) return damaged(L"name without end");
        // One side is widened first, because a 32-bit offset plus size could wrap and pass the
        // test.
        if (static_cast<uint64_t>(entry.offset) + entry.size > handle->size) return damaged(L"entry beyond the end");
        entry.name = lowerAscii(std::string(name, length));
        entries.push_back(std::move(entry));
    }
    entries_ = std::move(entries);
    index_.reserve(entries_.size());
    // emplace keeps an existing key, so of two entries with the same name the first is found.
    for (uint32_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name, i);
    handle_ = handle;
    path_ = archivePath;
    return true;
}

bool GOBFile::findEntry(const std::wstring& filePath, FileHandle& handle, uint64_t& start, uint64_t& end) const {
    if (!handle_) return false;
    auto it = index_.find(normalise(filePath));
    if (it == index_.end()) return false;
    const GOBEntry& entry = entries_[it->second];
    handle = handle_;
    start = entry.offset;
    end = static_cast<uint64_t>(entry.offset) + entry.size;
    return true;
}

bool GOBFile::contains(const std::wstring& filePath) const {
    return handle_ && index_.count(normalise(filePath)) != 0;
}

int GOBFile::listMatching(const std::wstring& pattern, std::vector<std::wstring>& out) const {
    // Entry names are stored in lower case, so the pattern has to be as well.
    const std::wstring lowered = lowerAscii(pattern);
    std::vector<std::wstring> pieces;
    size_t pos = 0;
    // Cuts the pattern at each star: "data\*.dds" becomes "data\" and ".dds". A name matches if it
    // contains every piece, at any position and in any order, so "old\data\a.dds" matches too. A
    // lone star leaves no pieces and matches every entry.
    while (pos <= lowered.size()) {
        size_t star = lowered.find(L'*', pos);
        if (star == std::wstring::npos) star = lowered.size();
        if (star > pos) pieces.push_back(lowered.substr(pos, star - pos));
        pos = star + 1;
    }
    int added = 0;
    for (const GOBEntry& entry : entries_) {
        const std::wstring name = ansiToWide(entry.name);
        bool all = true;
        for (const std::wstring& piece : pieces)
            if (name.find(piece) == std::wstring::npos) {
                all = false;
                break;
            }
        if (all) {
            out.push_back(name);
            ++added;
        }
    }
    return added;
}

// ---------------------------------------------------------------- orders and registry

GOBOrder::GOBOrder() : NamedObject(L"DEFAULT"), entries{nullptr} {}

GOBRegistry& GOBRegistry::instance() {
    static GOBRegistry registry;
    return registry;
}

GOBRegistry::~GOBRegistry() {
    // The registry gives up one reference per archive. addArchive does not add one, so the
    // caller's reference passes to the registry.
    for (GOBFile* archive : archives_) archive->decRefCount();
}

void GOBRegistry::addArchive(GOBFile* archive) {
    if (archive) archives_.push_back(archive);
}

void GOBRegistry::rebuildDefaultOrder(int threshold) {
    std::vector<GOBFile*> sorted = archives_;
    // A stable sort, so archives of equal priority stay in the order they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GOBFile* a, const GOBFile* b) { return a->getPriority() < b->getPriority(); });
    // Places the disk before the first archive whose priority reaches the threshold. Priorities 1,
    // 5 and 10 with threshold 5 give 1, disk, 5, 10; if none reaches it, the disk comes last.
    auto firstAbove = std::find_if(sorted.begin(), sorted.end(),
                                   [threshold](const GOBFile* a) { return a->getPriority() >= threshold; });
    sorted.insert(firstAbove, nullptr);
    defaultOrder_.entries = sorted;
}

GOBOrder* GOBRegistry::findOrder(const std::wstring& orderName) {
    for (GOBOrder* order : namedOrders_)
        if (order->getName() == orderName) return order;
    return &defaultOrder_;
}

void GOBRegistry::reset() {
    for (GOBFile* archive : archives_) archive->decRefCount();
    archives_.clear();
    searchFolders_.clear();
    // The order must drop its archive pointers along with the references, leaving only the disk.
    defaultOrder_.entries = {nullptr};
}

// ---------------------------------------------------------------- free functions

static bool matchOnDisk(const std::wstring& base, const std::wstring& pattern) {
    const std::wstring folder = folderOrSelf(pattern) == pattern && pattern.find(L'\\') == std::wstring::npos &&
                                        pattern.find(L'/') == std::wstring::npos
                                    ? std::wstring()
                                    : pattern.substr(0, pattern.find_last_of(L"\\/"));
    const std::wstring name =
        pattern.find_last_of(L"\\/") == std::wstring::npos ? pattern : pattern.substr(pattern.find_last_of(L"\\/") + 1);
    // Without wildcards the case-insensitive path lookup is enough and no listing is needed.
    if (name.find_first_of(L"*?") == std::wstring::npos) return !resolveOnDisk(base, pattern).empty();
    const std::string dirPath = folder.empty() ? resolveOnDisk(base, L".") : resolveOnDisk(base, folder);
    if (dirPath.empty()) return false;
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return false;
    const std::string glob = wideToUtf8(name);
    bool found = false;
    while (dirent* item = ::readdir(dir)) {
        if (item->d_name[0] == '.' && (item->d_name[1] == 0 || (item->d_name[1] == '.' && item->d_name[2] == 0)))
            continue;
        // FNM_CASEFOLD ignores case, in line with resolveOnDisk.
        if (::fnmatch(glob.c_str(), item->d_name, FNM_CASEFOLD) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool fileExists(const std::wstring& filePath, GOBOrder* order) {
    if (!order) order = GOBRegistry::instance().defaultOrder();
    for (GOBFile* archive : order->entries) {
        if (archive) {
            // An archive takes the path as a literal name; wildcards are matched only on disk.
            if (archive->contains(filePath)) return true;
            continue;
        }
        if (matchOnDisk(AppInfo::instance().getCurrentDirectory(), filePath)) return true;
        for (const std::wstring& folder : GOBRegistry::instance().searchFolders())
            if (matchOnDisk(folder, filePath)) return true;
    }
    return false;
}

// Appends to out without clearing it and returns the number added. A file present in several
// places is listed once for each. Archive hits carry the stored lower-case name, disk hits a path
// below the current directory; the search folders are not listed.
int listFiles(const std::wstring& pattern, std::vector<std::wstring>& out, GOBOrder* order) {
    if (!order) order = GOBRegistry::instance().defaultOrder();
    int added = 0;
    for (GOBFile* archive : order->entries) {
        if (archive) {
            added += archive->listMatching(pattern, out);
            continue;
        }
        const std::wstring name = fileNameOf(pattern, false);
        const std::wstring folder = folderOfPath(pattern);
        const std::string dirPath =
            resolveOnDisk(AppInfo::instance().getCurrentDirectory(), folder.empty() ? L"." : folder);
        if (dirPath.empty() || !isDirectory(dirPath)) continue;
        DIR* dir = ::opendir(dirPath.c_str());
        if (!dir) continue;
        std::vector<std::string> hits;
        const std::string glob = wideToUtf8(name);
        while (dirent* item = ::readdir(dir)) {
            std::string entry = item->d_name;
            if (entry == "." || entry == "..") continue;
            if (::fnmatch(glob.c_str(), entry.c_str(), FNM_CASEFOLD) == 0) hits.push_back(entry);
        }
        ::closedir(dir);
        // readdir gives no defined order, so sorting makes the result repeatable.
        std::sort(hits.begin(), hits.end());
        for (const std::string& hit : hits) {
            out.push_back(joinPath(joinAppPath(folder), utf8ToWide(hit)));
            ++added;
        }
    }
    return added;
}

// Decides from the text alone, without looking at the disk, whether a path is relative and free of
// upward steps. Empty paths, leading slashes, drive letters and embedded zero characters are
// refused.
bool isContainedDataPath(const std::wstring& path) {
    if (path.empty()) return false;
    if (path[0] == L'/' || path[0] == L'\\') return false;
    if (path.size() > 1 && path[1] == L':') return false;
    if (path.find(L'\0') != std::wstring::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"/\\", start);
        if (end == std::wstring::npos) end = path.size();
        // Compares whole components: "maps\..\a" is refused, while "a..b" passes.
        if (path.compare(start, end - start, L"..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::wstring collapseBackslashes(const std::wstring& path) {
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (c == L'\\' && !out.empty() && out.back() == L'\\') continue;
        out.push_back(c);
    }
    return out;
}

std::wstring joinPath(const std::wstring& base, const std::wstring& relative) {
    std::wstring head = base;
    std::wstring tail = relative;
    // For a tail starting with a dot, its first component and the last one of the base are
    // dropped: "C:\game\bin" with "..\data" gives "C:\game\data". Only one such step is resolved.
    if (!tail.empty() && tail[0] == L'.' && tail.find(L'\\') != std::wstring::npos) {
        tail.erase(0, tail.find(L'\\') + 1);
        size_t last = head.rfind(L'\\');
        head = last == std::wstring::npos ? std::wstring() : head.substr(0, last);
    }
    return collapseBackslashes(head + L"\\" + tail);
}

std::wstring joinAppPath(const std::wstring& relative) {
    return joinPath(AppInfo::instance().getCurrentDirectory(), relative);
}

std::wstring fileNameOf(const std::wstring& path, bool withoutExtension) {
    // A path without any dot counts as a folder and so has no file name.
    if (path.find(L'.') == std::wstring::npos) return std::wstring();
    size_t slash = path.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (withoutExtension) {
        // Only the last extension goes: "a.b.txt" becomes "a.b".
        size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.erase(dot);
    }
    return name;
}

std::wstring folderOfPath(const std::wstring& path) {
    // The counterpart of fileNameOf: without a dot the whole path is the folder. "data\a.txt"
    // gives "data", and "a.txt" gives an empty string.
    if (path.find(L'.') == std::wstring::npos) return path;
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Differs from folderOfPath for a bare file name: "a.txt" comes back unchanged instead of empty.
std::wstring folderOrSelf(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    if (path.find(L'.') != std::wstring::npos && slash != std::wstring::npos) return path.substr(0, slash);
    return path;
}

} // namespace Velkor
