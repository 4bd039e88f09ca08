/*
 * Keeps world objects by name and draws their bounding boxes. A hash map leads from name to object
 * and a list holds the names in order of entry; both change together. The registry owns one
 * reference to each listed object and listens to its signals, so a rename or the object's death
 * updates the entry. The manager adds an edit object with a reference of its own, a list of last
 * loaded objects without references, and buffers released and rebuilt with the device. The editor
 * factory must be set before the manager is constructed.
 */
#include "ObjektManager.h"

#include "BaseObjekt.h"
#include "Camera.h"
#include "DisplayDevice.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "RenderDevice.h"
#include "SceneGraph.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <sstream>
#include <unordered_map>

namespace Velkor {

// ------------------------------------------------------------ registry

// Objects are released newest first: copies go before the object they were
// copied from, which then has no copies left to hand on to a new root (a
// hand-over per released root made taking many copies away quadratic).
template <typename T>
MySingleObjektManager<T>::~MySingleObjektManager() {
    // Objects left go without a virtual call: the derived part is gone.
    for (auto name = order_.rbegin(); name != order_.rend(); ++name) {
        // Placeholder entries hold null and have no reference to give back. Disconnecting comes
        // first, as a dying object would otherwise signal into a registry that is being torn down.
        auto found = registry_.find(*name);
        if (found == registry_.end() || !found->second.object) continue;
        disconnectFrom(found->second.object);
        found->second.object->decRefCount();
    }
    registry_.clear();
    order_.clear();
}

template <typename T>
void MySingleObjektManager<T>::connectTo(T object) {
    object->destroyed.connect(this, &MySingleObjektManager::onObjektDestroyed);
    object->nameChanged.connect(this, &MySingleObjektManager::onObjektNameChanged);
}

template <typename T>
void MySingleObjektManager<T>::disconnectFrom(T object) {
    object->destroyed.disconnect(this);
    object->nameChanged.disconnect(this);
}

// The entry stores its list position for eraseEntry. Callers must check that the name is free:
// emplace would refuse a taken one, but the list would already have grown.
template <typename T>
void MySingleObjektManager<T>::enter(const std::wstring& name, T object) {
    registry_.emplace(name, Entry{object, order_.insert(order_.end(), name)});
}

// The list node goes first because its position is stored in the map entry erased next. Releasing
// the object and cutting its connections is left to the callers.
template <typename T>
void MySingleObjektManager<T>::eraseEntry(const std::wstring& name) {
    auto found = registry_.find(name);
    if (found == registry_.end()) return;
    order_.erase(found->second.place);
    registry_.erase(found);
}

// With adopt the caller's reference passes to the registry, and on refusal of a taken name it is
// released at once. Without adopt the caller keeps its own and the registry takes another on
// success. A name is taken only if its entry holds an object.
template <typename T>
bool MySingleObjektManager<T>::addObjekt(T object, bool adopt) {
    if (!object) return false;
    const std::wstring name = object->getName();
    auto found = registry_.find(name);
    if (found != registry_.end() && found->second.object) {
        if (adopt) object->decRefCount();
        return false;
    }
    // A placeholder made by getObjektEntry is filled in place, so the object gets the position its
    // name was given then.
    if (found == registry_.end())
        enter(name, object);
    else
        found->second.object = object;
    if (!adopt) object->incRefCount();
    connectTo(object);
    return true;
}

template <typename T>
T MySingleObjektManager<T>::findObjekt(const std::wstring& name) const {
    auto found = registry_.find(name);
    return found == registry_.end() ? nullptr : found->second.object;
}

// The current name is tried first, a single lookup. The walk finds an object still listed under an
// old name because its new one was taken. The result points at the map's key, so it is valid only
// until that entry is erased.
template <typename T>
const std::wstring* MySingleObjektManager<T>::listedNameOf(const NamedObject* object) const {
    if (!object) return nullptr;
    auto found = registry_.find(object->getName());
    if (found != registry_.end() && static_cast<const NamedObject*>(found->second.object) == object)
        return &found->first;
    for (const auto& entry : registry_)
        if (entry.second.object && static_cast<const NamedObject*>(entry.second.object) == object) return &entry.first;
    return nullptr;
}

template <typename T>
bool MySingleObjektManager<T>::removeObjektByName(const std::wstring& name) {
    auto found = registry_.find(name);
    if (found == registry_.end()) return false;
    T object = found->second.object;
    eraseEntry(name);
    if (object) {
        disconnectFrom(object);
        object->decRefCount();
    }
    return true;
}

// The entry that holds the object, which a rename to a taken name leaves
// under the old name; an object that is not listed is not released.
template <typename T>
bool MySingleObjektManager<T>::removeObjekt(T object) {
    const std::wstring* listed = listedNameOf(object);
    if (!listed) return false;
    eraseEntry(std::wstring(*listed));
    disconnectFrom(object);
    object->decRefCount();
    return true;
}

// Works in separate passes: gather, empty the registry, disconnect all, then release. Whatever
// runs during a release sees an empty registry, and no dying object signals back here. Until its
// turn each object is kept alive by the registry's reference.
template <typename T>
void MySingleObjektManager<T>::removeAllObjekte() {
    std::vector<T> objects;
    objects.reserve(registry_.size());
    for (auto name = order_.rbegin(); name != order_.rend(); ++name)
        if (T object = registry_[*name].object) objects.push_back(object);
    registry_.clear();
    order_.clear();
    for (T object : objects) disconnectFrom(object);
    for (T object : objects) object->decRefCount();
}

// Appends to out without clearing it. The filter is a case-sensitive substring: "Baum" matches
// "Baum_INSTANZ_7" but not "baum". An empty filter takes placeholders too, so out may then receive
// null pointers.
template <typename T>
size_t MySingleObjektManager<T>::collectObjekte(const std::wstring& filter, std::vector<T>& out) const {
    if (filter.empty()) {
        for (const std::wstring& name : order_) out.push_back(registry_.at(name).object);
        return order_.size();
    }
    size_t count = 0;
    for (const std::wstring& name : order_) {
        T object = registry_.at(name).object;
        if (object && name.find(filter) != std::wstring::npos) {
            out.push_back(object);
            ++count;
        }
    }
    return count;
}

// Reserves an unknown name with a null object, which size() and names() count from then on and
// addObjekt can fill later. Null therefore also comes back for an existing placeholder.
template <typename T>
T MySingleObjektManager<T>::getObjektEntry(const std::wstring& name) {
    auto found = registry_.find(name);
    if (found != registry_.end()) return found->second.object;
    enter(name, nullptr);
    return nullptr;
}

// Runs from the dying object's own signal, so no reference is released here; only the entry and
// the connections go.
template <typename T>
void MySingleObjektManager<T>::onObjektDestroyed(NamedObject* object) {
    if (const std::wstring* listed = listedNameOf(object)) eraseEntry(std::wstring(*listed));
    object->destroyed.disconnect(this);
    object->nameChanged.disconnect(this);
}

// The renamed object moves to the end of the order: with A, B, C listed, renaming A to D gives B,
// C, D. If the new name already has an entry, even a placeholder, nothing moves and the object
// stays listed under its old name.
template <typename T>
void MySingleObjektManager<T>::onObjektNameChanged(NamedObject* object, const std::wstring& newName,
                                                   const std::wstring& oldName) {
    auto old = registry_.find(oldName);
    if (old == registry_.end() || static_cast<NamedObject*>(old->second.object) != object) return;
    if (registry_.count(newName)) return;
    T held = old->second.object;
    eraseEntry(oldName);
    enter(newName, held);
}

template <typename T>
std::vector<std::wstring> MySingleObjektManager<T>::names() const {
    return std::vector<std::wstring>(order_.begin(), order_.end());
}

// The template's bodies are in this source file, so a further element type needs its own
// instantiation here to link.
template class MySingleObjektManager<BaseObjekt*>;

// ------------------------------------------------------------ editor hook

namespace {

// The local static is built on first use, so another translation unit's static initialiser can set
// the factory whatever the initialisation order.
ObjektEditorFactory& editorFactory() {
    static ObjektEditorFactory factory;
    return factory;
}

// Two triangles for each face, as indices into the corners in the order drawBoundingBox writes
// them. The first six entries, 0 1 3 and 1 2 3, cover the minZ face.
const uint32_t kTriangleIndices[36] = {0, 1, 3, 1, 2, 3, 0, 3, 7, 0, 7, 4, 7, 3, 2, 7, 2, 6,
                                       5, 6, 1, 6, 2, 1, 0, 4, 1, 1, 4, 5, 4, 7, 6, 4, 6, 5};
const uint32_t kLineIndices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

} // namespace

void setObjektEditorFactory(ObjektEditorFactory factory) { editorFactory() = std::move(factory); }

// Holds plain pointers without references and relies on the destroyed signal to drop an object
// that dies. The map stores list positions, so a drop needs no search.
class ObjektManager::LastLoaded : public sigslot::has_slots {
public:
    std::list<BaseObjekt*> objects;
    std::unordered_map<const NamedObject*, std::list<BaseObjekt*>::iterator> places;
    void track(BaseObjekt* object) {
        if (places.count(object)) return;
        places.emplace(object, objects.insert(objects.end(), object));
        object->destroyed.connect(this, &LastLoaded::onDestroyed);
    }
    void clear() {
        for (BaseObjekt* object : objects) object->destroyed.disconnect(this);
        objects.clear();
        places.clear();
    }
    void onDestroyed(NamedObject* object) {
        auto place = places.find(object);
        if (place == places.end()) return;
        objects.erase(place->second);
        places.erase(place);
    }
};


// ------------------------------------------------------------ manager

ObjektManager::ObjektManager() : lastLoaded_(std::make_unique<LastLoaded>()) {
    static const struct {
        const wchar_t* name;
        int minArgs;
        const wchar_t* help;
    } kCommands[] = {
        {L"OBJ_SetPosition", 1, L"OBJ_setPosition Objektname x y z; setzt das Objekt auf die angegebene Position"},
        {L"OBJ_SetScale", 1, L"OBJ_setScale Objektname x y z; skaliert das Objekt auf die angegebene Größe"},
        {L"OBJ_SetRotationYawPitchRoll", 1, L"OBJ_setRotationYawPitchRoll Objektname yaw pitch roll; rotiert das Objekt"},
        {L"OBJ_SetRotationEuler", 1, L"OBJ_setRotationEuler Objektname heading attitude bank; rotiert das Objekt"},
        {L"obj_SetRotationQuaternion", 1,
         L"obj_setRotationQuaternion Objektname x y z w; rotiert das Objekt auf den angegebenen Quaternion"},
        {L"OBJ_Clone", 2, L"OBJ_clone Objektname KlonObjektname; erstellt eine Kopie des Objekts"},
        {L"OBJ_Remove", 1, L"OBJ_Remove Objektname; löscht das Objekts"},
        {L"OBJ_LoadFile", 1, L"OBJ_LoadFile Filename toSG phy del; lädt das angegebene File"},
        {L"OBJ_Remove_Last_Loaded", 0, L"OBJ_Remove_Last_Loaded; löscht die zuletzt geladenen Objekte!"},
        {L"OBJ_SetEditMode", 1, L"OBJ_SetEditMode None/Move/Scale/Rotate/Velo; aktiviert den Editormode"},
        {L"OBJ_SetEditMouseMode", 1, L"OBJ_SetEditMouseMode Modus; setzt, was die Maustasten im Editor tun"},
        {L"OBJ_SetAxisMode", 1, L"OBJ_SetAxisMode x/y/z/; setzt welche Achsen verändert werden"},
        {L"OBJ_SetEditObject", 1, L"OBJ_SetEditObject Name; setzt das zu bearbeitenden Objekt"},
        {L"OBJ_EditCloneSaveOld", 1,
         L"OBJ_EditCloneSaveOld KlonObjektname; speichert alte Objektdaten, kopiert das Objekt fügt es in den "
         L"Scenegraph und setzt es als zu bearbeitendes Objekt"},
        {L"OBJ_EditCloneOld", 1,
         L"OBJ_EditCloneOld KlonObjektname; kopiert das Objekt fügt es in den Scenegraph und setzt es als zu "
         L"bearbeitendes Objekt"},
        {L"OBJ_EditCloneArray", 4,
         L"OBJ_EditCloneArray O1 N FAK OFFSETFAK [X/Y/Z] world/cam/lokal; kopiert das Objekt und fügt es Nmal in "
         L"lokaler X/Y/Z Richtung ein"},
        {L"OBJ_EditCopyTransforms", 1,
         L"OBJ_EditCopyTransforms Objektname; übernimmt Position, Größe und Drehung des Objekts für das zu "
         L"bearbeitende Objekt"},
        {L"OBJ_EditCloneNTimes", 2,
         L"OBJ_EditCloneNTimes O1 N [dV | O2] | ; kopiert das Objekt O1 N-mal und verschiebt es jedesmal um dV oder "
         L"|O1 O2|"},
        {L"OBJ_SaveObjectTransform_Instances", 2,
         L"OBJ_SaveObjectTransform_Instances filename Objektnamen ; speichert alte Instancentransformationen"},
        {L"OBJ_SaveObjectTransform", 2,
         L"OBJ_SaveObjectTransform filename Objektnamen ; speichert die Transformdaten des Objekts"},
        {L"OBJ_SaveObject", 2, L"OBJ_SaveObject filename Objektnamen ; speichert die Objekte mit allen Daten"},
        {L"OBJ_SaveObject_Instances", 2,
         L"OBJ_SaveObject_Instances filename Objektnamen as_instances(0/1) ; speichert alte Instancen des Objekts "},
        {L"OBJ_SaveAllVisibleObjects", 1,
         L"OBJ_SaveAllVisibleObjects filename [mode]; speichert alle im Levelsichtbaren Objekte"},
        {L"OBJ_ToggleLicht", 2, L"OBJ_ToggleLicht O1 [0|1]; schaltet das Licht des Objektes an/aus"},
    };
    for (const auto& command : kCommands) registerCommand(new ConsoleCommand(command.name, command.minArgs, command.help));
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.connect(this, &ObjektManager::onDeviceLost);
    display.onDeviceReset.connect(this, &ObjektManager::onDeviceReset);
    // The factory is read once, here. Without one editor_ stays null, so its uses test for that.
    if (editorFactory()) editor_ = editorFactory()(*this);
}

// The edit object is released directly, without telling the editor. The load list is cleared
// before the objects go, so it gets no signal from them. removeAllObjekte then finds neither
// editor nor edit object and only empties the registry.
ObjektManager::~ObjektManager() {
    releaseBuffers();
    if (editObjekt_) editObjekt_->decRefCount();
    editObjekt_ = nullptr;
    editor_.reset();
    lastLoaded_->clear();
    removeAllObjekte();
}

// The new object is referenced before the old one is released. During editObjektDropped the member
// already points to the new object, and the old one is still alive because its reference is given
// back afterwards.
void ObjektManager::setEditObjekt(BaseObjekt* object) {
    if (object == editObjekt_) return;
    if (object) object->incRefCount();
    BaseObjekt* old = editObjekt_;
    editObjekt_ = object;
    if (old) {
        if (editor_) editor_->editObjektDropped(old);
        old->decRefCount();
    }
}

void ObjektManager::dropEditObjektIf(const BaseObjekt* object) {
    if (editObjekt_ && editObjekt_ == object) setEditObjekt(nullptr);
}

// The edit reference goes first; otherwise the object would outlive its removal for as long as it
// was being edited.
bool ObjektManager::removeObjektByName(const std::wstring& name) {
    if (editObjekt_ && editObjekt_->getName() == name) setEditObjekt(nullptr);
    return MySingleObjektManager::removeObjektByName(name);
}

bool ObjektManager::removeObjekt(BaseObjekt* object) {
    dropEditObjektIf(object);
    return MySingleObjektManager::removeObjekt(object);
}

void ObjektManager::removeAllObjekte() {
    if (editor_) editor_->reset();
    setEditObjekt(nullptr);
    MySingleObjektManager::removeAllObjekte();
}

// ------------------------------------------------------------ bounding-box buffers

void ObjektManager::releaseBuffers() {
    platform::RenderDevice* device = D3DInterface::instance().isDeviceReady() ? platform::renderDevice() : nullptr;
    for (uint32_t* buffer : {&boxVertices_, &boxTriangles_, &boxLines_}) {
        if (*buffer && device) device->destroyBuffer(*buffer);
        *buffer = 0;
    }
    buffersReady_ = false;
}

// buffersReady_ is set only once all three buffers exist and both index buffers are filled. After
// a partial failure drawBoundingBox therefore does nothing, and the next call here first releases
// what that attempt left behind.
void ObjektManager::createDeviceBuffers() {
    if (buffersReady_) return;
    releaseBuffers();
    if (!D3DInterface::instance().isDeviceReady()) return;
    // The device the objects draw on.
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    const unsigned usage = platform::USAGE_DYNAMIC | platform::USAGE_WRITEONLY;
    // 128 bytes are eight corners of 16 bytes: three position floats and a 32-bit colour.
    boxVertices_ = device->createVertexBuffer(128, usage, platform::FVF_XYZ | platform::FVF_DIFFUSE,
                                              platform::Pool::Default);
    if (!boxVertices_) return;
    // Copies four bytes per index, 144 for the triangles and 96 for the lines. The id is stored
    // before locking, so releaseBuffers can find the buffer if a later step fails.
    auto fill = [&](uint32_t& buffer, const uint32_t* indices, size_t count) {
        buffer = device->createIndexBuffer(count * 4, usage, platform::IndexFormat::Bits32, platform::Pool::Default);
        if (!buffer) return false;
        void* data = device->lockBuffer(buffer, 0, 0, platform::LOCK_DISCARD);
        if (!data) return false;
        std::memcpy(data, indices, count * 4);
        return device->unlockBuffer(buffer);
    };
    if (!fill(boxTriangles_, kTriangleIndices, 36)) return;
    if (!fill(boxLines_, kLineIndices, 24)) return;
    buffersReady_ = true;
}

// As in Direct3D 9, default-pool resources have to be released before the device can be reset.
void ObjektManager::onDeviceLost() { releaseBuffers(); }
void ObjektManager::onDeviceReset() { createDeviceBuffers(); }

// The device has no fill mode: an outline draws the box's twelve edges. The
// corners are world positions: the device places them by the active camera's
// view and projection, as it would with an identity world transform.
void ObjektManager::drawBoundingBox(const Box3& box, uint32_t colour, bool solid) {
    if (!buffersReady_) return;
    platform::RenderDevice* device = platform::renderDevice();
    const Camera* camera = CameraManager::getInstance().getActiveCamera();
    if (!device || !camera) return;
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const float x0 = box.minX, y0 = box.minY, z0 = box.minZ, x1 = box.maxX, y1 = box.maxY, z1 = box.maxZ;
    // The index tables depend on this corner order: 0 to 3 run around the minZ side and 4 to 7
    // repeat them at maxZ, so corner 6 is the maximum corner.
    const Vertex vertices[8] = {{x0, y0, z0, colour}, {x1, y0, z0, colour}, {x1, y1, z0, colour}, {x0, y1, z0, colour},
                                {x0, y0, z1, colour}, {x1, y0, z1, colour}, {x1, y1, z1, colour}, {x0, y1, z1, colour}};
    void* data = device->lockBuffer(boxVertices_, 0, 0, platform::LOCK_DISCARD);
    if (!data) return;
    std::memcpy(data, vertices, sizeof(vertices));
    device->unlockBuffer(boxVertices_);
    device->setGeometryTransform(camera->getViewProjection().m);
    // Plain coloured lines, not the last effect's shading.
    device->useProgram(0);
    device->setFVF(platform::FVF_XYZ | platform::FVF_DIFFUSE);
    device->setStreamSource(0, boxVertices_, 0, 16);
    if (solid) {
        device->setIndices(boxTriangles_);
        // Both branches draw 12 primitives: 36 indices make 12 triangles, 24 make 12 lines.
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0, 8, 0, 12);
    } else {
        device->setIndices(boxLines_);
        device->drawIndexedPrimitive(platform::PrimitiveType::LineList, 0, 0, 8, 0, 12);
    }
}

// ------------------------------------------------------------ last loaded

std::vector<BaseObjekt*> ObjektManager::getLastLoaded() const {
    // The copy lets a caller remove objects while walking it, but it is not updated when one dies.
    return std::vector<BaseObjekt*>(lastLoaded_->objects.begin(), lastLoaded_->objects.end());
}

void ObjektManager::setLastLoaded(const std::vector<BaseObjekt*>& objects) {
    clearLastLoaded();
    for (BaseObjekt* object : objects) lastLoaded_->track(object);
}

void ObjektManager::clearLastLoaded() { lastLoaded_->clear(); }

// ------------------------------------------------------------ names and transforms

std::wstring ObjektManager::cloneName(BaseObjekt& source, BaseObjekt& copy) {
    // Naming after the root keeps names of copies of copies from growing: a copy with id 12 of
    // "Baum_INSTANZ_7", whose root is "Baum", becomes "Baum_INSTANZ_12". Without a root the
    // source's own name is used.
    BaseObjekt* root = source.getInstanceRoot();
    const std::wstring& base = root ? root->getName() : source.getName();
    return base + L"_INSTANZ_" + std::to_wstring(copy.getId());
}

// Rotation is written as quaternion components, so reading it back depends on no angle order.
void ObjektManager::writeTransform(XMLNode& element, BaseObjekt& object) {
    element.addAttribute(new XMLAttribute(L"NAME", object.getName()));
    auto* position = new XMLNode(L"POSITION");
    position->addAttribute(new XMLAttribute(L"X", object.getPosition().x));
    position->addAttribute(new XMLAttribute(L"Y", object.getPosition().y));
    position->addAttribute(new XMLAttribute(L"Z", object.getPosition().z));
    element.addChild(position);
    auto* rotation = new XMLNode(L"ROTATION_QUAT");
    rotation->addAttribute(new XMLAttribute(L"X", object.getRotation().x));
    rotation->addAttribute(new XMLAttribute(L"Y", object.getRotation().y));
    rotation->addAttribute(new XMLAttribute(L"Z", object.getRotation().z));
    rotation->addAttribute(new XMLAttribute(L"W", object.getRotation().w));
    element.addChild(rotation);
    auto* scale = new XMLNode(L"SCALE");
    scale->addAttribute(new XMLAttribute(L"X", object.getScale().x));
    scale->addAttribute(new XMLAttribute(L"Y", object.getScale().y));
    scale->addAttribute(new XMLAttribute(L"Z", object.getScale().z));
    element.addChild(scale);
}

ObjektManager* engineObjektManager() { return VelkorEngine::instance().getObjektManager(); }
SceneGraph* engineSceneGraph() { return VelkorEngine::instance().getSceneGraph(); }

} // namespace Velkor
