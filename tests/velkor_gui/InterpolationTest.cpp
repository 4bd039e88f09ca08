/*
 * Checks the two animation classes underneath the GUI: Interpolation, which moves one value
 * between a start and an end, and MultiInterpolationUser, which runs through a chain of waypoints.
 * A Recorder is connected to their signals, and the tests compare its event list with the return
 * codes and the current value. In both classes the code adds 1 for a change and 2 for reaching a
 * border, and the border signal comes before the change signal.
 */
#include "Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

// Counts every signal of an interpolation and remembers the order.
struct Recorder : sigslot::has_slots {
    // One list for all signals, so that their relative order can be compared. Blends are
    // deliberately absent from it and are counted by weights.
    std::vector<std::string> events;
    std::vector<float> excesses;
    void start(Interpolation<float>*) { events.push_back("start"); }
    void end(Interpolation<float>*) { events.push_back("end"); }
    void change(Interpolation<float>*) { events.push_back("changed"); }

    using Plan = MultiInterpolationUser<float>;
    void planStart(Plan*) { events.push_back("start"); }
    void planEnd(Plan*) { events.push_back("end"); }
    void planChange(Plan*) { events.push_back("changed"); }
    void planEndExcess(Plan*, float excess) {
        events.push_back("endExcess");
        excesses.push_back(excess);
    }
    void planStartExcess(Plan*, float excess) {
        events.push_back("startExcess");
        excesses.push_back(excess);
    }
    // A float goal blends linearly; the weight is recorded.
    std::vector<float> weights;
    // The plan leaves the mixing to the connected slot, which has to write its result into out.
    // That is where the values the tests read from plan.inner.current come from.
    void planBlend(Plan*, const float& from, const float& to, float weight, float& out) {
        weights.push_back(weight);
        out = from + (to - from) * weight;
    }

    void watch(Interpolation<float>& value) {
        value.reachedStart.connect(this, &Recorder::start);
        value.reachedEnd.connect(this, &Recorder::end);
        value.changed.connect(this, &Recorder::change);
    }
    // Signals fire only for what happens after this call, so a test that sets a plan up first
    // starts with an empty record.
    void watch(Plan& plan) {
        plan.reachedStart.connect(this, &Recorder::planStart);
        plan.reachedEnd.connect(this, &Recorder::planEnd);
        plan.changed.connect(this, &Recorder::planChange);
        plan.reachedEndExcess.connect(this, &Recorder::planEndExcess);
        plan.reachedStartExcess.connect(this, &Recorder::planStartExcess);
        plan.blend.connect(this, &Recorder::planBlend);
    }
};

// The length given with a waypoint is that of the segment leading to it, so the first one has 0.
// The segment borders are at 0, 1, 1.25 and 1.75.
MultiInterpolationUser<float> fourWaypointPlan() {
    MultiInterpolationUser<float> plan;
    plan.addWaypoint(0.f, 0.f, true);
    plan.addWaypoint(10.f, 1.f, true);
    plan.addWaypoint(20.f, 0.25f, true);
    plan.addWaypoint(30.f, 0.5f, true);
    return plan;
}

}  // namespace

// Quarters are exact in binary floating point, so the fourth step lands on 1 exactly and the end
// is reported there, not one step later.
TEST(Interpolation, AdvancesInQuartersAndReportsTheEndOnce) {
    Interpolation<float> value(0.f);
    value.end = 10.f;
    Recorder recorder;
    recorder.watch(value);

    // A step of nothing returns 0 and sends no signal.
    EXPECT_EQ(value.advanceBy(0.f), 0);
    EXPECT_TRUE(recorder.events.empty());

    const float expected[] = {2.5f, 5.f, 7.5f, 10.f};
    const int results[] = {1, 1, 1, 3};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(value.advanceBy(0.25f), results[step]) << step;
        EXPECT_FLOAT_EQ(value.current, expected[step]) << step;
    }
    // A further step at the end is silent as well; the list compared below still has a single
    // "end".
    EXPECT_EQ(value.advanceBy(0.25f), 0);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"changed", "changed", "changed", "end", "changed"}));

    // Back to the start: reachedStart, and the change bit on top.
    recorder.events.clear();
    // Far more than the way back: the progress stops at 0 and does not go negative.
    EXPECT_EQ(value.advanceBy(-5.f), 3);
    EXPECT_EQ(value.current, 0.f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"start", "changed"}));
}

// The step is time times speed: 0.1 * 2 = 0.2 of the way, so x is 20 and y is -8. Without the
// active flag the same call leaves the value alone and returns 0.
TEST(Interpolation, UpdateRunsOnlyWhenActiveAtItsSpeed) {
    Interpolation<D3DXVECTOR2> position(D3DXVECTOR2(0, 0));
    position.end = D3DXVECTOR2(100, -40);
    position.speed = 2.f;
    EXPECT_EQ(position.update(0.1f), 0);
    EXPECT_EQ(position.current.x, 0.f);

    position.active = true;
    EXPECT_EQ(position.update(0.1f), 1);
    EXPECT_FLOAT_EQ(position.current.x, 20.f);
    EXPECT_FLOAT_EQ(position.current.y, -8.f);
    EXPECT_EQ(position.update(1.f), 3);
    EXPECT_FLOAT_EQ(position.current.x, 100.f);
    // Stays active at the end, but nothing changes any more.
    EXPECT_TRUE(position.active);
    EXPECT_EQ(position.update(1.f), 0);
}

// The value is the progress raised to the exponent, applied to the distance: 0.5 to the power of
// 0.5 is about 0.7071.
TEST(Interpolation, SetProgressShapesByExponentAndNeverYieldsNaN) {
    Interpolation<float> value(0.f);
    value.end = 1.f;
    value.exponent = 0.5f;
    Recorder recorder;
    recorder.watch(value);

    value.setProgress(0.5f);
    EXPECT_NEAR(value.current, 0.70710678f, 1e-6f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed"}));

    // Same progress: the moved end is taken up, no signal.
    value.end = 2.f;
    // The value has to be computed again even though the progress is equal, or a moved end would
    // not show: 0.7071 * 2 = 1.4142.
    value.setProgress(0.5f);
    EXPECT_NEAR(value.current, 1.41421356f, 1e-6f);
    EXPECT_EQ(recorder.events.size(), 1u);

    // A negative progress with a fractional exponent sits at the start.
    value.setProgress(-0.5f);
    EXPECT_FALSE(std::isnan(value.current));
    EXPECT_EQ(value.current, 0.f);
    EXPECT_EQ(value.progress, 0.f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed", "start", "changed"}));

    value.setProgress(1.5f);
    EXPECT_EQ(value.current, 2.f);
    EXPECT_EQ(value.progress, 1.f);
    EXPECT_EQ(recorder.events.back(), "changed");
    EXPECT_EQ(recorder.events[recorder.events.size() - 2], "end");

    // Exponents of 0 and below move linearly instead of jumping to infinity.
    for (float exponent : {0.f, -2.f}) {
        // With -2 the power of 0.25 would be 16 and throw the value far past the end. The linear
        // fallback gives 0.25 * 2 = 0.5.
        value.exponent = exponent;
        value.setProgress(0.25f);
        EXPECT_FLOAT_EQ(value.current, 0.5f) << exponent;
    }
}

// The components differ in direction and distance, so a swapped or skipped one shows: green goes
// from 1 to 0.5 and is 0.75 halfway, blue does not move at all.
TEST(Interpolation, ColoursAndFourVectorsBlendComponentwise) {
    Interpolation<D3DXCOLOR> colour(D3DXCOLOR(1, 1, 1, 0));
    colour.end = D3DXCOLOR(0, 0.5f, 1, 1);
    colour.setProgress(0.5f);
    EXPECT_FLOAT_EQ(colour.current.r, 0.5f);
    EXPECT_FLOAT_EQ(colour.current.g, 0.75f);
    EXPECT_FLOAT_EQ(colour.current.b, 1.f);
    EXPECT_FLOAT_EQ(colour.current.a, 0.5f);

    Interpolation<D3DXVECTOR4> rect(D3DXVECTOR4(0, 0, 10, 10));
    rect.end = D3DXVECTOR4(40, -20, 30, 50);
    rect.advanceBy(0.25f);
    EXPECT_FLOAT_EQ(rect.current.x, 10.f);
    EXPECT_FLOAT_EQ(rect.current.y, -5.f);
    EXPECT_FLOAT_EQ(rect.current.z, 15.f);
    EXPECT_FLOAT_EQ(rect.current.w, 20.f);
}

// Copy construction and assignment treat listeners differently. The copy reports to the recorder
// of the original, whereas an assigned object takes over the values and keeps reporting to its
// own.
TEST(Interpolation, CopiesShareConnectionsAndAssignmentKeepsOwn) {
    Interpolation<float> value(0.f);
    value.end = 1.f;
    Recorder first, second;
    first.watch(value);
    Interpolation<float> copy(value);
    copy.advanceBy(0.5f);
    EXPECT_EQ(first.events, (std::vector<std::string>{"changed"}));

    Interpolation<float> other;
    second.watch(other);
    other = value;
    EXPECT_EQ(other.end, 1.f);
    other.advanceBy(0.5f);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events, (std::vector<std::string>{"changed"}));
}

// A position on an inner border belongs to the segment that begins there: 1 gives index 1 with
// local progress 0. At 1.125 it is 0.125 / 0.25 = 0.5. The end and positions beyond it give the
// last segment at 1.
TEST(InterpolationPlan, FindsSegmentsAlongWaypoints) {
    MultiInterpolationUser<float> plan = fourWaypointPlan();
    EXPECT_FLOAT_EQ(plan.totalLength, 1.75f);

    struct Case {
        float position;
        size_t index;
        float local;
    };
    const Case cases[] = {{0.f, 0, 0.f},    {0.5f, 0, 0.5f}, {1.f, 1, 0.f},  {1.125f, 1, 0.5f},
                          {1.25f, 2, 0.f},  {1.75f, 2, 1.f}, {9.f, 2, 1.f}};
    for (const Case& c : cases) {
        const auto segment = plan.findSegment(c.position);
        EXPECT_EQ(segment.index, c.index) << c.position;
        EXPECT_FLOAT_EQ(segment.localProgress, c.local) << c.position;
    }

    // A zero-length segment is skipped; inserting in front keeps its own length.
    MultiInterpolationUser<float> withJump;
    // Putting the last waypoint in front makes the segments 4, 0 and 2 long. Position 4 is the end
    // of the first and the place of the empty one, yet index 2 is expected, since a local progress
    // cannot be divided out of length 0.
    withJump.addWaypoint(1.f, 0.f, true);
    withJump.addWaypoint(2.f, 0.f, true);
    withJump.addWaypoint(3.f, 2.f, true);
    withJump.addWaypoint(0.f, 4.f, false);
    EXPECT_FLOAT_EQ(withJump.totalLength, 6.f);
    EXPECT_EQ(withJump.findSegment(4.f).index, 2u);
    EXPECT_EQ(withJump.getWaypoints().front().goal, 0.f);

    withJump.clearWaypoints();
    EXPECT_EQ(withJump.totalLength, 0.f);
}

TEST(InterpolationPlan, AdvancePastTheEndReportsTheExcessOnce) {
    MultiInterpolationUser<float> plan = fourWaypointPlan();
    Recorder recorder;
    recorder.watch(plan);
    // Setting a position sends signals too, so the events are cleared afterwards. The excess list
    // is not cleared, and its size of 1 further down shows that this call added none.
    plan.setPosition(1.5f);
    // Segment 2 at 0.5: halfway from 20 to 30.
    EXPECT_FLOAT_EQ(plan.inner.current, 25.f);
    recorder.events.clear();

    // From 1.5 the step would lead to 2.0. The position stops at 1.75, and the excess is the
    // border minus the wanted position, 1.75 - 2.0 = -0.25.
    EXPECT_EQ(plan.advance(0.5f), 3);
    EXPECT_FLOAT_EQ(plan.position, 1.75f);
    EXPECT_FLOAT_EQ(plan.inner.current, 30.f);
    ASSERT_EQ(recorder.excesses.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.excesses[0], -0.25f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"endExcess", "end", "changed"}));

    recorder.events.clear();
    EXPECT_EQ(plan.advance(0.5f), 0);
    EXPECT_TRUE(recorder.events.empty());

    // Back past the start: the excess is positive.
    recorder.events.clear();
    // Here the wanted position is 1.75 - 2 = -0.25, and the border 0 minus that gives +0.25.
    EXPECT_EQ(plan.advance(-2.f), 3);
    EXPECT_EQ(plan.position, 0.f);
    EXPECT_FLOAT_EQ(recorder.excesses.back(), 0.25f);
    EXPECT_EQ(plan.inner.current, 0.f);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"startExcess", "start", "changed"}));
}

// One waypoint makes no segment, whatever its length, so there is nothing to blend between and the
// blend slot must stay uncalled.
TEST(InterpolationPlan, SingleWaypointNeverBlends) {
    MultiInterpolationUser<float> plan;
    plan.addWaypoint(5.f, 1.f, true);
    Recorder recorder;
    recorder.watch(plan);
    EXPECT_EQ(plan.advance(0.5f), 0);
    plan.setPosition(0.5f);
    EXPECT_TRUE(recorder.weights.empty());
}

// The inner interpolation passes its blend on to the plan that owns it. A copy therefore needs
// this link tied to itself: a link to the original would write into the wrong plan, and a second
// link on top would blend twice. The connection counts of 1 check the latter.
TEST(InterpolationPlan, CopyForwardsItsOwnInnerBlend) {
    MultiInterpolationUser<float> plan = fourWaypointPlan();
    Recorder recorder;
    recorder.watch(plan);
    MultiInterpolationUser<float> copy(plan);
    copy.setPosition(0.5f);
    // The copy's blend reaches the same recorder and writes into the copy.
    ASSERT_EQ(recorder.weights.size(), 1u);
    EXPECT_FLOAT_EQ(copy.inner.current, 5.f);
    EXPECT_EQ(plan.inner.current, 0.f);
    EXPECT_EQ(plan.inner.blend.connectionCount(), 1u);
    EXPECT_EQ(copy.inner.blend.connectionCount(), 1u);
}
