#pragma once
// Every game object that a move can change keeps its own history of
// snapshots. All objects take one at the same moment, so one index names the
// same moment in every history.

#include "NamedObject.h"

#include <memory>
#include <vector>

class UndoObjektKiv;

class UndoDataKiv {
public:
    explicit UndoDataKiv(UndoObjektKiv* owner) : object(owner) {}
    virtual ~UndoDataKiv() = default;
    virtual void restore() {}

protected:
    UndoObjektKiv* object; // not owned
};

class UndoObjektKiv : public Velkor::NamedObject {
public:
    UndoObjektKiv() = default;
    UndoObjektKiv(const UndoObjektKiv&) = delete;
    UndoObjektKiv& operator=(const UndoObjektKiv&) = delete;
    ~UndoObjektKiv() override;

    // dropRedo destroys every entry above the current one; store appends a
    // plain entry. The index moves by one either way, so a class with its
    // own snapshot calls this with store false and appends its snapshot.
    virtual void createUndoPoint(const bool& dropRedo, const bool& store);
    // Destroys the entries from the last down to from; the index becomes from - 1.
    virtual void resetUndo(const int& from);
    // Restores entry index (-1: the newest, index unchanged); entries stay.
    virtual void useUndo(const int& index);
    virtual int getUndoIndex() const { return undoIndex; }
    // Moves to entry index as useUndo does but restores nothing: an object
    // left out of an undo keeps its state and its history in step.
    void keepUndo(const int& index);

    int getHistorySize() const { return static_cast<int>(history.size()); }

protected:
    void appendSnapshot(std::unique_ptr<UndoDataKiv> snapshot) { history.push_back(std::move(snapshot)); }

private:
    std::vector<std::unique_ptr<UndoDataKiv>> history;
    int undoIndex = -1;
};
