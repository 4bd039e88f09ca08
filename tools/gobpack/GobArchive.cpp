/*
 * Packing runs from listFolder to writeArchive, which works in two passes: it first builds the
 * whole directory from file sizes, then copies the data behind it and checks each file against the
 * size already recorded. Reading goes the other way, with readFile loading an image and
 * readDirectory checking it before handing out entries. The functions share no state; failures
 * come back as false, with a text in error where there is such a parameter. The layout constants
 * from the header tie both directions together, so a change to one affects writer and reader
 * alike.
 */
#include "GobArchive.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "TextConversion.h"

namespace fs = std::filesystem;

namespace gob {
namespace {

// Going byte by byte makes the result independent of the machine's byte order: 0x01020304 is
// stored as 04 03 02 01. The caller makes sure four bytes fit at that position.
void putLE32(std::vector<uint8_t>& buf, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) buf[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool listFolder(const std::string& folder, std::vector<std::string>& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder;
        return false;
    }
    // The error_code overloads report failures through ec instead of throwing. Names found before
    // a failure stay in out, so it is only meaningful when true is returned.
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        out.push_back(fs::relative(it->path(), folder, ec).generic_string());
    }
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory iteration has no defined order; sorting gives the same archive order for the same
    // set of files.
    std::sort(out.begin(), out.end());
    return true;
}

std::string archiveName(const std::string& relPath) {
    std::string n = relPath;
    std::replace(n.begin(), n.end(), '/', '\\');
    return n;
}

// Only A to Z are folded, so bytes above 127 stay as they are in either name encoding:
// "Data/A.PNG" becomes "data\a.png".
std::string lookupKey(const std::string& name) {
    std::string k = archiveName(name);
    for (char& c : k)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return k;
}

bool writeArchive(const std::string& folder, const std::vector<std::string>& relPaths,
                  const std::string& path, std::string& error, NameEncoding encoding) {
    // readDirectory rejects a count of zero, so an empty archive could not be read back.
    if (relPaths.empty()) {
        error = "nothing to pack (an archive holds at least one entry)";
        return false;
    }
    std::set<std::string> keys;
    // The zero fill matters: it supplies the fourth byte of the magic and the NUL padding after
    // each name, neither of which is written explicitly.
    std::vector<uint8_t> dir(kHeaderSize + kEntrySize * relPaths.size(), 0);
    dir[0] = 'G';
    dir[1] = 'O';
    dir[2] = 'B';
    putLE32(dir, 4, static_cast<uint32_t>(relPaths.size()));
    // Data starts right behind the directory. With two files of 10 and 5 bytes the directory takes
    // 8 + 2 x 268 = 544 bytes, so the offsets are 544 and 554. 64 bits keep the limit check below
    // from wrapping.
    uint64_t offset = dir.size();
    for (size_t i = 0; i < relPaths.size(); ++i) {
        std::string name = archiveName(relPaths[i]);
        if (encoding == NameEncoding::Windows1252) {
            const std::wstring wide = textcodec::utf8ToWide(name);
            name = textcodec::wideToAnsi(wide);
            // Converting back and comparing reveals characters that were lost on the way to the
            // code page.
            if (textcodec::ansiToWide(name) != wide) {
                error = "name not expressible in Windows-1252: " + relPaths[i];
                return false;
            }
        }
        // Tested after the conversion, because the limit applies to the stored bytes. One of the
        // 260 is kept for the NUL.
        if (name.empty() || name.size() >= kNameSize) {
            error = "entry name empty or longer than 259 bytes: " + relPaths[i];
            return false;
        }
        // Lookups ignore case, so a second spelling could never be found.
        if (!keys.insert(lookupKey(name)).second) {
            error = "two entries differ only in case: " + relPaths[i];
            return false;
        }
        std::error_code ec;
        uint64_t size = fs::file_size(fs::path(folder) / relPaths[i], ec);
        if (ec) {
            error = "cannot read " + relPaths[i] + ": " + ec.message();
            return false;
        }
        // Keeps the end of every entry within 32 bits, so the two casts below lose nothing.
        if (offset + size > 0xFFFFFFFFull) {
            error = "archive would exceed 4 GiB";
            return false;
        }
        size_t at = kHeaderSize + kEntrySize * i;
        putLE32(dir, at, static_cast<uint32_t>(offset));
        putLE32(dir, at + 4, static_cast<uint32_t>(size));
        std::copy(name.begin(), name.end(), dir.begin() + at + 8);
        offset += size;
    }

    const std::string tmp = path + ".tmp";
    {
        std::ofstream outFile(tmp, std::ios::binary | std::ios::trunc);
        if (!outFile) {
            error = "cannot write " + tmp;
            return false;
        }
        outFile.write(reinterpret_cast<const char*>(dir.data()), static_cast<std::streamsize>(dir.size()));
        std::vector<uint8_t> data;
        for (size_t i = 0; i < relPaths.size(); ++i) {
            data.clear();
            // The directory is already written, so a file that grew or shrank would shift all data
            // after it. Only the length is compared.
            if (!readFile((fs::path(folder) / relPaths[i]).string(), data) ||
                data.size() != getLE32(dir.data() + kHeaderSize + kEntrySize * i + 4)) {
                error = "file changed while packing: " + relPaths[i];
                outFile.close();
                std::remove(tmp.c_str());
                return false;
            }
            outFile.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        }
        // Flushing brings out write errors still hidden in the buffer, before the rename replaces
        // the target. The block then closes the stream, as Windows won't rename an open file.
        outFile.flush();
        if (!outFile) {
            error = "write failed: " + tmp;
            outFile.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        error = "cannot rename " + tmp + ": " + ec.message();
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string makeAssetIndex(const std::vector<std::string>& relPaths) {
    std::set<std::string> folders;
    for (const std::string& p : relPaths) {
        // Each slash ends one parent folder: "a/b/c.txt" adds "a" and "a/b". The set removes
        // repeats and keeps them sorted.
        for (size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1))
            folders.insert(p.substr(0, slash));
    }
    std::string text;
    for (const std::string& f : folders) text += "]" + f + "\n";
    std::vector<std::string> files(relPaths);
    std::sort(files.begin(), files.end());
    for (const std::string& p : files) text += p + "\n";
    return text;
}

bool readDirectory(const std::vector<uint8_t>& image, std::vector<DirEntry>& out, std::string& error) {
    out.clear();
    if (image.size() < kHeaderSize) {
        error = "shorter than the header";
        return false;
    }
    if (image[0] != 'G' || image[1] != 'O' || image[2] != 'B' || image[3] != 0) {
        error = "wrong magic";
        return false;
    }
    // Held in 64 bits so that multiplying by the entry size can't overflow, even for the largest
    // count.
    const uint64_t count = getLE32(image.data() + 4);
    if (count == 0) {
        error = "no entries";
        return false;
    }
    if (count * kEntrySize > image.size() - kHeaderSize) {
        error = "directory larger than the file";
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = image.data() + kHeaderSize + kEntrySize * i;
        DirEntry d;
        d.offset = getLE32(e);
        d.size = getLE32(e + 4);
        const uint8_t* name = e + 8;
        // The search stops at the end of the name field, so a name without NUL never runs into the
        // next entry.
        const uint8_t* nul = std::find(name, name + kNameSize, uint8_t(0));
        if (nul == name + kNameSize) {
            error = "entry " + std::to_string(i) + ": name without NUL";
            return false;
        }
        d.name.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(nul - name));
        // Added in 64 bits, since offset and size together can exceed 32. Entries accepted before
        // a bad one remain in out.
        if (uint64_t(d.offset) + d.size > image.size()) {
            error = "entry " + d.name + ": data beyond the end of the file";
            return false;
        }
        out.push_back(std::move(d));
    }
    return true;
}

// Replaces the contents of out. An empty file succeeds with an empty vector, while a read that
// comes up short returns false.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff n = in.tellg();
    if (n < 0) return false;
    in.seekg(0);
    out.resize(static_cast<size_t>(n));
    if (n > 0) in.read(reinterpret_cast<char*>(out.data()), n);
    return static_cast<bool>(in) || n == 0;
}

} // namespace gob
