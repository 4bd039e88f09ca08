#pragma once
// Conventions shared by the screen builders: rectangles in reference pixels and
// the design record filled one name after another.

#include "core/TovGeometry.h"

namespace menu {

using TovEngine::TovColor;
using TovEngine::TovRect;

// Pixels over a reference size to fractions of the parent.
inline TovRect px(double l, double t, double r, double b, double w, double h) {
    return TovRect(float(l / w), float(t / h), float(r / w), float(b / h));
}
// Full-screen parents: portrait designs on 768 x 1024, landscape ones on 1024 x 768.
inline TovRect pxP(double l, double t, double r, double b) { return px(l, t, r, b, 768, 1024); }
inline TovRect pxL(double l, double t, double r, double b) { return px(l, t, r, b, 1024, 768); }
// The same rectangle moved by whole parent sizes.
inline TovRect moved(const TovRect& r, float dx, float dy) {
    return TovRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}
inline TovColor rgb255(int r, int g, int b) { return TovColor(r / 255.0, g / 255.0, b / 255.0); }

// Label alignment bits; kLangeWoerterTeilen cuts a word wider than the line (a path) at its '/'.
enum Ausrichtung : int {
    kLinks = 1, kOben = 2, kRechts = 4, kUnten = 8, kMitteH = 16, kMitteV = 32, kMehrzeilig = 128, kOhneClip = 512,
    kLangeWoerterTeilen = 1024
};

} // namespace menu
