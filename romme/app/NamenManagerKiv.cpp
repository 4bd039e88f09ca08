/*
 * Keeps the names offered for computer and human players, together with the pools random names
 * come from. read fills the lists from markup and tops them up to the counts the file asks for;
 * loadUserFile then reads the player's own file through the same method. Only the two player lists
 * are written back, so the pools must come from a read. Names pass through cleanPlayerName when
 * read or set.
 */
#include "NamenManagerKiv.h"

#include "PlayerNames.h"
#include "Random.h"
#include "TextCodec.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <cerrno>

namespace {

// Topping a list up beyond this would only be a damaged file asking for
// millions of names.
constexpr unsigned MAX_LIST_LENGTH = 100;

void appendItems(const Velkor::XMLNode* node, std::vector<std::wstring>& list) {
    for (const Velkor::XMLProperty* item : node->properties)
        if (item)
            list.push_back(cleanPlayerName(item->getValue()));
}

Velkor::XMLNode* listNode(const wchar_t* name, const std::vector<std::wstring>& list) {
    auto* node = new Velkor::XMLNode(name);
    for (const std::wstring& entry : list)
        node->addProperty(new Velkor::XMLProperty(entry));
    return node;
}

} // namespace

NamenManagerKiv& NamenManagerKiv::instance() {
    static NamenManagerKiv names;
    return names;
}

void NamenManagerKiv::clear() {
    vornamen.clear();
    nachnamen.clear();
    cpuNames.clear();
    humanNames.clear();
    anzNamenCpu = anzNamenHuman = 0;
    userFile.setPath({});
    saveFailed = false;
}

void NamenManagerKiv::read(const Velkor::XMLNode& root) {
    // The pools grow with each read, while the player lists below are replaced, and only when
    // their section is present.
    if (const Velkor::XMLNode* node = root.findChild(L"VORNAMEN"))
        appendItems(node, vornamen);
    if (const Velkor::XMLNode* node = root.findChild(L"NACHNAMEN"))
        appendItems(node, nachnamen);
    if (const Velkor::XMLNode* node = root.findChild(L"NAMEN_CPU")) {
        cpuNames.clear();
        appendItems(node, cpuNames);
    }
    if (const Velkor::XMLNode* node = root.findChild(L"NAMEN_HUMAN")) {
        humanNames.clear();
        appendItems(node, humanNames);
    }
    if (const Velkor::XMLAttribute* count = root.findAttribute(L"ANZ_NAMEN_CPU"))
        anzNamenCpu = std::min(count->asUnsigned(), MAX_LIST_LENGTH);
    if (const Velkor::XMLAttribute* count = root.findAttribute(L"ANZ_NAMEN_HUMAN"))
        anzNamenHuman = std::min(count->asUnsigned(), MAX_LIST_LENGTH);
    // This comes after the pools are read, as randomName draws from them. A count of 4 with one
    // stored name adds three; a longer list is not cut.
    while (cpuNames.size() < anzNamenCpu)
        cpuNames.push_back(randomName());
    while (humanNames.size() < anzNamenHuman)
        humanNames.push_back(randomName());
}

void NamenManagerKiv::write(Velkor::XMLNode& element) const {
    element.addChild(listNode(L"NAMEN_CPU", cpuNames));
    element.addChild(listNode(L"NAMEN_HUMAN", humanNames));
}

void NamenManagerKiv::loadUserFile(const std::wstring& path) {
    userFile.setPath(Velkor::wideToUtf8(path));
    saveFailed = false;
    Velkor::XMLNode root;
    const Velkor::UserFileState state = userFile.load(
        [&](const std::string& bytes) { return Velkor::checkMarkupFile(bytes, L"NAMEN", root); });
    // In any other state the lists stay as they were before the call.
    if (state == Velkor::UserFileState::Whole || state == Velkor::UserFileState::Incomplete) read(root);
}

bool NamenManagerKiv::save(const std::wstring& path) {
    const std::string narrow = Velkor::wideToUtf8(path);
    if (userFile.path() != narrow) userFile.setPath(narrow);
    Velkor::XMLNode root(L"NAMEN");
    write(root);
    saveFailed = !userFile.save(Velkor::markupFileBytes(root));
    // errno is taken right after the save, before another call can change it.
    saveError = saveFailed ? errno : 0;
    return !saveFailed;
}

std::wstring NamenManagerKiv::getCpuName(unsigned index) const {
    if (cpuNames.empty())
        return randomName();
    // The index wraps around: with three names, index 4 gives the second. An empty list yields a
    // random name, which may differ from call to call.
    return cpuNames[index % cpuNames.size()];
}

std::wstring NamenManagerKiv::getHumanName(unsigned index) const {
    if (humanNames.empty())
        return randomName();
    return humanNames[index % humanNames.size()];
}

void NamenManagerKiv::setCpuName(unsigned index, const std::wstring& name) {
    // Unlike the getter, an index past the end does not wrap; the name is dropped.
    if (index < cpuNames.size())
        cpuNames[index] = cleanPlayerName(name);
}

void NamenManagerKiv::setHumanName(unsigned index, const std::wstring& name) {
    if (index < humanNames.size())
        humanNames[index] = cleanPlayerName(name);
}

std::wstring NamenManagerKiv::randomName() const {
    // Guards the modulo below, which would divide by zero on an empty pool.
    if (vornamen.empty())
        return L"Noname";
    return vornamen[Velkor::kissRandom() % vornamen.size()];
}
