#pragma once
// The type factory behind object files: each class registers the "TYPE" word
// it answers to; unknown words (and none) build the default class.

#include <functional>
#include <string>
#include <vector>

namespace Velkor {

class BaseObjekt;
class ObjektManager;
class XMLNode;

// Builds one object from its "OBJEKT" element (reference count 1), or null.
using ObjektCreator = std::function<BaseObjekt*(const XMLNode& element, ObjektManager* owner)>;

// Files a class under its type word (compared exactly); a second
// registration of a word replaces the first.
void registerObjektType(const std::wstring& typeWord, ObjektCreator creator);
// The class built for unknown and missing type words (the mesh object).
void setDefaultObjektType(ObjektCreator creator);
bool isObjektTypeRegistered(const std::wstring& typeWord);
std::vector<std::wstring> registeredObjektTypes();

// Builds the class the element's "TYPE" names; null when nothing answers.
BaseObjekt* createObjektFromXml(const XMLNode& element, ObjektManager* owner);

// Loader state the terrain readers consult while a file loads.
struct ObjektLoaderState {
    bool makeHeightMaps = false;       // "MAKE_CLIPMAP_2_HEIGHTMAP" of the file being loaded
    bool clipmapAsHeightMap = false;   // set just before a height map is built
    std::wstring heightMapEffectName;  // "HEIGHTMAP_EFFECT", kept across loads
};
ObjektLoaderState& objektLoaderState();

// A class whose registration lives in a static initialiser of its own file:
// the object library names it in its link options so the file is kept.
#define VELKOR_REGISTER_OBJEKT_TYPE(symbol, word, Class)                                                \
    extern "C" const bool symbol = (::Velkor::registerObjektType(                                      \
                                        word,                                                          \
                                        [](const ::Velkor::XMLNode& element, ::Velkor::ObjektManager* owner) \
                                            -> ::Velkor::BaseObjekt* { return new Class(element, owner); }), \
                                    true)

} // namespace Velkor
