/*
 * Holds the looks and input switches of a window state as a plain value that is copied whole.
 * Layers map a layer name to a texture region. The defaults describe a visible, opaque window that
 * takes input and fills the unit rectangle.
 */
#pragma once
// One named visual state of a window.

#include "core/TovGeometry.h"
#include "gfx/TovTextureDescription.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace TovEngine {

using TovLayerMap = std::unordered_map<std::string, TovTextureRegion>;

struct TovWindowDesign {
    std::string name;
    TovRect rect{0.f, 0.f, 1.f, 1.f};
    TovRect clipRect{0.f, 0.f, 1.f, 1.f};
    bool visible = true;
    bool inputEnabled = true;
    double opacity = 1.0;
    TovColor colour{1.0, 1.0, 1.0};
    int32_t blendMode = 1;
    int32_t drawPass = 0;
    TovLayerMap layers;
    bool clipChildren = false;
    bool clipMouse = false;
    bool clipKeys = false;
    bool keepAspect = false;
    bool overrideKeepAspect = false;
    int32_t flip = 0;

    TovWindowDesign() = default;
    TovWindowDesign(const TovWindowDesign&) = default;
    TovWindowDesign& operator=(const TovWindowDesign& o) { assign(o); return *this; }
    // Fields are listed by hand, so a field added to the struct must be added here too; otherwise
    // the defaulted copy constructor would carry it while operator= silently kept the old value.
    void assign(const TovWindowDesign& o) {
        if (this == &o)
            return;
        name = o.name; rect = o.rect; clipRect = o.clipRect; visible = o.visible;
        inputEnabled = o.inputEnabled; opacity = o.opacity; colour = o.colour;
        blendMode = o.blendMode; drawPass = o.drawPass; layers = o.layers;
        clipChildren = o.clipChildren; clipMouse = o.clipMouse; clipKeys = o.clipKeys;
        keepAspect = o.keepAspect; overrideKeepAspect = o.overrideKeepAspect; flip = o.flip;
    }
};

} // namespace TovEngine
