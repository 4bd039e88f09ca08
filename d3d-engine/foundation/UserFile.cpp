/*
 * Loads and saves single files so that content which could not be read is not overwritten. load
 * reads the bytes, lets the owner's check judge them, moves or copies a bad file aside and records
 * the outcome in state_; save then consults that state through mayWrite, so load has to come first
 * for the lock to work. Problems go to the log and to one shared notice list, which
 * saveUntoldNotices and loadUntoldNotices carry from one run to the next in a markup file that
 * itself passes through UserFile. The markup helpers at the end judge such files and list what a
 * rewrite would lose.
 */
#include "UserFile.h"

#include "Files.h"
#include "Logger.h"
#include "TextCodec.h"
#include "XMLFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace Velkor {

namespace {

// One writer shared by all UserFile objects. While it is empty, writeBytes falls through to
// writeReal.
UserFile::Writer& writerHook() {
    static UserFile::Writer writer;
    return writer;
}

std::wstring wide(const std::string& text) { return utf8ToWide(text); }

// A bare name gives ".", "/name" gives "/" and "a/b" gives "a", so the result can always be opened
// as a folder name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The rename is durable only once the folder itself is on disk.
void syncFolder(const std::string& folder) {
    // Best effort: a folder that cannot be opened is skipped, and the write or rename before it
    // still counts as done.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeReal(const std::string& path, const std::string& bytes) {
    if (!writeFileAtomically(path, bytes)) return false;
    syncFolder(folderOf(path));
    return true;
}

// Used by save only. The copy that load puts aside calls writeReal directly and so does not pass
// through the hook.
bool writeBytes(const std::string& path, const std::string& bytes) {
    return writerHook() ? writerHook()(path, bytes) : writeReal(path, bytes);
}

void addNotice(const std::string& path, const std::string& aside, UserFileState state) {
    userFileNotices().push_back({path, aside, state});
}

} // namespace

std::vector<UserFileNotice>& userFileNotices() {
    static std::vector<UserFileNotice> notices;
    return notices;
}

UserFile::UserFile(std::string path) : path_(std::move(path)) {}

// Back to the state before any load: Missing lets save write again, even if the former path was
// locked. emptyJudged is kept, as it belongs to the owner's kind of file and not to the path.
void UserFile::setPath(std::string path) {
    path_ = std::move(path);
    state_ = UserFileState::Missing;
    aside.clear();
    readBytes.clear();
}

void UserFile::setWriter(Writer writer) { writerHook() = std::move(writer); }

UserFileRead UserFile::readAll(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only ENOENT means there is no file. Any other error must stay apart from it, or load would
    // report a first start and a later save would replace a file that does exist.
    if (fd < 0) return errno == ENOENT ? UserFileRead::Missing : UserFileRead::Failed;
    std::string read;
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            // close may change errno, and load turns errno into the reason it logs, so the value
            // of the failed read is put back.
            const int error = errno;
            ::close(fd);
            errno = error;
            return UserFileRead::Failed;
        }
        read.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    // Assigned only after the end of the file was reached, so a failed read leaves the caller's
    // string untouched.
    bytes = std::move(read);
    return UserFileRead::Read;
}

// Tries ".broken", ".broken1" and so on up to ".broken999". An empty result means no name was
// free, which load treats like a failed move or copy.
std::string UserFile::freeAsideName(const std::string& path) {
    for (int number = 0; number < 1000; ++number) {
        const std::string name = path + ".broken" + (number == 0 ? std::string() : std::to_string(number));
        struct stat info {};
        // lstat does not follow links, so a dangling link counts as taken. An error other than
        // ENOENT does not prove the name free either.
        if (::lstat(name.c_str(), &info) != 0 && errno == ENOENT) return name;
    }
    return {};
}

// Each return sets state_, on which mayWrite depends. The checks run from the file's absence
// through read errors and blank content to the owner's verdict; only the last can lead to
// something being set aside.
UserFileState UserFile::load(const Check& check) {
    aside.clear();
    readBytes.clear();
    std::string bytes;
    const UserFileRead read = readAll(path_, bytes);
    if (read == UserFileRead::Missing) return state_ = UserFileState::Missing;
    if (read == UserFileRead::Failed) {
        const std::wstring reason = wide(std::strerror(errno));
        logError(L"File " + wide(path_) + L" exists but cannot be read (" + reason +
                 L"); it is kept as it is and not saved over");
        addNotice(path_, {}, UserFileState::Unreadable);
        return state_ = UserFileState::Unreadable;
    }
    // A file of blanks alone counts as empty too, but is worth a warning; one of zero length
    // passes silently. With emptyJudged set both go on to check.
    if (!emptyJudged && bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (!bytes.empty()) logWarning(L"File " + wide(path_) + L" is empty; defaults are used");
        return state_ = UserFileState::Empty;
    }
    const UserFileContent content = check(bytes);
    if (content == UserFileContent::Whole) {
        readBytes = std::move(bytes);
        return state_ = UserFileState::Whole;
    }
    const std::string target = freeAsideName(path_);
    if (content == UserFileContent::Damaged) {
        // After the rename nothing lies at path_, so saving is allowed again. If it fails, the
        // damaged file is still there and NotSetAside locks it.
        if (!target.empty() && std::rename(path_.c_str(), target.c_str()) == 0) {
            syncFolder(folderOf(path_));
            aside = target;
            logWarning(L"File " + wide(path_) + L" is damaged; it was kept as " + wide(target) +
                       L" and defaults are used");
            addNotice(path_, aside, UserFileState::Damaged);
            return state_ = UserFileState::Damaged;
        }
        logError(L"File " + wide(path_) + L" is damaged and could not be set aside; it will not be saved over");
        addNotice(path_, {}, UserFileState::NotSetAside);
        return state_ = UserFileState::NotSetAside;
    }
    // Whole and Damaged have returned by now, leaving Incomplete and ValuesRefused. Both hand
    // their bytes to the owner, but only once a copy exists, because the next save will replace
    // the original.
    const bool refused = content == UserFileContent::ValuesRefused;
    const std::wstring problem = refused ? L" holds values that would be saved changed" : L" is cut short";
    // A copy, not a move: the part that was read is in use, and the file
    // stays until the next save replaces it.
    if (!target.empty() && writeReal(target, bytes)) {
        aside = target;
        readBytes = std::move(bytes);
        logWarning(L"File " + wide(path_) + problem + L"; what was read is used and a copy is kept as " +
                   wide(target));
        const UserFileState state = refused ? UserFileState::ValuesRefused : UserFileState::Incomplete;
        addNotice(path_, aside, state);
        return state_ = state;
    }
    logError(L"File " + wide(path_) + problem + L" and could not be copied aside; it will not be saved over");
    addNotice(path_, {}, UserFileState::NotSetAside);
    return state_ = UserFileState::NotSetAside;
}

// Leaves state_ as it is: a failed write can be tried again, while a locked file stays locked
// until load finds otherwise or setPath is called. An object that never loaded is not locked,
// since its state starts as Missing.
bool UserFile::save(const std::string& bytes) {
    if (!mayWrite()) {
        logWarning(L"File " + wide(path_) + L" not saved: the file that could not be read is kept as it is");
        return false;
    }
    if (!writeBytes(path_, bytes)) {
        const std::wstring reason = wide(std::strerror(errno));
        logError(L"Saving " + wide(path_) + L" failed (" + reason + L")");
        return false;
    }
    return true;
}

// For the owner "a.xml", the entry "a.xml.broken2.tmp4711" leaves ".broken2.tmp4711"; the "2"
// passes as digits, the part before ".tmp" is cut off and 4711 is the process number to test.
// Names that do not fit this pattern exactly are left alone.
int UserFile::removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    // True for empty text as well, which lets ".broken" without a number through.
    const auto digits = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        for (const std::string& owner : names) {
            if (name.size() <= owner.size() || name.compare(0, owner.size(), owner) != 0) continue;
            // "<owner>.tmp<pid>", or "<owner>.broken<n>.tmp<pid>" of a copy set aside
            std::string rest = name.substr(owner.size());
            static const std::string broken = ".broken";
            if (rest.compare(0, broken.size(), broken) == 0) {
                const size_t tmp = rest.find(".tmp");
                if (tmp == std::string::npos || !digits(rest.substr(broken.size(), tmp - broken.size()))) continue;
                rest.erase(0, tmp);
            }
            static const std::string stem = ".tmp";
            if (rest.size() <= stem.size() || rest.compare(0, stem.size(), stem) != 0) continue;
            const std::string pidText = rest.substr(stem.size());
            // At most nine digits keep stol within the range of long. The length test above has
            // already ruled out an empty number, on which stol would throw.
            if (pidText.size() > 9 || !digits(pidText)) continue;
            // Signal 0 sends nothing and only asks whether the process exists; EPERM means it
            // does, under another user. A pid of 0 would address our own process group and is not
            // asked. Our own number counts as left over from an earlier process, so this must not
            // run while this process is saving one of these files.
            const long pid = std::stol(pidText);
            // A writer that still runs (another instance) keeps its file.
            if (pid != static_cast<long>(::getpid()) && pid > 0 &&
                (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
                continue;
            if (std::remove((prefix + name).c_str()) == 0) {
                ++removed;
                logWarning(L"Removed " + wide(prefix + name) + L", left by an interrupted save");
            }
            break;
        }
    }
    ::closedir(dir);
    // One sync after the loop covers all removals.
    if (removed) syncFolder(folder.empty() ? "." : folder);
    return removed;
}

namespace {
const wchar_t* const kUntoldRoot = L"UNTOLD_NOTICES";
} // namespace

bool saveUntoldNotices(const std::string& path) {
    if (userFileNotices().empty()) {
        // No file to remove is the wanted result too, so ENOENT is a success.
        if (std::remove(path.c_str()) != 0) return errno == ENOENT;
        syncFolder(folderOf(path));
        return true;
    }
    XMLNode root(kUntoldRoot);
    for (const UserFileNotice& notice : userFileNotices()) {
        auto* element = new XMLNode(L"NOTICE");
        // The state is stored as its number, which makes the order of UserFileState part of the
        // file format: Incomplete is 3 and FolderNotWritable 8. A new state inserted between them
        // would change the meaning of files already written.
        element->addAttribute(new XMLAttribute(L"STATE", static_cast<int>(notice.state)));
        element->addAttribute(new XMLAttribute(L"PATH", wide(notice.path)));
        element->addAttribute(new XMLAttribute(L"ASIDE", wide(notice.aside)));
        root.addChild(element);
    }
    // What lies there held only older notices, which are among these.
    return UserFile(path).save(markupFileBytes(root));
}

// The file stays in place after reading; the next saveUntoldNotices rewrites or removes it. A
// second call in one run would therefore add the same notices again.
bool loadUntoldNotices(const std::string& path) {
    UserFile file(path);
    XMLNode root;
    const UserFileState state =
        file.load([&](const std::string& bytes) { return checkMarkupFile(bytes, kUntoldRoot, root); });
    // An incomplete file still yields the notices before the cut. Of the remaining states only
    // Missing is a success, as there was nothing to tell.
    if (state != UserFileState::Whole && state != UserFileState::Incomplete) return state == UserFileState::Missing;
    std::vector<UserFileNotice> told;
    for (const XMLNode* element : root.children) {
        const XMLAttribute* stateValue = element ? element->findAttribute(L"STATE") : nullptr;
        const XMLAttribute* filePath = element ? element->findAttribute(L"PATH") : nullptr;
        const XMLAttribute* aside = element ? element->findAttribute(L"ASIDE") : nullptr;
        if (!stateValue || !filePath || element->name != L"NOTICE") continue;
        const int value = stateValue->asInt();
        // The number comes from a file, so it is checked before the cast to UserFileState. Missing
        // and Empty lie below the range, as they are never told.
        if (value < static_cast<int>(UserFileState::Incomplete) ||
            value > static_cast<int>(UserFileState::FolderNotWritable) || value == static_cast<int>(UserFileState::Whole))
            continue;
        // A file left as it was is read again by this start, which tells its
        // state now: the earlier word could be stale or told twice.
        if (value == static_cast<int>(UserFileState::Unreadable) || value == static_cast<int>(UserFileState::NotSetAside))
            continue;
        told.push_back({wideToUtf8(filePath->getValue()), aside ? wideToUtf8(aside->getValue()) : std::string(),
                        static_cast<UserFileState>(value)});
    }
    // The earlier run's notices come first, as they happened first.
    userFileNotices().insert(userFileNotices().begin(), told.begin(), told.end());
    return true;
}

// Text that differs is compared as numbers only if both sides are numbers from first to last
// character, so "12.50" equals "12.5" but "12.5 m" does not.
bool sameStoredValue(const std::wstring& stored, const std::wstring& written) {
    if (stored == written) return true;
    auto number = [](const std::wstring& text, double& value) {
        // wcstod skips leading blanks, so " 5" has to be refused here. Empty text would otherwise
        // pass the end test below, since nothing is left unread.
        if (text.empty() || std::iswspace(text.front())) return false;
        wchar_t* end = nullptr;
        value = std::wcstod(text.c_str(), &end);
        return end == text.c_str() + text.size() && std::isfinite(value);
    };
    double a = 0.0, b = 0.0;
    // The tolerance is 1e-9 up to a size of 1 and grows with the larger value beyond it: at
    // 1000000 a difference of 0.001 still counts as equal.
    return number(stored, a) && number(written, b) &&
           std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

namespace {
// Walks read and looks up each part in written, so anything written adds is not reported. where
// holds the names of the elements above, each followed by a space, without the root's.
void collectNotWrittenBack(const XMLNode& read, const XMLNode& written, const std::wstring& where,
                           std::vector<std::wstring>& lines) {
    for (const XMLAttribute* attribute : read.attributes) {
        if (!attribute) continue;
        const XMLAttribute* kept = written.findAttribute(attribute->name);
        if (!kept)
            lines.push_back(where + attribute->name + L"=\"" + attribute->getValue() + L"\" unknown");
        else if (!sameStoredValue(attribute->getValue(), kept->getValue()))
            lines.push_back(where + attribute->name + L"=\"" + attribute->getValue() + L"\" would be saved as \"" +
                            kept->getValue() + L"\"");
    }
    // Text values have no name and pair up by position; a changed one is reported as unknown like
    // a missing one.
    for (size_t i = 0; i < read.properties.size(); ++i) {
        const XMLProperty* value = read.properties[i];
        const XMLProperty* kept = written.getProperty(static_cast<unsigned>(i));
        if (value && (!kept || !sameStoredValue(value->value, kept->value)))
            lines.push_back(where + L"value \"" + value->value + L"\" unknown");
    }
    std::map<std::wstring, int> seen;
    for (const XMLNode* child : read.children) {
        if (!child) continue;
        // Counts the earlier children of the same name, so the third ITEM of read is looked up as
        // index 2 in written.
        const int index = seen[child->name]++;
        // An empty name would match any element.
        const XMLNode* match = child->name.empty() ? nullptr : written.findChild(child->name, index);
        // A missing element gives a single line; its own attributes and children are not listed.
        if (!match) lines.push_back(where + L"element " + child->name + L" unknown");
        else collectNotWrittenBack(*child, *match, where + child->name + L" ", lines);
    }
}
} // namespace

// An empty result means that a save would keep everything that was read.
std::vector<std::wstring> markupNotWrittenBack(const XMLNode& read, const XMLNode& written) {
    std::vector<std::wstring> lines;
    collectNotWrittenBack(read, written, L"", lines);
    return lines;
}

// On Damaged, root may already hold part of the content, so callers should use it only after Whole
// or Incomplete.
UserFileContent checkMarkupFile(const std::string& bytes, const std::wstring& rootName, XMLNode& root) {
    const std::wstring text = decodeMarkupBytes(bytes.data(), bytes.size());
    // No markup the program writes holds a NUL character (a file of zeros after a crash).
    if (text.find(L'\0') != std::wstring::npos) return UserFileContent::Damaged;
    const XMLTokenList tokens = scanMarkup(stripMarkupComments(text));
    // Comments are stripped before this test, so one ahead of the root does not make the file look
    // damaged.
    if (tokens.empty() || tokens[0].text != rootName) return UserFileContent::Damaged;
    size_t index = 0;
    if (!buildXMLNode(root, tokens, index)) return UserFileContent::Damaged;
    // A whole element ends on its closing tag; a cut-off file runs out first.
    if (tokens[0].kind == 5) return UserFileContent::Whole;
    // buildXMLNode moves index along the tokens. For the root UNTOLD_NOTICES the token it stopped
    // at must read "/UNTOLD_NOTICES"; no token left, or another one, means Incomplete.
    return index < tokens.size() && tokens[index].text == L"/" + rootName ? UserFileContent::Whole
                                                                           : UserFileContent::Incomplete;
}

} // namespace Velkor
