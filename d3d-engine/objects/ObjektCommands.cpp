// The "OBJ_" console commands of the object manager and their completion.

#include "AppInfo.h"
#include "BaseObjekt.h"
#include "Camera.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "ObjektMouseEditor.h"
#include "SceneGraph.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <sstream>

namespace Velkor {
namespace {

constexpr const wchar_t* kNotFound = L"Objekt nicht gefunden!";

int argCount(const TypedConsoleCommand& typed) { return static_cast<int>(typed.args.size()); }

// True for an empty prefix, which every text begins with, and false when the text is shorter than
// the prefix, because compare then sees a shorter string. The comparison is case-sensitive, so
// callers that want to ignore case must lower both sides first.
bool beginsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A count typed by the user, held to what one command may make.
int cappedCount(int wanted, bool& capped) {
    // With a limit of 100, typing 250 yields 100 and sets the flag, while typing 100 yields 100
    // and leaves it clear. Zero and negative counts pass through unchanged; the copy loops then
    // simply do not run.
    capped = wanted > ObjektManager::copiesPerCommandLimit;
    return capped ? ObjektManager::copiesPerCommandLimit : wanted;
}

std::wstring cappedNote(bool capped) {
    return capped ? L"\nAnzahl auf " + std::to_wstring(ObjektManager::copiesPerCommandLimit) + L" begrenzt!" : L"";
}

// Returns a new element that belongs to the caller until it is passed to addChild. Only the
// transform is written, in contrast to objektElement, which lets the object write itself out in
// full.
XMLNode* transformElement(const wchar_t* name, BaseObjekt& object) {
    auto* element = new XMLNode(name);
    ObjektManager::writeTransform(*element, object);
    return element;
}

XMLNode* objektElement(BaseObjekt& object) {
    auto* element = new XMLNode(L"OBJEKT");
    object.writeToXml(*element);
    return element;
}

XMLNode* sourceElement(const std::wstring& name) {
    auto* source = new XMLNode(L"SRC_OBJECT");
    source->addAttribute(new XMLAttribute(L"NAME", name));
    source->addAttribute(new XMLAttribute(L"PROP", 1.0f));
    return source;
}

// Collects the INSTANZ children of one instance group. The base name is the name of the group's
// root, and it is left out where the caller does not want it in the file.
XMLNode* instancesElement(BaseObjekt& root, bool withBaseName) {
    auto* instances = new XMLNode(L"INSTANZEN");
    if (withBaseName) instances->addAttribute(new XMLAttribute(L"BASENAME", root.getName()));
    return instances;
}

} // namespace

// Both cappedCount and cappedNote read this variable instead of the constant, so the count used
// and the number shown to the user stay the same when it is changed at run time.
int ObjektManager::copiesPerCommandLimit = ObjektManager::kMaxCopiesPerCommand;

// Writes a finished tree below the user folder and tells the caller whether that worked. Failure
// texts are appended to the reply, so the lines already collected for each object survive, and
// callers add their own success line only on true. The path test comes first: a refused name
// neither creates the folder nor touches the disk.
bool ObjektManager::saveTree(const XMLNode& root, const std::wstring& path, std::wstring& reply) {
    if (!isSafeRelativePath(path)) {
        logWarning(L"Objektdatei " + path + L" liegt nicht im Benutzerordner");
        reply += L"\nDateiname ungültig: " + path;
        return false;
    }
    AppInfo& app = AppInfo::instance();
    app.createUserFolder();
    std::wstring folder = app.getUserFolder();
    // Adds the separator only if it is missing, so "data" and "data/" both lead to
    // "data/file.xml". An empty folder gets none, as a lone slash would turn the relative path
    // into an absolute one.
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    if (saveXMLNode(root, folder + path)) return true;
    logWarning(L"Objektdatei " + path + L" konnte nicht geschrieben werden");
    reply += L"\nDatei konnte nicht gespeichert werden: " + path;
    return false;
}

void ObjektManager::replyMissing(TypedConsoleCommand& typed) { typed.reply = kNotFound; }

// Offers the command to the mouse editor first and looks into the table below only if the editor
// did not take it. A name that appears in neither leaves the reply empty.
void ObjektManager::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    // The console's not-found text must not stand for a command that ran
    // without a reply of its own (a file that could not be read, a light).
    typed.reply.clear();
    if (editor_ && editor_->executeCommand(command, typed)) return;
    struct Handler {
        const wchar_t* name;
        void (ObjektManager::*run)(TypedConsoleCommand&);
    };
    // Adding a command takes a row here and a member function of the same signature. Names that
    // should complete their arguments must also be entered in completeCommand, which keeps its own
    // lists.
    static const Handler kHandlers[] = {
        {L"OBJ_SetPosition", &ObjektManager::commandSetPosition},
        {L"OBJ_SetScale", &ObjektManager::commandSetScale},
        {L"OBJ_SetRotationYawPitchRoll", &ObjektManager::commandSetRotationYawPitchRoll},
        {L"OBJ_SetRotationEuler", &ObjektManager::commandSetRotationEuler},
        {L"obj_SetRotationQuaternion", &ObjektManager::commandSetRotationQuaternion},
        {L"OBJ_Clone", &ObjektManager::commandClone},
        {L"OBJ_Remove", &ObjektManager::commandRemove},
        {L"OBJ_LoadFile", &ObjektManager::commandLoadFile},
        {L"OBJ_Remove_Last_Loaded", &ObjektManager::commandRemoveLastLoaded},
        {L"OBJ_EditCloneArray", &ObjektManager::commandCloneArray},
        {L"OBJ_EditCloneNTimes", &ObjektManager::commandCloneNTimes},
        {L"OBJ_SaveObjectTransform_Instances", &ObjektManager::commandSaveObjectTransformInstances},
        {L"OBJ_SaveObjectTransform", &ObjektManager::commandSaveObjectTransform},
        {L"OBJ_SaveObject", &ObjektManager::commandSaveObject},
        {L"OBJ_SaveObject_Instances", &ObjektManager::commandSaveObjectInstances},
        {L"OBJ_SaveAllVisibleObjects", &ObjektManager::commandSaveAllVisibleObjects},
        {L"OBJ_ToggleLicht", &ObjektManager::commandToggleLicht},
    };
    // The first matching row wins and ends the search, so at most one handler runs for each
    // command.
    for (const Handler& handler : kHandlers)
        if (command.isNamed(handler.name)) {
            (this->*handler.run)(typed);
            return;
        }
}

// ------------------------------------------------------------ transforms

void ObjektManager::commandSetPosition(TypedConsoleCommand& typed) {
    BaseObjekt* object = findObjekt(typed.argAsString(0));
    if (!object) return replyMissing(typed);
    if (argCount(typed) >= 3)
        object->setPosition({typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3)}, true);
    std::wostringstream reply;
    const D3DXVECTOR3& p = object->getPosition();
    reply << L"Objekt auf Position " << p.x << L" " << p.y << L" " << p.z;
    typed.reply = reply.str();
}

void ObjektManager::commandSetScale(TypedConsoleCommand& typed) {
    BaseObjekt* object = findObjekt(typed.argAsString(0));
    if (!object) return replyMissing(typed);
    if (argCount(typed) >= 3) object->setScale({typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3)});
    std::wostringstream reply;
    const D3DXVECTOR3& s = object->getScale();
    reply << L"Objekt skaliert auf " << s.x << L" " << s.y << L" " << s.z;
    typed.reply = reply.str();
}

void ObjektManager::commandSetRotationYawPitchRoll(TypedConsoleCommand& typed) {
    BaseObjekt* object = findObjekt(typed.argAsString(0));
    if (!object) return replyMissing(typed);
    if (argCount(typed) >= 3)
        object->setRotationYawPitchRoll({typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3)}, true);
    // Held by value, as the angles are shown in degrees through a getter of their own, while the
    // object's rotation itself is read as a quaternion elsewhere.
    const D3DXVECTOR3 angles = object->getRotationYawPitchRollDegrees();
    std::wostringstream reply;
    reply << L"Objekt rotiert auf Yaw: " << angles.x << L" Pitch: " << angles.y << L" Roll: " << angles.z;
    typed.reply = reply.str();
}

void ObjektManager::commandSetRotationEuler(TypedConsoleCommand& typed) {
    BaseObjekt* object = findObjekt(typed.argAsString(0));
    if (!object) return replyMissing(typed);
    if (argCount(typed) >= 3)
        object->setRotationEuler({typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3)}, true);
    const D3DXVECTOR3 angles = object->getRotationEulerDegrees();
    std::wostringstream reply;
    reply << L"Objekt rotiert auf Heading: " << angles.x << L" Attitude: " << angles.y << L" Bank: " << angles.z;
    typed.reply = reply.str();
}

void ObjektManager::commandSetRotationQuaternion(TypedConsoleCommand& typed) {
    BaseObjekt* object = findObjekt(typed.argAsString(0));
    if (!object) return replyMissing(typed);
    if (argCount(typed) >= 4) {
        D3DXQUATERNION q(typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3), typed.argAsFloat(4));
        // A rotation needs a quaternion of length one, and typed numbers seldom have it. Typing 0
        // 0 0 2, for example, is stored as 0 0 0 1.
        D3DXQuaternionNormalize(&q, &q);
        object->setRotationQuat(q, true);
    }
    const D3DXQUATERNION& q = object->getRotation();
    std::wostringstream reply;
    reply << L"Objekt rotiert auf x: " << q.x << L" y: " << q.y << L" z: " << q.z << L" w: " << q.w;
    typed.reply = reply.str();
}

// ------------------------------------------------------------ copies and removal

void ObjektManager::commandClone(TypedConsoleCommand& typed) {
    BaseObjekt* source = findObjekt(typed.argAsString(0));
    if (!source) return replyMissing(typed);
    BaseObjekt* copy = source->clone();
    if (!copy) {
        typed.reply = L"Objekt kann nicht kopiert werden!";
        return;
    }
    // The name must be set before addObjekt, which can turn the copy down; the reply then says
    // that the object already exists.
    copy->setName(typed.argAsString(1));
    typed.reply = addObjekt(copy, true) ? L"Objekt kopiert!" : L"Objekt existiert bereits!";
}

// Takes any number of names and answers with one line for each, in the order typed. Each name is
// looked up only when its turn comes, after the earlier removals have been done.
void ObjektManager::commandRemove(TypedConsoleCommand& typed) {
    std::wstring reply;
    for (int i = 0; i < argCount(typed); ++i) {
        if (i > 0) reply += L"\n";
        const std::wstring name = typed.argAsString(i);
        BaseObjekt* object = findObjekt(name);
        if (object && removeObjekt(object))
            reply += name + L" Objekt entfernt!";
        else
            reply += name + L" nicht gefunden!";
    }
    typed.reply = reply;
}

// Arguments are the file, then at index 1 whether to put the objects into the scene graph and at
// index 3 whether to take them out of the registry again. If the file cannot be loaded, the
// command ends with the empty reply set by executeCommand, and the list of last loaded objects
// stays as it was.
void ObjektManager::commandLoadFile(TypedConsoleCommand& typed) {
    std::vector<BaseObjekt*> created;
    if (!loadFile(typed.argAsString(0), created)) return;
    setLastLoaded(created);
    typed.reply = std::to_wstring(created.size()) + L" Objekte geladen";
    // Held while removed and added, so "del" with "toSG" works on live objects.
    for (BaseObjekt* object : created) object->incRefCount();
    // Removed and let go newest first, copies before their source (see removeNewestFirst).
    if (argCount(typed) > 3 && typed.argAsBool(3)) removeNewestFirst(created);
    // Adds all created objects, including those that the file's own lists kept out of the scene
    // graph while loading.
    if (argCount(typed) > 1 && typed.argAsBool(1))
        if (SceneGraph* graph = engineSceneGraph())
            for (BaseObjekt* object : created) graph->addObjekt(*object, true);
    // Gives back the references taken above. From here on an object lives only through whatever
    // else holds it, so none of these pointers may be used afterwards.
    for (auto object = created.rbegin(); object != created.rend(); ++object) (*object)->decRefCount();
}

void ObjektManager::commandRemoveLastLoaded(TypedConsoleCommand& typed) {
    // A copy of the list, because it is cleared before the removal runs and the loop still needs
    // the pointers.
    const std::vector<BaseObjekt*> objects = getLastLoaded();
    typed.reply = std::to_wstring(objects.size()) + L" Objekte entfernt";
    clearLastLoaded();
    removeNewestFirst(objects);
}

// A file's copies come after the objects they copy: taken away first, they
// leave their source without copies, and the source goes without handing
// them on to a new root (one hand-over of all the rest per copy otherwise).
void ObjektManager::removeNewestFirst(const std::vector<BaseObjekt*>& objects) {
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) removeObjekt(*object);
}

// Places copies in a row at equal steps. Five or more arguments give the step as three numbers;
// three or four name a target object, and the step is then the way from the original to that
// target.
void ObjektManager::commandCloneNTimes(TypedConsoleCommand& typed) {
    BaseObjekt* original = findObjekt(typed.argAsString(0));
    if (!original) return replyMissing(typed);
    bool capped = false;
    const int count = cappedCount(typed.argAsInt(1), capped);
    D3DXVECTOR3 offset(0, 0, 0);
    float firstFactor = 1;
    if (argCount(typed) >= 5) {
        offset = {typed.argAsFloat(2), typed.argAsFloat(3), typed.argAsFloat(4)};
    } else if (argCount(typed) >= 3) {
        if (BaseObjekt* target = findObjekt(typed.argAsString(2))) {
            offset = target->getPosition() - original->getPosition();
            // Step one is where the target already stands, so the copies begin at step two. With
            // the original at x = 0 and the target at x = 5 they land at 10, 15 and 20; a typed
            // step of 5 gives 5, 10 and 15.
            firstFactor = 2;
        }
    }
    SceneGraph* graph = engineSceneGraph();
    const D3DXVECTOR3 start = original->getPosition();
    for (int k = 0; k < count; ++k) {
        BaseObjekt* copy = original->clone();
        if (!copy) break;
        copy->setName(cloneName(*original, *copy));
        // Each position is worked out from the original's start and not from the previous copy, so
        // rounding errors do not build up along the row.
        copy->setPosition(start + offset * (firstFactor + static_cast<float>(k)), true);
        // The copy must be accepted by the registry before it enters the scene graph; one that was
        // turned down is not drawn.
        if (addObjekt(copy, true) && graph) graph->addObjekt(*copy, true);
    }
    typed.reply = L"erstellt!" + cappedNote(capped);
}

// Places copies in a row whose step is derived from the size of the original. The arguments are
// the name, the count, the spacing factor, the offset factor, the axis and the frame in which that
// axis is meant.
void ObjektManager::commandCloneArray(TypedConsoleCommand& typed) {
    BaseObjekt* original = findObjekt(typed.argAsString(0));
    if (!original) return replyMissing(typed);
    bool capped = false;
    const int count = cappedCount(typed.argAsInt(1), capped);
    const float factor = typed.argAsFloat(2);
    const float offsetFactor = typed.argAsFloat(3);
    D3DXVECTOR3 extent(0, 0, 0);
    // The world box of a turned object is larger than the object itself, so the size is measured
    // on a temporary copy with its rotation set to zero. The original is left untouched, and the
    // probe never enters the registry.
    if (BaseObjekt* probe = original->clone()) {
        probe->setRotationYawPitchRoll({0, 0, 0}, true);
        const Box3* box = probe->getWorldBox();
        extent = box->getMax() - box->getMin();
        // The extent has been copied out by now; the box pointer came from the probe and must not
        // be used after this release.
        probe->decRefCount();
    }
    const std::wstring axis = typed.argAsLowerString(4);
    // Keeps the size along the chosen axis and clears the other two. Any other word leaves all
    // three, which makes the row run along the diagonal of the box.
    if (axis == L"x") extent = {extent.x, 0, 0};
    if (axis == L"y") extent = {0, extent.y, 0};
    if (axis == L"z") extent = {0, 0, extent.z};
    const std::wstring frameName = typed.argAsLowerString(5);
    D3DXMATRIX frame;
    if (frameName == L"cam") {
        if (Camera* camera = CameraManager::getInstance().getActiveCamera()) {
            D3DXMATRIX cameraMatrix;
            camera->getCameraMatrix(&cameraMatrix);
            if (!D3DXMatrixInverse(&frame, nullptr, &cameraMatrix)) frame = D3DXMATRIX();
        }
    } else if (frameName != L"world") {
        // Every word besides "cam" and "world" selects the original's own rotation, which turns
        // the unrotated extent into the direction the object's axes have in the world.
        D3DXMatrixRotationQuaternion(&frame, &original->getRotation());
    }
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&direction, &extent, &frame);
    SceneGraph* graph = engineSceneGraph();
    const D3DXVECTOR3 start = original->getPosition();
    for (int i = 0; i < count; ++i) {
        BaseObjekt* copy = original->clone();
        if (!copy) break;
        copy->setName(cloneName(*original, *copy));
        // With a step of 4 along x, a factor of 1 and an offset factor of 1, the copies stand 4, 8
        // and 12 from the original. An offset factor of 0 would put the first copy exactly on the
        // original.
        copy->setPosition(start + direction * (static_cast<float>(i) * factor + offsetFactor), true);
        if (addObjekt(copy, true) && graph) graph->addObjekt(*copy, true);
    }
    typed.reply = L"erstellt!" + cappedNote(capped);
}

void ObjektManager::commandToggleLicht(TypedConsoleCommand& typed) {
    BaseObjekt* object = findObjekt(typed.argAsString(0));
    if (!object) return;
    if (typed.argAsBool(1))
        object->attachLights();
    else
        object->detachLights();
}

// ------------------------------------------------------------ saving

void ObjektManager::commandSaveObjectTransform(TypedConsoleCommand& typed) {
    XMLNode root(L"TRANSFORMS");
    std::wstring reply;
    for (int i = 1; i < argCount(typed); ++i) {
        if (i > 1) reply += L"\n";
        const std::wstring name = typed.argAsString(i);
        if (BaseObjekt* object = findObjekt(name)) {
            root.addChild(transformElement(L"INSTANZ", *object));
            reply += object->getName() + L"  wird gespeichert!";
        } else {
            reply += name + L" nicht gefunden!";
        }
    }
    if (saveTree(root, typed.argAsString(0), reply)) reply += L"\nDaten gespeichert!";
    typed.reply = reply;
}

void ObjektManager::commandSaveObjectTransformInstances(TypedConsoleCommand& typed) {
    XMLNode root(L"TRANSFORMS");
    std::wstring reply;
    for (int i = 1; i < argCount(typed); ++i) {
        if (i > 1) reply += L"\n";
        const std::wstring name = typed.argAsString(i);
        BaseObjekt* object = findObjekt(name);
        // Any member of an instance group may be named, since the save works from the group's
        // root. Naming a copy therefore saves the same group as naming its source.
        BaseObjekt* instanceRoot = object ? object->getInstanceRoot() : nullptr;
        if (!instanceRoot) {
            reply += name + L" nicht gefunden!";
            continue;
        }
        XMLNode* instances = instancesElement(*instanceRoot, true);
        // Kept in a local variable so that the table outlives the loop; a range-for over entries()
        // of a temporary could be left with a dangling reference.
        const InstanceTable table = instanceRoot->getInstances();
        for (const auto& entry : table.entries()) instances->addChild(transformElement(L"INSTANZ", *entry.second));
        root.addChild(instances);
        reply += instanceRoot->getName() + L" " + std::to_wstring(instanceRoot->instanceTable().size()) +
                 L" werden gespeichert!";
    }
    if (saveTree(root, typed.argAsString(0), reply)) reply += L"\nDaten gespeichert!";
    typed.reply = reply;
}

void ObjektManager::commandSaveObject(TypedConsoleCommand& typed) {
    XMLNode root(L"OBJEKTE");
    std::wstring reply;
    int saved = 0;
    for (int i = 1; i < argCount(typed); ++i) {
        const std::wstring name = typed.argAsString(i);
        if (BaseObjekt* object = findObjekt(name)) {
            root.addChild(objektElement(*object));
            ++saved;
        } else {
            if (i > 1) reply += L"\n";
            reply += name + L" nicht gefunden!";
        }
    }
    // saveTree has to stay on the left of the &&, or the file would not be written when nothing
    // was found. The count decides only whether the success line is added.
    if (saveTree(root, typed.argAsString(0), reply) && saved > 0) reply += L"\nObjekt gespeichert!";
    typed.reply = reply;
}

// Saves the group of one named object. The root is written as a full OBJEKT in each mode. Mode 1
// adds the instances as bare transforms in a list beside it, mode 2 wraps that list in an
// OBJEKT_ANORDNUNG that names the source, and any other value writes each instance as a full
// OBJEKT.
void ObjektManager::commandSaveObjectInstances(TypedConsoleCommand& typed) {
    XMLNode root(L"OBJEKTE");
    std::wstring reply;
    const std::wstring name = typed.argAsString(1);
    BaseObjekt* object = findObjekt(name);
    BaseObjekt* instanceRoot = object ? object->getInstanceRoot() : nullptr;
    if (!instanceRoot) {
        reply = name + L" nicht gefunden!";
    } else {
        const int mode = typed.argAsInt(2);
        const auto entries = instanceRoot->getInstances().entries();
        root.addChild(objektElement(*instanceRoot));
        if (mode == 1) {
            XMLNode* instances = instancesElement(*instanceRoot, true);
            for (const auto& entry : entries) instances->addChild(transformElement(L"INSTANZ", *entry.second));
            root.addChild(instances);
        } else if (mode == 2) {
            auto* arrangement = new XMLNode(L"OBJEKT_ANORDNUNG");
            arrangement->addChild(sourceElement(instanceRoot->getName()));
            XMLNode* instances = instancesElement(*instanceRoot, true);
            for (const auto& entry : entries) instances->addChild(transformElement(L"INSTANZ", *entry.second));
            arrangement->addChild(instances);
            root.addChild(arrangement);
        } else {
            for (const auto& entry : entries) root.addChild(objektElement(*entry.second));
        }
        // One is added for the root, which is written in addition to the entries: three entries
        // are reported as 4.
        reply = instanceRoot->getName() + L" " + std::to_wstring(entries.size() + 1) + L" werden gespeichert!";
    }
    if (saveTree(root, typed.argAsString(0), reply) && instanceRoot) reply += L"\nObjekte gespeichert!";
    typed.reply = reply;
}

// Walks the registry group by group. Mode is a pair of bits: 1 writes the source of each group as
// a full OBJEKT, and 2 writes the instances as full objects instead of as transforms in an
// arrangement. Mode 0 thus gives arrangements alone, and mode 3 gives full objects throughout.
// Arguments from index 2 on are names to leave out.
void ObjektManager::commandSaveAllVisibleObjects(TypedConsoleCommand& typed) {
    const int mode = typed.argAsInt(1);
    std::vector<std::wstring> excluded;
    for (int i = 2; i < argCount(typed); ++i) excluded.push_back(typed.argAsString(i));
    XMLNode root(L"OBJEKTE");
    std::vector<BaseObjekt*> work;
    collectObjekte(std::wstring(), work);
    // The loop below dereferences each item without a test, so null entries have to go first.
    work.erase(std::remove(work.begin(), work.end(), nullptr), work.end());
    while (!work.empty()) {
        BaseObjekt* object = work.front();
        work.erase(work.begin());
        BaseObjekt* source = object->getInstanceRoot();
        if (!source) continue;
        // The exclusion list and the scene graph test apply to the instances below, not to the
        // source, which is written once for its group.
        if (mode & 1) root.addChild(objektElement(*source));
        XMLNode* arrangement = nullptr;
        XMLNode* instances = nullptr;
        int count = 0;
        if (!(mode & 2)) {
            arrangement = new XMLNode(L"OBJEKT_ANORDNUNG");
            arrangement->addChild(sourceElement(source->getName()));
            instances = instancesElement(*source, false);
            arrangement->addChild(instances);
        }
        const InstanceTable table = source->getInstances();
        for (const auto& entry : table.entries()) {
            BaseObjekt* instance = entry.second;
            // Takes the members of this group off the work list so that the group is written once.
            // From A, A1, A2, B, where A1 and A2 are copies of A, only B is left after the first
            // round. The source is dropped too, because the round may have started from a copy.
            // This must stay ahead of the tests below, or a skipped instance would bring the group
            // up again.
            work.erase(std::remove_if(work.begin(), work.end(),
                                      [&](BaseObjekt* item) { return item == instance || item == source; }),
                       work.end());
            if (std::find(excluded.begin(), excluded.end(), instance->getName()) != excluded.end()) continue;
            // Visible here means being in a scene graph and having a node there; whether the
            // camera sees the object plays no part.
            if (!instance->getSceneGraph() || !instance->getSceneNode()) continue;
            if (mode & 2) {
                root.addChild(objektElement(*instance));
            } else {
                instances->addChild(transformElement(L"INSTANZ", *instance));
                ++count;
            }
        }
        if (arrangement) {
            // An arrangement whose instances were all skipped would be an empty element, so it is
            // dropped. It was never handed to the root, which is why it has to be deleted here.
            if (count > 0)
                root.addChild(arrangement);
            else
                delete arrangement;
        }
    }
    std::wstring reply;
    if (saveTree(root, typed.argAsString(0), reply)) reply = L"\nObjekte gespeichert!";
    typed.reply = reply;
}

// ------------------------------------------------------------ completion

void ObjektManager::completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
    const int typedArgs = argCount(typed);
    // Read once and shared by the blocks below through matching, which filters this list by
    // prefix.
    const std::vector<std::wstring> registryNames = names();
    auto matching = [&](const std::wstring& prefix) {
        std::vector<std::wstring> found;
        for (const std::wstring& name : registryNames)
            if (beginsWith(name, prefix)) found.push_back(name);
        return found;
    };
    auto named = [&typed](std::initializer_list<const wchar_t*> commandNames) {
        return std::any_of(commandNames.begin(), commandNames.end(),
                           [&typed](const wchar_t* name) { return typed.isNamed(name); });
    };
    // The first group completes a name at any argument count; the second stops at two arguments,
    // because there a number or a switch follows the name.
    if (named({L"OBJ_Clone", L"OBJ_Remove", L"OBJ_SetScale", L"OBJ_SetRotationYawPitchRoll", L"OBJ_SetRotationEuler",
               L"obj_SetRotationQuaternion", L"OBJ_SetPosition", L"OBJ_SetEditObject", L"OBJ_EditCopyTransforms"}) ||
        (named({L"OBJ_EditCloneNTimes", L"OBJ_EditCloneArray", L"OBJ_ToggleLicht"}) && typedArgs < 2)) {
        for (const std::wstring& name : matching(typed.argAsString(0))) candidates.push_back(name);
    }
    if (named({L"OBJ_SaveObject", L"OBJ_SaveObjectTransform", L"OBJ_SaveObjectTransform_Instances",
               L"OBJ_SaveObject_Instances"}) &&
        typedArgs >= 2) {
        for (const std::wstring& name : matching(typed.argAsString(1)))
            candidates.push_back(typed.argAsString(0) + L" " + name);
    }
    // The third argument can be the name of a target object. With more arguments typed, the user
    // is entering a numeric step, and names would be of no use.
    if (typed.isNamed(L"OBJ_EditCloneNTimes") && (typedArgs == 2 || typedArgs == 3)) {
        for (const std::wstring& name : matching(typed.argAsString(2)))
            candidates.push_back(typed.argAsString(0) + L" " + typed.argAsString(1) + L" " + name);
    }
    if (typed.isNamed(L"OBJ_SetEditMode")) {
        // The prefix is lowered because the mode words are in lower case: "MO" finds
        // mouse_local_space, move and move_cam_space.
        const std::wstring prefix = typed.argAsLowerString(0);
        for (const wchar_t* mode : {L"none", L"mouse_local_space", L"move", L"move_cam_space", L"scale", L"rotate",
                                    L"velo"})
            if (beginsWith(mode, prefix)) candidates.push_back(mode);
    }
    if (editor_) editor_->completeCommand(typed, candidates);
}

} // namespace Velkor
