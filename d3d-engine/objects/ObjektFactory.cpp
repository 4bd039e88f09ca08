/*
 * Turns an object element into an object by looking up its TYPE word in a map of creator functions
 * and calling the one found, or the fallback for an unknown or absent word. Registration and
 * creation share one table, so types must be registered before the files that use them are loaded.
 */
#include "ObjektFactory.h"

#include "BaseObjekt.h"
#include "XMLNode.h"

#include <map>

namespace Velkor {
namespace {

struct FactoryTable {
    std::map<std::wstring, ObjektCreator> creators;
    ObjektCreator fallback;
};

// Built on first use, so registrations made from static initialisers elsewhere find it ready in
// whatever order they run.
FactoryTable& table() {
    static FactoryTable factory;
    return factory;
}

} // namespace

void registerObjektType(const std::wstring& typeWord, ObjektCreator creator) {
    table().creators[typeWord] = std::move(creator);
}

void setDefaultObjektType(ObjektCreator creator) { table().fallback = std::move(creator); }

bool isObjektTypeRegistered(const std::wstring& typeWord) { return table().creators.count(typeWord) != 0; }

std::vector<std::wstring> registeredObjektTypes() {
    std::vector<std::wstring> words;
    for (const auto& entry : table().creators) words.push_back(entry.first);
    return words;
}

BaseObjekt* createObjektFromXml(const XMLNode& element, ObjektManager* owner) {
    std::wstring typeWord;
    if (const XMLAttribute* type = element.findAttribute(L"TYPE")) typeWord = type->getValue();
    // Cleared for each object, so the mark set for one converted clipmap does not carry over to
    // the next height map.
    objektLoaderState().clipmapAsHeightMap = false;
    if (typeWord == L"CLIPMAP" && objektLoaderState().makeHeightMaps) {
        objektLoaderState().clipmapAsHeightMap = true;
        typeWord = L"HEIGHTMAP";
    }
    auto found = table().creators.find(typeWord);
    const ObjektCreator& creator = found != table().creators.end() ? found->second : table().fallback;
    return creator ? creator(element, owner) : nullptr;
}

ObjektLoaderState& objektLoaderState() {
    static ObjektLoaderState state;
    return state;
}

} // namespace Velkor
