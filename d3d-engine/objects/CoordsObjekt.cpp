/*
 * Builds, copies, moves, draws and saves a gizmo whose visible pieces are child objects held in
 * parts_. An empty slot is normal, and the loops skip it. Position, alpha, camera and technique
 * calls are handed on to the parts. techniqueForPass has to come before draw, because it stores
 * the pass kind that draw tests; until then the kind is -1 and nothing is drawn.
 */
#include "CoordsObjekt.h"

#include "ObjektFactory.h"
#include "RenderDevice.h"
#include "XMLNode.h"

namespace Velkor {

namespace {

// The parts that count for the box and the sphere; the handles are left out, so switching
// handleMode does not change the bounds.
constexpr CoordsObjekt::Part kAxisParts[] = {CoordsObjekt::WorldX, CoordsObjekt::WorldY, CoordsObjekt::WorldZ,
                                             CoordsObjekt::LocalX, CoordsObjekt::LocalY, CoordsObjekt::LocalZ};
// Axis parts, then the handles in the order they are placed.
constexpr CoordsObjekt::Part kAllParts[] = {
    CoordsObjekt::WorldX,     CoordsObjekt::WorldY,       CoordsObjekt::WorldZ,      CoordsObjekt::LocalX,
    CoordsObjekt::LocalY,     CoordsObjekt::LocalZ,       CoordsObjekt::MoveHandle,  CoordsObjekt::RotateHandle,
    CoordsObjekt::ScaleHandle, CoordsObjekt::VelocityHandle};

// Pass kinds the gizmo draws in: the main colour passes.
bool drawsInPass(int passKind) { return passKind == 4 || passKind == 6 || passKind == 9; }

} // namespace

// Indexed by Part for both loading and saving, so the order must follow the enum: SCALE stands
// before ROTATE here, although kAllParts visits the rotate handle first.
const wchar_t* const CoordsObjekt::kPartElements[PartCount] = {L"WORLD_X", L"WORLD_Y", L"WORLD_Z", L"LOKAL_X",
                                                               L"LOKAL_Y", L"LOKAL_Z", L"MOVE",    L"SCALE",
                                                               L"ROTATE",  L"VELOCITY"};

CoordsObjekt::CoordsObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    const XMLNode* data = element.findChild(L"COORDS_DATA");
    if (!data) return;
    for (int which = 0; which < PartCount; ++which)
        if (const XMLNode* description = data->findChild(kPartElements[which]))
            parts_[which] = createObjektFromXml(*description, owner);
}

// Each part is cloned rather than shared, so moving or fading the copy leaves the parts of the
// original alone.
CoordsObjekt::CoordsObjekt(const CoordsObjekt& other) : BaseObjekt(other) {
    for (int which = 0; which < PartCount; ++which)
        if (other.parts_[which]) parts_[which] = other.parts_[which]->clone();
}

CoordsObjekt::~CoordsObjekt() {
    for (BaseObjekt*& part : parts_) {
        if (part) part->decRefCount();
        part = nullptr;
    }
}

// Writes its type word and its parts, so a saved gizmo loads again whole.
void CoordsObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    // Must stay the same word as in the registration at the end of the file, which maps it to this
    // class on loading.
    writeTypeWord(element, L"COORDS");
    auto* data = new XMLNode(L"COORDS_DATA");
    for (int which = 0; which < PartCount; ++which) {
        if (!parts_[which]) continue;
        auto* description = new XMLNode(kPartElements[which]);
        parts_[which]->writeToXml(*description);
        data->addChild(description);
    }
    element.addChild(data);
}

bool CoordsObjekt::setPosition(const D3DXVECTOR3& position, bool notify) {
    // The parts move before the base call, so whatever that call sets off finds them at the new
    // place. They are told to notify even when the caller passed false.
    for (Part which : kAllParts)
        if (parts_[which]) parts_[which]->setPosition(position, true);
    return BaseObjekt::setPosition(position, notify);
}

void CoordsObjekt::setAlpha(const float& alpha) {
    for (BaseObjekt* part : parts_)
        if (part) part->setAlpha(alpha);
}

void CoordsObjekt::followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) {
    for (BaseObjekt* part : parts_)
        if (part) part->followCamera(camera, eyeOverride);
}

void CoordsObjekt::techniqueForPass(const int& passKind, const int& quality) {
    BaseObjekt::techniqueForPass(passKind, quality);
    for (Part which : kAllParts)
        if (parts_[which]) parts_[which]->techniqueForPass(passKind, quality);
    passKind_ = passKind;
}

void CoordsObjekt::computeBounds() {
    Box3 box;
    // Starting from a box of no size at the gizmo's position gives valid bounds even when there
    // are no axis parts.
    box.setMinMax(position_, position_);
    for (Part which : kAxisParts)
        if (BaseObjekt* part = parts_[which])
            if (const Box3* partBox = part->getWorldBox()) box.merge(*partBox);
    worldBox_ = box;
}

void CoordsObjekt::computeBoundingSphere() {
    Sphere sphere;
    sphere.set(position_, 0);
    for (Part which : kAxisParts)
        if (BaseObjekt* part = parts_[which])
            if (const Sphere* partSphere = part->getBoundingSphere()) sphere.enclose(*partSphere);
    boundingSphere_ = sphere;
}

void CoordsObjekt::draw(Camera& camera) {
    if (!drawsInPass(passKind_)) return;
    platform::RenderDevice* device = platform::renderDevice();
    // With the depth test off, later draws cover earlier ones: local axes first, then world axes,
    // and the handle on top.
    if (device) device->setDepthTest(false);
    for (Part which : {LocalX, LocalY, LocalZ})
        if (parts_[which]) parts_[which]->draw(camera);
    if (worldAxesMode != 3)
        for (Part which : {WorldX, WorldY, WorldZ})
            if (parts_[which]) parts_[which]->draw(camera);
    // Any mode outside 1 to 4 gives PartCount, which is one past the last slot of parts_ and so
    // has to be ruled out before indexing.
    const Part handle = handleMode == 1   ? MoveHandle
                        : handleMode == 3 ? RotateHandle
                        : handleMode == 4 ? VelocityHandle
                        : handleMode == 2 ? ScaleHandle
                                          : PartCount;
    if (handle != PartCount && parts_[handle]) parts_[handle]->draw(camera);
    if (device) device->setDepthTest(true);
}

} // namespace Velkor

VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_coords, L"COORDS", Velkor::CoordsObjekt);
