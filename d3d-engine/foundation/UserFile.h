#pragma once
// One file in the user folder (profiles, configuration, name lists, the
// relay identity): every kind of damage told apart, a damaged file set aside
// under a numbered name rather than lost, never written over while it could
// not be read, written atomically, and what happened kept for the screen.
// The owner says what a whole content looks like.

#include "XMLNode.h"

#include <functional>
#include <string>
#include <vector>

namespace Velkor {

enum class UserFileState {
    Missing,     // no file (first start): defaults kept
    Empty,       // empty file: defaults kept
    Whole,       // read whole
    Incomplete,  // cut short: what was read is used, a copy lies beside it
    Damaged,     // not this file's content: moved aside, defaults kept
    NotSetAside, // damaged and could not be set aside: kept, not saved over
    Unreadable,  // exists but cannot be read: kept, not saved over
    ValuesRefused,     // read whole, but some values would be saved changed: used, a copy lies beside it
    FolderNotWritable, // the user folder itself cannot be written: nothing will be saved
};

// What the owner finds in the bytes of a file that was read.
// ValuesRefused: whole, but holding values the owner would write back changed.
enum class UserFileContent { Whole, Incomplete, Damaged, ValuesRefused };

enum class UserFileRead { Read, Missing, Failed };

class UserFile {
public:
    using Check = std::function<UserFileContent(const std::string& bytes)>;
    using Writer = std::function<bool(const std::string& path, const std::string& bytes)>;

    explicit UserFile(std::string path = {});

    // Reads the file and has check judge it; a damaged file is moved aside,
    // an incomplete one copied aside, an unreadable one left alone and locked.
    // Whatever went wrong is logged and registered as a notice.
    UserFileState load(const Check& check);
    // The bytes that load read (empty unless Whole or Incomplete).
    const std::string& bytes() const { return readBytes; }
    // Writes through a temporary file and a rename. False when the write
    // failed or the file on disk must stay as it is.
    bool save(const std::string& bytes);

    // An empty file is judged by check like any other, for a file whose
    // empty content is as damaged as a wrong one (a key).
    void setEmptyJudged(bool judged) { emptyJudged = judged; }

    bool mayWrite() const { return state_ != UserFileState::NotSetAside && state_ != UserFileState::Unreadable; }
    UserFileState state() const { return state_; }
    const std::string& path() const { return path_; }
    void setPath(std::string path);
    // Where the damaged file or its copy went; empty when nothing was set aside.
    const std::string& asidePath() const { return aside; }

    // Never throws: a folder in the file's place or any read error is Failed.
    static UserFileRead readAll(const std::string& path, std::string& bytes);
    // "<path>.broken", then "<path>.broken1", ...: never an existing copy.
    static std::string freeAsideName(const std::string& path);
    // Removes "<name>.tmp<pid>" and "<name>.broken<n>.tmp<pid>" of the given
    // names left by writers that no longer run (a save or a copy aside killed
    // half-way). Returns how many went.
    static int removeStaleTemporaries(const std::string& folder, const std::vector<std::string>& names);

    // Tests simulate a full disk here; null restores the real writer.
    static void setWriter(Writer writer);

private:
    std::string path_;
    std::string aside;
    std::string readBytes;
    UserFileState state_ = UserFileState::Missing;
    bool emptyJudged = false;
};

// A file the user must be told about, kept until the program shows it.
struct UserFileNotice {
    std::string path;
    std::string aside;
    UserFileState state;
};
std::vector<UserFileNotice>& userFileNotices();
// Notices a run could not show (it ended during its intro) are kept in a small
// markup file and told by the next run. Saving with no notices removes the
// file; loading adds what it holds to userFileNotices(), but not that a file
// was left as it was (unreadable, or not movable): the new start reads that
// file again and tells what it finds. A damaged file is set aside as any
// other. Both return false when the file could not be handled.
bool saveUntoldNotices(const std::string& path);
bool loadUntoldNotices(const std::string& path);

// A stored value and the one a save would write for it hold the same: equal
// text, or numbers of equal value ("12.50" is written "12.5").
bool sameStoredValue(const std::wstring& stored, const std::wstring& written);

// What a markup file holds that writing back what was read from it would drop
// or change: each attribute, text value and element of read missing from
// written (a damaged name) or written with another value; each as a line for
// the log. Elements of a name pair up in order.
std::vector<std::wstring> markupNotWrittenBack(const XMLNode& read, const XMLNode& written);

// A markup file's check: decoded, parsed whole into root (named rootName).
// A file cut before its closing tag is Incomplete, with what was read in root.
UserFileContent checkMarkupFile(const std::string& bytes, const std::wstring& rootName, XMLNode& root);

} // namespace Velkor
