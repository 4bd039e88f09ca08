// Loading object files into the registry and the scene graph.

#include "AppInfo.h"
#include "BaseObjekt.h"
#include "Files.h"
#include "ObjektMouseEditor.h"
#include "TextCodec.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "SceneGraph.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>

namespace Velkor {
namespace {

// Gathers the values of the child's attributes and ignores their names. A missing child gives an
// empty list.
std::vector<std::wstring> textItems(const XMLNode& root, const wchar_t* childName) {
    std::vector<std::wstring> items;
    if (const XMLNode* child = root.findChild(childName))
        for (unsigned i = 0; i < child->getPropertyCount(); ++i) items.push_back(child->getProperty(i)->getValue());
    return items;
}

bool listed(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Works in fixed passes: create and register the objects, run their setup phases, insert them into
// the scene graph, then read the arrangements. The result holds objects and copies in that order,
// which removeNewestFirst relies on.
std::vector<BaseObjekt*> ObjektManager::loadObjekte(const XMLNode& root) {
    ObjektLoaderState& state = objektLoaderState();
    // The state is shared between loads, so the switch from the previous file must be reset before
    // this one is read.
    state.makeHeightMaps = false;
    readBool(root, L"MAKE_CLIPMAP_2_HEIGHTMAP", state.makeHeightMaps);
    if (state.makeHeightMaps) readText(root, L"HEIGHTMAP_EFFECT", state.heightMapEffectName);

    std::vector<BaseObjekt*> result;
    unsigned phases = 0;
    for (const XMLNode* child : root.children) {
        if (!child || child->name != L"OBJEKT") continue;
        BaseObjekt* object = createObjektFromXml(*child, this);
        if (!object) continue;
        if (!addObjekt(object, true)) continue;
        result.push_back(object);
        phases = std::max(phases, object->getSetupPhaseCount());
    }
    const std::vector<std::wstring> addList = textItems(root, L"ADD_2_SCENEGRAPH");
    const std::vector<std::wstring> dontList = textItems(root, L"DONTADD_2_SCENEGRAPH");
    // Every object finishes a phase before the next one starts: for A and B with two phases the
    // order is A0, B0, A1, B1. An object with fewer phases is still called with the higher
    // numbers.
    for (unsigned phase = 0; phase < phases; ++phase) {
        const int phaseNumber = static_cast<int>(phase);
        for (BaseObjekt* object : result) object->onDeviceState(phaseNumber);
    }
    SceneGraph* graph = engineSceneGraph();
    for (BaseObjekt* object : result) {
        bool insert = object->getInsertInSceneGraph();
        if (listed(dontList, object->getName())) insert = false;
        // Tested last, so a name on both lists is inserted.
        if (listed(addList, object->getName())) insert = true;
        if (insert && graph) graph->addObjekt(*object, true);
    }
    // A second pass over the children, so an arrangement may stand ahead of its source in the
    // file.
    for (const XMLNode* child : root.children) {
        if (!child || child->name != L"OBJEKT_ANORDNUNG") continue;
        const std::vector<BaseObjekt*> copies = readArrangement(*child);
        result.insert(result.end(), copies.begin(), copies.end());
    }
    // The lists of physics objects are read and have no effect here.
    return result;
}

// On failure the caller's list is left untouched; on success it is replaced, not extended.
bool ObjektManager::loadFile(const std::wstring& path, std::vector<BaseObjekt*>& created) {
    if (!isSafeRelativePath(path)) {
        logWarning(L"Objektdatei " + path + L" liegt nicht im Benutzer- oder Datenordner");
        return false;
    }
    // A file saved by the user comes before a data file of the same name.
    const std::string saved = resolveOnDisk(AppInfo::instance().getUserFolder(), path);
    XMLNode root;
    // An empty result means that the user folder has no such file, and the path is then passed on
    // as given.
    if (!loadXMLNode(root, saved.empty() ? path : utf8ToWide(saved), 0)) {
        logWarning(L"Objektdatei " + path + L" nicht lesbar");
        return false;
    }
    created = loadObjekte(root);
    return true;
}

} // namespace Velkor
