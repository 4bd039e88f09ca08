/*
 * Docks a window's children by rewriting their placement records. makeLayoutManager turns a name
 * into a manager, both FILL managers pass their arrange call to arrangeFill, and that writes
 * positions and sizes into each child's params as relative and offset parts. The window's pixel
 * rect is needed only as the reference for sizes that an aspect setting changes.
 */
#include "GUILayout.h"

#include "GUIWindow.h"

#include <vector>

namespace Velkor {

void GUILayoutManager::arrange(GUIWindow&) {}

std::unique_ptr<GUILayoutManager> makeLayoutManager(const std::wstring& name) {
    if (name == L"DEFAULT_USEOFFEST") return std::make_unique<GUILayoutFILL_WOffset>();
    if (name == L"DEFAULT") return std::make_unique<GUILayoutFILL>();
    return nullptr;
}

namespace {

// A (relative, offset) pair of one axis.
struct Pair {
    float rel = 0;
    float off = 0;
    Pair operator-(const Pair& o) const { return {rel - o.rel, off - o.off}; }
    Pair operator+(const Pair& o) const { return {rel + o.rel, off + o.off}; }
};

Pair xOf(const GUIRect& rect) { return {rect.xRel, rect.xOff}; }
Pair yOf(const GUIRect& rect) { return {rect.yRel, rect.yOff}; }
void setX(GUIRect& rect, Pair value) {
    rect.xRel = value.rel;
    rect.xOff = value.off;
}
void setY(GUIRect& rect, Pair value) {
    rect.yRel = value.rel;
    rect.yOff = value.off;
}

void arrangeFill(GUIWindow& window, const GUILayoutFILL_WOffset* offsets) {
    std::vector<GUIWindow*> children;
    for (GUIWindow* child : window.getChildren()) {
        const GUIOptions& options = child->getOptions();
        const std::wstring& side = options.layoutParam;
        // Children that opt out, or whose side is none of the five words, keep their placement and
        // take up no room.
        if (!options.usableForLayoutManager) continue;
        if (side != L"LEFT" && side != L"RIGHT" && side != L"TOP" && side != L"BOTTOM" && side != L"FILL") continue;
        children.push_back(child);
    }
    FloatRect frame;
    window.getRect(frame);
    // The free box runs from (ax, ay) to (bx, by), starts as the whole parent and shrinks with
    // each docked child. After a TOP child with height (0, 20), a FILL child gets height (1, -20),
    // the full height less 20.
    Pair ax{0, 0}, ay{0, 0}, bx{1, 0}, by{1, 0};
    for (GUIWindow* child : children) {
        GUIWindowParams& params = child->getWindowParams();
        GUIRect& position = params.position;
        GUIRect& size = params.size;
        const std::wstring& side = child->getOptions().layoutParam;
        auto effective = [&] {
            GUIRect out;
            params.effectiveSize(out, frame);
            return out;
        };
        // The width is stored before effective() runs, because an aspect setting may derive the
        // height from it.
        if (side == L"TOP") {
            setX(position, ax);
            setY(position, ay);
            setX(size, bx - ax);
            ay = ay + yOf(effective());
        } else if (side == L"BOTTOM") {
            setX(position, ax);
            setX(size, bx - ax);
            const Pair height = yOf(effective());
            setY(position, by - height);
            by = by - height;
        } else if (side == L"LEFT") {
            setX(position, ax);
            setY(position, ay);
            setY(size, by - ay);
            ax = ax + xOf(effective());
        } else if (side == L"RIGHT") {
            setX(position, bx - (offsets ? xOf(size) : xOf(effective())));
            setY(position, ay);
            setY(size, by - ay);
            bx = bx - xOf(effective());
        } else {
            setX(position, ax);
            setY(position, ay);
            setX(size, bx - ax);
            setY(size, by - ay);
            bx = bx - xOf(effective());
        }
        // Only the child moves; the box edges stay unshifted, so the offsets do not add up from
        // child to child.
        if (offsets) {
            position.xOff += offsets->offsetX;
            position.yOff += offsets->offsetY;
        }
    }
}

}  // namespace

void GUILayoutFILL::arrange(GUIWindow& window) { arrangeFill(window, nullptr); }
void GUILayoutFILL_WOffset::arrange(GUIWindow& window) { arrangeFill(window, this); }

}  // namespace Velkor
