/*
 * Keeps an object's undo history as a list of snapshots, with undoIndex naming the entry it
 * currently stands at.
 */
#include "UndoObjektKiv.h"

#include <algorithm>

UndoObjektKiv::~UndoObjektKiv() {
    while (!history.empty())
        history.pop_back();
}

void UndoObjektKiv::createUndoPoint(const bool& dropRedo, const bool& store) {
    // Entries past undoIndex are the redo steps: with five entries and index 2, entries 3 and 4
    // go.
    if (dropRedo)
        while (static_cast<int>(history.size()) > undoIndex + 1 && !history.empty())
            history.pop_back();
    if (store)
        history.push_back(std::make_unique<UndoDataKiv>(this));
    ++undoIndex;
}

void UndoObjektKiv::resetUndo(const int& from) {
    const int keep = std::max(from, 0);
    while (static_cast<int>(history.size()) > keep)
        history.pop_back();
    // from past the newest entry removes nothing: the index names the newest
    undoIndex = std::min(keep, static_cast<int>(history.size())) - 1;
}

void UndoObjektKiv::useUndo(const int& index) {
    if (history.empty())
        return;
    if (index == -1) {
        // -1 restores the newest snapshot without moving undoIndex.
        history.back()->restore();
        return;
    }
    if (index >= 0 && index < static_cast<int>(history.size())) {
        history[static_cast<size_t>(index)]->restore();
        undoIndex = index;
    }
}

void UndoObjektKiv::keepUndo(const int& index) {
    // Moves the position only; nothing is restored.
    if (index >= 0 && index < static_cast<int>(history.size()))
        undoIndex = index;
}
