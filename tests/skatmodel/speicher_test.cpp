// Once a deal is set up, the steps that move cards (dealer choice, shuffle,
// dealing, pick-up, trick play) allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SkatTestTisch.h"

namespace {
std::atomic<bool> zaehlen{false};
std::atomic<long> anforderungen{0};
} // namespace

namespace {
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

using namespace model;

TEST(SkatSpeicher, KartenschritteAllozierenNichts)
{
    skattest::ProfilUmgebung umgebung;
    SkatPartie partie;
    skattest::Skript skript;
    skript.spritzen = false;
    skattest::Fahrer fahrer(partie, skript);
    long schritte = 0;
    for (int frame = 0; frame < 20000 && partie.anzSpieleGespielt < 6; ++frame) {
        fahrer.schritt();
        SkatSpiel* s = partie.getSpiel();
        const int state = s ? s->getStateIndex() : -1;
        const bool kartenSchritt = state == SkatSpielStateMachine::GeberBestimmen ||
                                   state == SkatSpielStateMachine::KartenMischen ||
                                   state == SkatSpielStateMachine::KartenGeben ||
                                   state == SkatSpielStateMachine::KartenAufnehmen ||
                                   state == SkatSpielStateMachine::Stechen;
        anforderungen = 0;
        zaehlen = kartenSchritt;
        partie.update(10.0);
        zaehlen = false;
        // the evaluation at the deal's end builds its texts; a finished trick play is over
        const bool ausgewertet = s && partie.getSpiel() == s && state == SkatSpielStateMachine::Stechen &&
                                 static_cast<const StechenState*>(s->getStateMachine().getState(state))->phase == 4;
        if (kartenSchritt && !ausgewertet) {
            ++schritte;
            EXPECT_EQ(anforderungen.load(), 0) << "state " << state << " frame " << frame;
        }
    }
    EXPECT_GT(schritte, 300);
}
