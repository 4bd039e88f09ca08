#pragma once
// The file layer: reads name files by relative paths ('\' or '/'), looked up
// along a search order of GOB archives and the file system (working folder,
// then the search folders).

#include "NamedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor {

class XMLNode;
class GOBOrder;

struct GOBEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string name; // lower-cased (A-Z), '\' separators, Windows-1252
};

// An open file stream shared by every File that reads from one archive.
struct FileStream;
using FileHandle = std::shared_ptr<FileStream>;

class File : public NamedObject {
public:
    explicit File(const std::wstring& fileName);
    explicit File(const XMLNode& node);
    ~File() override;

    bool open(const std::wstring& filePath, GOBOrder* order);
    // Reads the whole range; false when nothing is open or the read comes up short.
    bool readBytes(std::vector<unsigned char>& data) const;
    // Reads at most the first maxBytes of the range; false when nothing is open or the read comes up short.
    bool readPrefix(std::vector<unsigned char>& data, size_t maxBytes) const;
    // Appends what follows the first data.size() bytes of the range: a head read
    // before becomes the whole range. False when nothing is open or the read comes up short.
    bool readRest(std::vector<unsigned char>& data) const;
    // UTF-16LE (mark kept as U+FEFF) when the range starts with FF FE, else one character per byte.
    std::wstring readText() const;

    const std::wstring& getPath() const { return path_; }
    bool isOpen() const { return handle_ != nullptr; }
    bool isUtf16() const { return isUtf16_; }
    bool ownsHandle() const { return ownsHandle_; }
    uint64_t rangeStart() const { return start_; }
    uint64_t rangeEnd() const { return end_; }
    // Where the bytes came from: an archive's key, or the file system path opened.
    const std::wstring& getSource() const { return source_; }

private:
    void close();

    std::wstring path_;
    std::wstring source_;
    bool isUtf16_ = false;
    bool ownsHandle_ = false;
    FileHandle handle_;
    uint64_t start_ = 0;
    uint64_t end_ = 0;
};

class GOBFile : public NamedObject {
public:
    GOBFile(const std::wstring& key, const std::wstring& archivePath, int priority);
    ~GOBFile() override;

    bool open(const std::wstring& archivePath);
    bool findEntry(const std::wstring& filePath, FileHandle& handle, uint64_t& start, uint64_t& end) const;
    bool contains(const std::wstring& filePath) const;
    int listMatching(const std::wstring& pattern, std::vector<std::wstring>& out) const;

    int getPriority() const { return priority_; }
    const std::wstring& getPath() const { return path_; }
    const std::vector<GOBEntry>& getEntries() const { return entries_; }
    bool isOpen() const { return handle_ != nullptr; }

    // The archive key of a path: '/' to '\', doubled '\' collapsed, Windows-1252, A-Z lower-cased.
    static std::string normalise(const std::wstring& filePath);

private:
    FileHandle handle_;
    std::wstring path_;
    int priority_;
    std::vector<GOBEntry> entries_;
    std::unordered_map<std::string, uint32_t> index_; // first entry of each name
};

class GOBOrder : public NamedObject {
public:
    GOBOrder();
    // A null entry stands for the file system.
    std::vector<GOBFile*> entries;
};

class GOBRegistry {
public:
    static GOBRegistry& instance();

    void addArchive(GOBFile* archive);
    void rebuildDefaultOrder(int threshold);
    GOBOrder* findOrder(const std::wstring& orderName);
    GOBOrder* defaultOrder() { return &defaultOrder_; }

    void addSearchFolder(const std::wstring& folder) { searchFolders_.push_back(folder); }
    const std::vector<std::wstring>& searchFolders() const { return searchFolders_; }

    // Tests: drop every archive and search folder, back to the file system alone.
    void reset();

    ~GOBRegistry();

private:
    GOBRegistry() = default;
    std::vector<GOBFile*> archives_;
    std::vector<GOBOrder*> namedOrders_;
    GOBOrder defaultOrder_;
    std::vector<std::wstring> searchFolders_;
};

bool fileExists(const std::wstring& filePath, GOBOrder* order);
int listFiles(const std::wstring& pattern, std::vector<std::wstring>& out, GOBOrder* order);

// Whether a path named by data may be opened: relative, without "..".
bool isContainedDataPath(const std::wstring& path);

std::wstring collapseBackslashes(const std::wstring& path);
std::wstring joinPath(const std::wstring& base, const std::wstring& relative);
std::wstring joinAppPath(const std::wstring& relative);
std::wstring fileNameOf(const std::wstring& path, bool withoutExtension);
std::wstring folderOfPath(const std::wstring& path);
std::wstring folderOrSelf(const std::wstring& path);

// A path of ours ('\' or '/', doubled separators) on disk below base (empty:
// as given). Each component matches in any case when no exact match exists.
// Returns the UTF-8 path found, or an empty string.
std::string resolveOnDisk(const std::wstring& base, const std::wstring& relative);

// Writes bytes to a temporary name beside path and renames it over path.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

} // namespace Velkor
