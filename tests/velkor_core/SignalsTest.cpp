// Signals and slot holders: connection order, changes and destruction during
// emission, nesting and copies. Run under ASan, so a touched dead object fails.
#include "AllocationCount.h"
#include "sigslot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Receivers in one test write to the same log, so it shows the order of calls across all of them:
// "a2" is receiver a called with 2. The log is held by reference and must outlive the receiver; a
// copied receiver writes to the same one.
struct Receiver : sigslot::has_slots {
    Receiver(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void onEvent(int value) { log.push_back(name + std::to_string(value)); }
    void onPlain() { log.push_back(name); }
    Log& log;
    std::string name;
};

TEST(Signals, EmitsInConnectionOrderAndKeepsOrderAfterRemoval) {
    Log log;
    sigslot::signal1<int> signal;
    signal.emit(1); // no connections: nothing happens
    Receiver a(log, "a"), b(log, "b"), c(log, "c");
    signal.connect(&a, &Receiver::onEvent);
    signal.connect(&b, &Receiver::onEvent);
    signal.connect(&c, &Receiver::onEvent);
    signal.disconnect(&b);
    signal.emit(2);
    EXPECT_EQ(log, (Log{"a2", "c2"}));
    // A connection is known on both sides. Disconnecting must also remove the signal from the
    // receiver's senders, or the receiver would later turn to a signal that no longer counts it.
    EXPECT_FALSE(b.hasSender(&signal));
    EXPECT_TRUE(a.hasSender(&signal));
}

TEST(Signals, DoubleConnectionCallsTwiceAndOneDisconnectRemovesBoth) {
    Log log;
    sigslot::signal0 signal;
    Receiver a(log, "a");
    signal.connect(&a, &Receiver::onPlain);
    signal.connect(&a, &Receiver::onPlain);
    signal.emit();
    EXPECT_EQ(log.size(), 2u);
    // senderCount counts signals, not connections: two connections to one signal are one sender.
    EXPECT_EQ(a.senderCount(), 1u);
    // Disconnecting goes by receiver, so one call removes both connections and with them the
    // single sender entry.
    signal.disconnect(&a);
    EXPECT_EQ(signal.connectionCount(), 0u);
    EXPECT_EQ(a.senderCount(), 0u);
    signal.disconnect(&a); // nothing left: no change
    signal.emit();
    EXPECT_EQ(log.size(), 2u);
}

// A slot holder whose slot runs an action while the signal is emitted.
struct Actor : sigslot::has_slots {
    std::function<void()> action;
    int calls = 0;
    void run() {
        // Counted before the action runs, so a call that throws, disconnects itself or destroys
        // the signal is still counted.
        ++calls;
        if (action) action();
    }
    // Lets the same actor be connected to a signal1<int>; the argument is ignored.
    void run0(int) { run(); }
};

TEST(Signals, ChangesDuringEmission) {
    struct Case {
        const char* what;
        // Given the signal and three actors (the first one acts), returns the
        // calls each actor expects in the first and the second emission.
        std::function<void(sigslot::signal0&, std::vector<std::unique_ptr<Actor>>&)> setup;
        // When false, the third actor is left for an action to connect while the signal is being
        // emitted.
        bool thirdConnectedBefore;
        std::vector<int> firstCalls;
        // Totals since the start, not calls of the second emission alone: {2, 0, 2} means one more
        // call each for the first and third actor.
        std::vector<int> secondCalls;
    };
    const std::vector<Case> cases = {
        {"connect during emission: called from the next emission on, after older ones",
         [](sigslot::signal0& s, auto& actors) {
             Actor* late = actors[2].get();
             // The action outlives the setup call, so it keeps a copy of the pointer. The
             // condition makes it connect only once; without it, the second emission would add
             // another connection.
             actors[0]->action = [&s, late] {
                 if (late->calls == 0 && !late->hasSender(&s)) s.connect(late, &Actor::run);
             };
         },
         false, {1, 1, 0}, {2, 2, 1}},
        {"disconnect a later slot: it is skipped",
         [](sigslot::signal0& s, auto& actors) {
             Actor* later = actors[1].get();
             actors[0]->action = [&s, later] { s.disconnect(later); };
         },
         true, {1, 0, 1}, {2, 0, 2}},
        {"disconnect itself: the rest still runs",
         [](sigslot::signal0& s, auto& actors) {
             Actor* self = actors[0].get();
             // The slot removes its own connection while it is running. The emission must still
             // find its way to the next one, and the second emission leaves the first actor at 1.
             actors[0]->action = [&s, self] { s.disconnect(self); };
         },
         true, {1, 1, 1}, {1, 2, 2}},
        {"disconnect everyone and connect a newcomer: nobody else runs now, the newcomer next time",
         [](sigslot::signal0& s, auto& actors) {
             Actor* newcomer = actors[2].get();
             // disconnectAll also removes the first actor, so its action runs just once. The
             // second emission reaches the newcomer alone, which takes the totals from {1, 0, 0}
             // to {1, 0, 1}.
             actors[0]->action = [&s, newcomer] {
                 if (newcomer->hasSender(&s)) return;
                 s.disconnectAll();
                 s.connect(newcomer, &Actor::run);
             };
         },
         false, {1, 0, 0}, {1, 0, 1}},
        {"disconnect an earlier slot and reconnect it: it runs again from the next emission",
         [](sigslot::signal0& s, auto& actors) {
             Actor* earlier = actors[0].get();
             // The flag lives inside the stored lambda and keeps its value between calls, hence
             // mutable. The first actor has already run when the second one reconnects it. Its new
             // connection stands at the end of the list but must wait, so the first totals are {1,
             // 1, 1} and not {2, 1, 1}.
             actors[1]->action = [&s, earlier, done = false]() mutable {
                 if (done) return;
                 done = true;
                 s.disconnect(earlier);
                 s.connect(earlier, &Actor::run);
             };
         },
         true, {1, 1, 1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sigslot::signal0 signal;
        std::vector<std::unique_ptr<Actor>> actors;
        // Each actor is allocated on its own, so its address stays the same while the vector
        // grows. The actors are declared after the signal and therefore destroyed before it, each
        // leaving a signal that still exists.
        for (int i = 0; i < 3; ++i) actors.push_back(std::make_unique<Actor>());
        signal.connect(actors[0].get(), &Actor::run);
        signal.connect(actors[1].get(), &Actor::run);
        c.setup(signal, actors);
        if (c.thirdConnectedBefore) signal.connect(actors[2].get(), &Actor::run);
        signal.emit();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(actors[i]->calls, c.firstCalls[i]) << "first, actor " << i;
        signal.emit();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(actors[i]->calls, c.secondCalls[i]) << "second, actor " << i;
    }
}

TEST(Signals, SlotDestroyingLaterDestinationSkipsIt) {
    sigslot::signal0 signal;
    Actor first;
    auto victim = std::make_unique<Actor>();
    Actor last;
    signal.connect(&first, &Actor::run);
    signal.connect(victim.get(), &Actor::run);
    signal.connect(&last, &Actor::run);
    // The destructor of the victim takes its connection out of the signal in the middle of the
    // emission. The emission must neither call the dead object nor lose the last actor behind it.
    first.action = [&victim] { victim.reset(); };
    signal.emit();
    EXPECT_EQ(last.calls, 1);
    EXPECT_EQ(signal.connectionCount(), 2u);
}

TEST(Signals, ConnectionMadeDuringEmissionIsNeverTakenForARemovedOne) {
    // The removed connection's memory may be reused by the new one at once.
    sigslot::signal0 signal;
    Actor first, removed, added;
    signal.connect(&first, &Actor::run);
    signal.connect(&removed, &Actor::run);
    first.action = [&] {
        signal.disconnect(&removed);
        signal.connect(&added, &Actor::run);
    };
    signal.emit();
    EXPECT_EQ(removed.calls, 0);
    // Telling connections apart by address alone would not be enough here, since the new one may
    // sit where the removed one was. It must count as new and wait for the next emission.
    EXPECT_EQ(added.calls, 0);
}

TEST(Signals, EmissionAllocatesNothingAndRemovalsInsideItAreSwept) {
    sigslot::signal1<int> signal;
    Actor first, removed, last;
    signal.connect(&first, &Actor::run0);
    signal.connect(&removed, &Actor::run0);
    signal.connect(&last, &Actor::run0);
    int round = 0;
    // The emission before the loop is round 1, so removed is called in rounds 1 and 2 and
    // disconnected in round 3. Round 5 emits once more from inside; that nested call is round 6,
    // so it does not nest again. First and last get 1 + 50 + 1 = 52 calls.
    first.action = [&] {
        if (++round == 3) signal.disconnect(&removed);
        if (round == 5) signal.emit(0); // nested, over the swept list
    };
    signal.emit(0); // a first emission may size what it needs
    // Reset only after the first emission, so that whatever that one allocated is not counted.
    TovTest::resetAllocationCount();
    TovTest::countAllocations(true);
    for (int i = 0; i < 50; ++i) signal.emit(i);
    TovTest::countAllocations(false);
    EXPECT_EQ(TovTest::allocationsCounted(), 0);
    EXPECT_EQ(removed.calls, 2);
    EXPECT_EQ(first.calls, 52);
    EXPECT_EQ(last.calls, 52);
    EXPECT_EQ(signal.connectionCount(), 2u);
    EXPECT_FALSE(removed.hasSender(&signal));
}

TEST(Signals, NestedEmissionFinishesFirst) {
    sigslot::signal0 signal;
    Actor outer, second;
    int depth = 0;
    outer.action = [&] {
        // Only the outermost call emits again; without the counter the recursion would not end.
        // The inner emission calls both actors before the outer one goes on to the second, so each
        // is called twice.
        if (depth++ == 0) signal.emit();
    };
    signal.connect(&outer, &Actor::run);
    signal.connect(&second, &Actor::run);
    signal.emit();
    EXPECT_EQ(outer.calls, 2);
    EXPECT_EQ(second.calls, 2);
}

TEST(Signals, DestroyingTheEmittingSignalsHolderEndsEmissionSafely) {
    struct Holder {
        sigslot::signal0 signal;
    };
    auto holder = std::make_unique<Holder>();
    Actor killer, after;
    holder->signal.connect(&killer, &Actor::run);
    holder->signal.connect(&after, &Actor::run);
    // The signal is destroyed while its own emit is still on the stack, so emit must not touch its
    // members after the slot returns. The action itself is stored in killer, outside the holder,
    // and stays alive while it runs.
    killer.action = [&holder] { holder.reset(); };
    holder->signal.emit();
    EXPECT_EQ(killer.calls, 1);
    EXPECT_EQ(after.calls, 0);
    // The destructor of the signal has to sign off from each receiver, even when it runs during an
    // emission.
    EXPECT_EQ(after.senderCount(), 0u);
}

TEST(Signals, EitherSideMayBeDestroyedFirst) {
    Log log;
    auto holder = std::make_unique<Receiver>(log, "h");
    {
        // The block ends the signal first, and the receiver must forget it. The second half turns
        // the order round: the receiver goes first and the signal must drop its connection.
        sigslot::signal1<int> signal;
        signal.connect(holder.get(), &Receiver::onEvent);
        EXPECT_EQ(holder->senderCount(), 1u);
    }
    EXPECT_EQ(holder->senderCount(), 0u);

    sigslot::signal1<int> survivor;
    survivor.connect(holder.get(), &Receiver::onEvent);
    holder.reset();
    EXPECT_EQ(survivor.connectionCount(), 0u);
    survivor.emit(1);
    EXPECT_TRUE(log.empty());
}

TEST(Signals, CopiedSignalHasItsOwnConnections) {
    Log log;
    auto a = std::make_unique<Receiver>(log, "a");
    Receiver b(log, "b");
    sigslot::signal1<int> source;
    source.connect(a.get(), &Receiver::onEvent);
    source.connect(&b, &Receiver::onEvent);
    // The copy takes over both connections and is entered as a further sender with each receiver.
    // From then on the two signals are separate: disconnecting a from source leaves the copy with
    // 2.
    sigslot::signal1<int> copy(source);
    copy.emit(1);
    EXPECT_EQ(log, (Log{"a1", "b1"}));
    source.disconnect(a.get());
    EXPECT_TRUE(a->hasSender(&copy));
    EXPECT_EQ(copy.connectionCount(), 2u);
    // The receiver now has only the copy as its sender, so the copy drops to 1, while source
    // already had only b left.
    a.reset();
    EXPECT_EQ(copy.connectionCount(), 1u);
    EXPECT_EQ(source.connectionCount(), 1u);
}

TEST(Signals, CopiedHolderStartsUnconnected) {
    Log log;
    Receiver original(log, "o");
    sigslot::signal1<int> signal;
    signal.connect(&original, &Receiver::onEvent);
    // The name and the log are copied, the connections are not. Otherwise the signal would call
    // both objects and "o3" would appear twice.
    Receiver copy(original);
    EXPECT_EQ(copy.senderCount(), 0u);
    signal.emit(3);
    EXPECT_EQ(log, (Log{"o3"}));
}

TEST(Signals, ByValueArgumentsAreCopiedPerSlot) {
    struct Mutator : sigslot::has_slots {
        std::vector<int> seen;
        void take(std::vector<int> values) {
            seen = values;
            values.push_back(99);
        }
    };
    sigslot::signal1<std::vector<int>> signal;
    Mutator a, b;
    signal.connect(&a, &Mutator::take);
    signal.connect(&b, &Mutator::take);
    signal.emit({1, 2});
    // The first slot has already appended 99 to its argument. If the slots shared one vector, b
    // would see 1, 2, 99.
    EXPECT_EQ(b.seen, (std::vector<int>{1, 2}));
}

TEST(Signals, ThrowingSlotEndsEmissionAndLeavesSignalUsable) {
    sigslot::signal0 signal;
    Actor thrower, after;
    thrower.action = [] { throw std::runtime_error("slot failed"); };
    signal.connect(&thrower, &Actor::run);
    signal.connect(&after, &Actor::run);
    // The exception passes through emit to the caller, and the slots after the throwing one are
    // not called.
    EXPECT_THROW(signal.emit(), std::runtime_error);
    EXPECT_EQ(after.calls, 0);
    thrower.action = nullptr;
    // The aborted emission must leave no trace in the signal: with the action emptied, a new
    // emission runs through to the second actor.
    signal.emit();
    EXPECT_EQ(after.calls, 1);
}

} // namespace
