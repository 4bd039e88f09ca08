// The card search allocates nothing: not on positions of its own, not when
// it reads a deal of the match.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../skatmodel/SkatTestTisch.h"
#include "SucheHelfer.h"

namespace {
std::atomic<bool> zaehlen{false};
std::atomic<long> anforderungen{0};

void* hole(std::size_t n)
{
    if (zaehlen.load(std::memory_order_relaxed))
        anforderungen.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
} // namespace

void* operator new(std::size_t n)
{
    if (void* p = hole(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = hole(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return hole(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return hole(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(SkatSucheSpeicher, SuchenAlloziertNichts)
{
    using namespace skattest;
    ProfilUmgebung umgebung;
    model::KISuche suche;
    std::mt19937 rng(11);
    long gefunden = 0;
    for (int art = 0; art < 7; ++art) {
        for (int fall = 0; fall < 6; ++fall) {
            const model::SuchStellung s = skatki::zufallsStellung(rng, art, fall * 5);
            zaehlen = true;
            gefunden += suche.suche(s).bit >= 0;
            zaehlen = false;
        }
    }
    EXPECT_EQ(gefunden, 42);

    // a deal of the match: the position is read from its stacks and tricks
    Tisch t;
    for (int id = 0; id < 30; ++id)
        t.gib(id % 3, id);
    t.alleinspieler(1, SpielartKreuz);
    t.spiel->getStateMachine().switchTo(SkatSpielStateMachine::Stechen);
    t.partie->moveKarte(t.karte(0), &t.partie->getStich());
    zaehlen = true;
    Karte* karte = suche.kiSucheKarte(t.spiel);
    zaehlen = false;
    EXPECT_NE(karte, nullptr);
    EXPECT_EQ(anforderungen.load(), 0);
}

} // namespace
