// Text cache: costs, eviction order, new entries, usage rates.

#include "gfx/TovTextCache.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace TovEngine;

namespace {

// Drives the text cache with a hand-set clock and hand-fed ticks, so entry age and refreshes
// follow from the test alone. The tests share g_now, so each one sets it back to zero before it
// adds entries. The fake entries have a fixed cost and can count their releases.
double g_now = 0.0;
double fakeClock() { return g_now; }

class FakeCachable : public TovCachable {
public:
    explicit FakeCachable(int cost, int* released = nullptr) : m_cost(cost), m_released(released) {}
    void release() override {
        if (m_released) ++*m_released;
    }
    int cost() const override { return m_cost; }

private:
    int m_cost;
    int* m_released;
};

std::string key(int i) {
    char buf[16];
    // Zero padding makes string order match number order up to 999; unpadded, k10 would sort
    // before k9.
    std::snprintf(buf, sizeof buf, "k%03d", i);
    return buf;
}

} // namespace

TEST(GfxTextCache, EvictsIdleEntriesLowestRateFirstInKeyOrder) {
    g_now = 0.0;
    int released = 0; // outlives the cache, which releases on destruction
    TovTextCache cache("test");
    cache.setClock(&fakeClock);
    // 156 * 128 = 19968 stays under 20000, so nothing is evicted yet.
    for (int i = 0; i < 156; ++i) cache.add(new FakeCachable(128, &released), key(i)); // a 256 x 128 text each
    EXPECT_EQ(cache.totalCost(), 156u * 128u);
    // Five lookups each for k000 to k009 leave k010 as the first key with none.
    for (int i = 0; i < 10; ++i)
        for (int n = 0; n < 5; ++n) cache.get(key(i));

    g_now = 1500.0;
    cache.tick(1.1);
    EXPECT_FALSE(cache.entry(key(0))->isNew);
    EXPECT_EQ(cache.entry(key(0))->usageRate, 5.0);

    cache.add(new FakeCachable(128, &released), "new"); // 20096 > 20000
    EXPECT_EQ(cache.totalCost(), 156u * 128u);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(cache.contains(key(10))); // first key of the lowest rate
    EXPECT_TRUE(cache.contains(key(11)));
    EXPECT_TRUE(cache.contains(key(0)));
    EXPECT_TRUE(cache.contains("new"));
}

TEST(GfxTextCache, NewEntriesStayAboveBudget) {
    g_now = 0.0;
    TovTextCache cache("test", 1000);
    cache.setClock(&fakeClock);
    for (int i = 0; i < 5; ++i) cache.add(new FakeCachable(300), key(i));
    EXPECT_EQ(cache.size(), 5u);
    EXPECT_EQ(cache.totalCost(), 1500u);

    g_now = 500.0; // younger than one period at the refresh
    cache.tick(1.5);
    // 1501 is over the budget of 1000, yet nothing goes, because the five older entries still
    // count as new.
    cache.add(new FakeCachable(1), "x");
    EXPECT_EQ(cache.size(), 6u);
}

TEST(GfxTextCache, LookupsRatesAndTick) {
    g_now = 0.0;
    TovTextCache cache("test");
    cache.setClock(&fakeClock);
    FakeCachable* p = new FakeCachable(3);
    EXPECT_TRUE(cache.add(p, "a"));
    // Lives on the stack, so a cache that kept it after the refused add would release an object it
    // does not own.
    FakeCachable duplicate(3);
    EXPECT_FALSE(cache.add(&duplicate, "a")); // not taken
    EXPECT_EQ(cache.get("missing"), nullptr);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(cache.get("a"), p);

    g_now = 2000.0;
    cache.tick(0.5); // countdown not run out yet
    EXPECT_EQ(cache.entry("a")->usageRate, 0.0);
    EXPECT_TRUE(cache.entry("a")->isNew);
    // 0.5 + 0.6 = 1.1 uses up the countdown, so this tick does the refresh.
    cache.tick(0.6);
    EXPECT_EQ(cache.entry("a")->usageRate, 30.0);
    EXPECT_FALSE(cache.entry("a")->isNew);
    cache.tick(1.1);
    EXPECT_EQ(cache.entry("a")->usageRate, 30.0); // cumulative count, never lower
}
