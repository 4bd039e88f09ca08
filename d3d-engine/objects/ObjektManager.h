#pragma once
// The registry of world objects by exact name, with the "OBJ_" commands, the
// object-file loader and writers, instancing and the bounding-box buffers.

#include "ConsoleCommand.h"
#include "D3DXMath.h"
#include "Primitives.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor {

class BaseObjekt;
class Camera;
class NamedObject;
class ObjektManager;
class SceneGraph;
class XMLNode;

// The registry: name -> object, iterated in the order names were entered.
template <typename T>
class MySingleObjektManager : public ConsoleCommandReceiver {
public:
    MySingleObjektManager() = default;
    ~MySingleObjektManager() override;

    virtual bool addObjekt(T object, bool adopt);
    virtual T findObjekt(const std::wstring& name) const;
    virtual bool removeObjektByName(const std::wstring& name);
    virtual bool removeObjekt(T object);
    virtual void removeAllObjekte();
    virtual size_t collectObjekte(const std::wstring& filter, std::vector<T>& out) const;
    virtual T getObjektEntry(const std::wstring& name);
    virtual void onObjektDestroyed(NamedObject* object);
    virtual void onObjektNameChanged(NamedObject* object, const std::wstring& newName, const std::wstring& oldName);

    size_t size() const { return registry_.size(); }
    // Names in registry order (entries holding null included).
    std::vector<std::wstring> names() const;
    // The name under which this very object is listed, or null.
    const std::wstring* listedNameOf(const NamedObject* object) const;

protected:
    void eraseEntry(const std::wstring& name);
    void connectTo(T object);
    void disconnectFrom(T object);

    // Entries in the order their names were entered; each entry knows its
    // place in that order, so that erasing one does not search or shift.
    struct Entry {
        T object;
        typename std::list<std::wstring>::iterator place;
    };
    std::unordered_map<std::wstring, Entry> registry_;
    std::list<std::wstring> order_;
    // Enters a name that has no entry yet.
    void enter(const std::wstring& name, T object);
};

// Commands and input of the mouse editor; the editor plugs itself in.
class ObjektEditor {
public:
    virtual ~ObjektEditor() = default;
    // The editor's "OBJ_" commands; false when the command is not its own.
    virtual bool executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) = 0;
    virtual void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
        (void)typed;
        (void)candidates;
    }
    // Back to no edit mode (every object removed).
    virtual void reset() {}
    // The edit object is about to be dropped.
    virtual void editObjektDropped(BaseObjekt* object) { (void)object; }
};
using ObjektEditorFactory = std::function<std::unique_ptr<ObjektEditor>(ObjektManager& manager)>;
void setObjektEditorFactory(ObjektEditorFactory factory);

class ObjektManager : public MySingleObjektManager<BaseObjekt*> {
public:
    // Most copies one command may make.
    static constexpr int kMaxCopiesPerCommand = 10000;
    static int copiesPerCommandLimit; // kMaxCopiesPerCommand unless a test lowers it
    // Most copies one placement element of a file may make.
    static unsigned maxCopiesPerElement;

    ObjektManager();
    ~ObjektManager() override;

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) override;
    bool removeObjektByName(const std::wstring& name) override;
    bool removeObjekt(BaseObjekt* object) override;
    void removeAllObjekte() override;

    // Bounding-box buffers.
    void createDeviceBuffers();
    void onDeviceLost();
    void onDeviceReset();
    bool buffersReady() const { return buffersReady_; }
    void drawBoundingBox(const Box3& box, uint32_t colour, bool solid);

    // Objects of the last "OBJ_LoadFile" still listed (counted references).
    std::vector<BaseObjekt*> getLastLoaded() const;

    // Object files.
    std::vector<BaseObjekt*> loadObjekte(const XMLNode& root);
    static void writeTransform(XMLNode& element, BaseObjekt& object);
    // Loads a file by a path relative to the user folder, where the save
    // commands write, or else through the file layer (archives, data
    // folders); the objects created, or false when the path would leave
    // those folders or the file cannot be read.
    bool loadFile(const std::wstring& path, std::vector<BaseObjekt*>& created);

    // Instancing.
    std::vector<BaseObjekt*> readArrangement(const XMLNode& arrangement);
    struct ArrangementSource {
        BaseObjekt* object = nullptr;
        double cumulative = 0;
    };
    std::vector<BaseObjekt*> placeExplicitInstances(const std::vector<ArrangementSource>& sources,
                                                    const XMLNode& element);
    std::vector<BaseObjekt*> placeRandomInBox(const std::vector<ArrangementSource>& sources, const XMLNode& element);
    std::vector<BaseObjekt*> placeByParameter(const std::vector<ArrangementSource>& sources, const XMLNode& element);
    std::vector<BaseObjekt*> placeAlongSpline(const std::vector<ArrangementSource>& sources, const XMLNode& element);
    std::vector<BaseObjekt*> placeOnForest(const std::vector<ArrangementSource>& sources, const XMLNode& element);
    // Index of the source to copy (one draw unless overridden).
    static size_t chooseSource(const std::vector<ArrangementSource>& sources, const int* overrideIndex);
    // Clone of source named source + "_INSTANZ_" + id; null when not copyable.
    static BaseObjekt* makeInstance(BaseObjekt& source);
    // Registers a made instance; false (clone released) when its name is taken.
    bool registerInstance(BaseObjekt& source, BaseObjekt* clone, std::vector<BaseObjekt*>& result);

    // Name of a copy made by the clone commands and the editor.
    static std::wstring cloneName(BaseObjekt& source, BaseObjekt& copy);

    // The object the editor works on (one reference).
    BaseObjekt* getEditObjekt() const { return editObjekt_; }
    void setEditObjekt(BaseObjekt* object);
    ObjektEditor* getEditor() const { return editor_.get(); }

private:
    void dropEditObjektIf(const BaseObjekt* object);
    void releaseBuffers();
    void replyMissing(TypedConsoleCommand& typed);
    void commandSetPosition(TypedConsoleCommand& typed);
    void commandSetScale(TypedConsoleCommand& typed);
    void commandSetRotationYawPitchRoll(TypedConsoleCommand& typed);
    void commandSetRotationEuler(TypedConsoleCommand& typed);
    void commandSetRotationQuaternion(TypedConsoleCommand& typed);
    void commandClone(TypedConsoleCommand& typed);
    void commandRemove(TypedConsoleCommand& typed);
    void commandLoadFile(TypedConsoleCommand& typed);
    void commandRemoveLastLoaded(TypedConsoleCommand& typed);
    void commandCloneNTimes(TypedConsoleCommand& typed);
    void commandCloneArray(TypedConsoleCommand& typed);
    void commandSaveObjectTransform(TypedConsoleCommand& typed);
    void commandSaveObjectTransformInstances(TypedConsoleCommand& typed);
    void commandSaveObject(TypedConsoleCommand& typed);
    void commandSaveObjectInstances(TypedConsoleCommand& typed);
    void commandSaveAllVisibleObjects(TypedConsoleCommand& typed);
    void commandToggleLicht(TypedConsoleCommand& typed);
    void setLastLoaded(const std::vector<BaseObjekt*>& objects);
    void removeNewestFirst(const std::vector<BaseObjekt*>& objects);
    void clearLastLoaded();
    // Writes a file by a path relative to the user folder; a path that would
    // leave it or a failed write is reported in the reply.
    bool saveTree(const XMLNode& root, const std::wstring& path, std::wstring& reply);

    // Device buffer ids, 0 when not held.
    uint32_t boxVertices_ = 0;
    uint32_t boxTriangles_ = 0;
    uint32_t boxLines_ = 0;
    bool buffersReady_ = false;
    BaseObjekt* editObjekt_ = nullptr;
    std::unique_ptr<ObjektEditor> editor_;
    // Objects of the last load, dropped from the list when they die.
    class LastLoaded;
    std::unique_ptr<LastLoaded> lastLoaded_;
};

// Angle in degrees of a direction (x, z) on the ground, from -90 to 270:
// 0 along +x, 90 along +z.
float headingDegrees(const D3DXVECTOR2& direction);
// The turn followed by the tilt that brings the up axis onto the normal.
D3DXQUATERNION tiltedOntoNormal(const D3DXQUATERNION& turn, const D3DXVECTOR3& normal);

// The engine's object manager and scene graph (null without an engine).
ObjektManager* engineObjektManager();
SceneGraph* engineSceneGraph();

} // namespace Velkor
