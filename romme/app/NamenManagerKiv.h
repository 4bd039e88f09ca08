#pragma once
// The names of the computer and human players by number, and the first names
// random names are drawn from. Filled from the shipped name file, then from
// the user's own copy, which the program writes when it ends.

#include "UserFile.h"

#include <string>
#include <vector>

class NamenManagerKiv {
public:
    static NamenManagerKiv& instance();

    // Merges a name file's tree into the lists.
    void read(const Velkor::XMLNode& root);
    // Adds NAMEN_CPU and NAMEN_HUMAN with the current lists.
    void write(Velkor::XMLNode& element) const;
    // The user's own list file, through the user-file rules: a damaged one
    // is set aside, an unreadable one is kept and not saved over.
    void loadUserFile(const std::wstring& path);
    // Written to a temporary name and renamed; false when that failed or the
    // file must stay as it is.
    bool save(const std::wstring& path);
    bool didSaveFail() const { return saveFailed; }
    const Velkor::UserFile& getUserFile() const { return userFile; }
    // The system's error of the failed save (0: the file was kept unread).
    int getSaveError() const { return saveError; }

    // Any index; an empty list answers a random name.
    std::wstring getCpuName(unsigned index) const;
    std::wstring getHumanName(unsigned index) const;
    void setCpuName(unsigned index, const std::wstring& name);
    void setHumanName(unsigned index, const std::wstring& name);
    std::wstring randomName() const;

    const std::vector<std::wstring>& getCpuNames() const { return cpuNames; }
    const std::vector<std::wstring>& getHumanNames() const { return humanNames; }
    const std::vector<std::wstring>& getVornamen() const { return vornamen; }

    // Empties every list (tests).
    void clear();

private:
    NamenManagerKiv() = default;

    std::vector<std::wstring> vornamen;
    std::vector<std::wstring> nachnamen;
    std::vector<std::wstring> cpuNames;
    std::vector<std::wstring> humanNames;
    unsigned anzNamenCpu = 0;
    unsigned anzNamenHuman = 0;
    Velkor::UserFile userFile;
    bool saveFailed = false;
    int saveError = 0;
};
