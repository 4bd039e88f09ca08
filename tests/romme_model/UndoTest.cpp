// The undo history of one object: indexes, redo dropping, reset, restore.
#include "UndoObjektKiv.h"

#include <gtest/gtest.h>

namespace {
// An object whose snapshot records a number and counts restores.
class Counter : public UndoObjektKiv {
public:
    int value = 0;
    int restores = 0;
    void createUndoPoint(const bool& dropRedo, const bool& store) override {
        (void)store;
        // With store false the base moves the index but adds no entry. It runs first so that redo
        // entries are gone before the new snapshot is appended.
        UndoObjektKiv::createUndoPoint(dropRedo, false);
        appendSnapshot(std::make_unique<Snapshot>(this));
    }
    struct Snapshot : UndoDataKiv {
        explicit Snapshot(Counter* counter) : UndoDataKiv(counter), saved(counter->value) {}
        void restore() override {
            // The cast holds because the constructor takes nothing but a Counter.
            auto* counter = static_cast<Counter*>(object);
            counter->value = saved;
            ++counter->restores;
        }
        int saved;
    };
};

void points(Counter& counter, int count) {
    for (int i = 0; i < count; ++i) {
        // Each entry records its own position: three calls on an empty history store 0, 1 and 2,
        // so a restored value tells which entry was used.
        counter.value = counter.getHistorySize();
        counter.createUndoPoint(true, true);
    }
}
} // namespace

TEST(Undo, BaseBookkeeping) {
    UndoObjektKiv plain;
    plain.createUndoPoint(false, false);
    EXPECT_EQ(plain.getHistorySize(), 0);
    EXPECT_EQ(plain.getUndoIndex(), 0);
    plain.useUndo(0); // nothing to restore
    EXPECT_EQ(plain.getUndoIndex(), 0);
    plain.resetUndo(0);
    EXPECT_EQ(plain.getUndoIndex(), -1);
}

TEST(Undo, RedoIsDroppedOnlyWhenAsked) {
    Counter dropping;
    points(dropping, 3);
    dropping.useUndo(0);
    EXPECT_EQ(dropping.value, 0);
    dropping.value = 42;
    // From index 0 of three entries, the redo entries 1 and 2 go and the new one takes index 1,
    // leaving two.
    dropping.createUndoPoint(true, true);
    EXPECT_EQ(dropping.getHistorySize(), 2);
    EXPECT_EQ(dropping.getUndoIndex(), 1);
    dropping.useUndo(1);
    EXPECT_EQ(dropping.value, 42);

    Counter keeping;
    points(keeping, 3);
    keeping.useUndo(0);
    // Nothing is dropped here, so the size grows from 3 to 4 while the index still moves by one
    // only, from 0 to 1.
    keeping.createUndoPoint(false, true);
    EXPECT_EQ(keeping.getHistorySize(), 4);
    EXPECT_EQ(keeping.getUndoIndex(), 1);
}

TEST(Undo, ResetAndOutOfRangeIndexes) {
    Counter counter;
    points(counter, 5);
    // The argument is the number of entries to keep: entries 0 and 1 stay, and the index falls to
    // the last of them.
    counter.resetUndo(2);
    EXPECT_EQ(counter.getHistorySize(), 2);
    EXPECT_EQ(counter.getUndoIndex(), 1);

    Counter five;
    points(five, 5);
    five.useUndo(2);
    five.value = 99;
    five.useUndo(-1); // the newest entry, index unchanged
    EXPECT_EQ(five.value, 4);
    EXPECT_EQ(five.getUndoIndex(), 2);
    // Two restores have happened by now; comparing with this count proves that the out-of-range
    // calls below restore nothing, which the value alone might not show.
    const int restores = five.restores;
    five.useUndo(7);
    five.useUndo(-2);
    EXPECT_EQ(five.restores, restores);
    EXPECT_EQ(five.getUndoIndex(), 2);
    five.keepUndo(1); // moves without restoring
    five.keepUndo(9);
    EXPECT_EQ(five.restores, restores);
    EXPECT_EQ(five.getUndoIndex(), 1);
    five.resetUndo(-3); // below zero empties the history and no further
    EXPECT_EQ(five.getHistorySize(), 0);
    EXPECT_EQ(five.getUndoIndex(), -1);
}
