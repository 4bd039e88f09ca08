// Seeded rounds of computer players at both levels under the default rules
// and the menus' extremes: time of every think step and of every computer
// turn, groups the meld search visited and cards it tried, how the rounds ended, and level 1
// against level 0. Arguments: rounds (10000), first round, strength rounds (1000),
// and "each" to print every round's own digest (to count the rounds a change plays differently).
#include "../romme_ai/CpuTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {
using Clock = std::chrono::steady_clock;

// the thread's own CPU time: a step's cost apart from other load on the machine
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// Minor page faults of this thread so far: a step's CPU time includes the kernel's time for
// its faults (fresh pages, a growing container), which is the machine's as much as the step's.
long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

// Where every card lies, what every joker stands for and where it is drawn, folded into one
// number: a faster search must play the same rounds to the same digest.
void foldTable(const CpuTable& table, uint64_t& digest) {
    auto fold = [&](long value) {
        digest ^= static_cast<uint64_t>(value);
        digest *= 1099511628211ull;
    };
    fold(table.game->getCurrentIndex());
    for (const KarteKiv* card : table.game->karteList()) {
        fold(card->getOwnerId());
        fold(card->getPrevKarte() ? card->getPrevKarte()->getId() : -1);
        fold(card->getStapel() ? card->getStapel()->getId() : -1);
        fold(card->effectiveRank * 4 + card->effectiveSuit);
        // and where it is drawn, moving or not
        auto bits = [](float value) {
            uint32_t word = 0;
            std::memcpy(&word, &value, sizeof word);
            return static_cast<long>(word);
        };
        for (bool current : {true, false}) {
            fold(bits(card->getPosition(current).x));
            fold(bits(card->getPosition(current).y));
            fold(bits(card->getRotation(current)));
            fold(bits(card->getScale(current)));
        }
    }
}
} // namespace

// The rules, seats and seed of a bench round.
int startRound(CpuTable& table, int round) {
    std::vector<GameParams> variants = ruleVariants(round % 4 == 0 ? 20 : 12);
    GameParams params = variants[static_cast<size_t>(round) % variants.size()];
    params.KI_DIFFICULTY = (round / 5) % 2;
    const int seats = 2 + round % 3;
    table.start(params, seats, static_cast<unsigned>(1000 + round));
    return seats;
}

// A slow step's CPU time measured again: its round replayed alone (rounds are seeded, so
// the same step comes again), the least of three runs. A step far slower in the long run
// than here was slowed by the machine (the kernel's interrupts are charged to the thread
// that runs when they come), not by the search.
struct SlowStep {
    int round;
    long stepInRound;
    double cpu;
    long trials;  // cards the step tried: the replay must try as many
};

double stepCpuAgain(const SlowStep& slow) {
    double least = 1e9;
    for (int run = 0; run < 3; ++run) {
        CpuTable table;
        startRound(table, slow.round);
        for (long step = 0; step <= slow.stepInRound && !table.game->isRoundOver(); ++step) {
            CPURommePlayerKiv* player = table.current();
            player->resetSearchCounts();
            const double before = cpuMs();
            table.stepNow();
            if (step < slow.stepInRound)
                continue;
            least = std::min(least, cpuMs() - before);
            if (player->getTrialsTried() != slow.trials)
                std::printf("replay of round %d differs: step %ld tried %ld cards, not %ld\n", slow.round, step,
                            player->getTrialsTried(), slow.trials);
        }
    }
    return least;
}

int main(int argc, char** argv) {
    CPURommePlayerKiv::clockStep() = [] {};
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10000;
    // a stalled round is called off; one in which cards still trickle onto the
    // table may run long
    const int turnCap = 1000;
    // a turn that never ends must not hang the benchmark
    const int stepsPerTurnCap = 200;
    std::vector<double> stepMs, stepCpuMs, turnMs, groups, trials;
    double worstCpuMs = 0.0;
    int worstCpuRound = 0, worstCpuTurn = 0, cpuOverFrame = 0;
    long worstCpuFaults = 0, mostFaults = 0, faultSteps = 0;
    int mostFaultsRound = 0, mostFaultsTurn = 0;
    // the worst among steps that took no page fault: the search's own time
    double worstCpuMsNoFault = 0.0;
    // the slowest steps, kept to be measured again on their own after the run
    constexpr double kSlowStepCpuMs = 2.0;
    constexpr size_t kSlowStepsKept = 10000;
    constexpr size_t kSlowStepsMeasuredAgain = 20;
    std::vector<SlowStep> slowSteps;
    int worstNoFaultRound = 0, worstNoFaultTurn = 0;
    long worstGroups = 0, worstTrials = 0;
    int worstGroupsRound = 0, worstGroupsTurn = 0, worstTrialsRound = 0, worstTrialsTurn = 0;
    int ended = 0, capped = 0, calledOff = 0;
    double turnStart = 0.0;
    const int firstRound = argc > 2 ? std::atoi(argv[2]) : 0;
    const int strengthRounds = argc > 3 ? std::atoi(argv[3]) : 1000;
    uint64_t digest = 14695981039346656037ull;
    const bool digestEachRound = argc > 4 && std::strcmp(argv[4], "each") == 0;
    for (int round = firstRound; round < rounds; ++round) {
        std::vector<GameParams> variants = ruleVariants(round % 4 == 0 ? 20 : 12);
        CpuTable table;
        const int seats = startRound(table, round);
        const GameParams params = table.game->getGameParams();
        PlayerKiv* onTurn = table.current();
        int turns = 0, stepsThisTurn = 0;
        long stepInRound = 0;
        uint64_t roundDigest = 14695981039346656037ull;
        turnStart = 0.0;
        while (!table.game->isRoundOver() && turns < turnCap && stepsThisTurn++ < stepsPerTurnCap) {
            CPURommePlayerKiv* player = table.current();
            player->resetSearchCounts();
            const auto before = Clock::now();
            const long faultsBefore = minorFaults();
            const double cpuBefore = cpuMs();
            table.stepNow();
            const double cpu = cpuMs() - cpuBefore;
            const long faults = minorFaults() - faultsBefore;
            if (cpu > kSlowStepCpuMs && slowSteps.size() < kSlowStepsKept)
                slowSteps.push_back({round, stepInRound, cpu, player->getTrialsTried()});
            ++stepInRound;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            stepMs.push_back(ms);
            stepCpuMs.push_back(cpu);
            if (cpu > worstCpuMs) {
                worstCpuMs = cpu;
                worstCpuRound = round;
                worstCpuTurn = turns;
                worstCpuFaults = faults;
            }
            if (faults == 0 && cpu > worstCpuMsNoFault) {
                worstCpuMsNoFault = cpu;
                worstNoFaultRound = round;
                worstNoFaultTurn = turns;
            }
            faultSteps += faults > 0 ? 1 : 0;
            if (faults > mostFaults) {
                mostFaults = faults;
                mostFaultsRound = round;
                mostFaultsTurn = turns;
            }
            cpuOverFrame += cpu > 16.0 ? 1 : 0;
            turnStart += ms;
            groups.push_back(static_cast<double>(player->getGroupsVisited()));
            trials.push_back(static_cast<double>(player->getTrialsTried()));
            if (player->getTrialsTried() > worstTrials) {
                worstTrials = player->getTrialsTried();
                worstTrialsRound = round;
                worstTrialsTurn = turns;
            }
            if (player->getGroupsVisited() > worstGroups) {
                worstGroups = player->getGroupsVisited();
                worstGroupsRound = round;
                worstGroupsTurn = turns;
            }
            foldTable(table, digest);
            if (digestEachRound)
                foldTable(table, roundDigest);
            // a step over one frame at 60 Hz
            if (ms > 16.0 || cpu > 16.0)
                std::printf("slow step: round %d, turn %d, %.2f ms (cpu %.2f ms, %ld page faults), %ld groups, %ld tried, "
                            "%d cards%s\n",
                            round, turns, ms, cpu, faults, player->getGroupsVisited(), player->getTrialsTried(),
                            player->getKartenCount(),
                            player->hasComeOut() ? ", out" : "");
            if (table.current() != onTurn || table.game->isRoundOver()) {
                stepsThisTurn = 0;
                turnMs.push_back(turnStart);
                turnStart = 0.0;
                onTurn = table.current();
                ++turns;
            }
        }
        if (digestEachRound)
            std::printf("round %d digest %016llx\n", round, static_cast<unsigned long long>(roundDigest));
        if (table.game->isRoundOver()) {
            ++ended;
            // nobody went out: the round stalled and was called off
            bool wentOut = false;
            for (int i = 0; i < seats; ++i)
                wentOut = wentOut || table.cpu(i)->getKartenCount() == 0;
            if (!wentOut) {
                ++calledOff;
                std::printf("called off: round %d, %d start cards, variant %zu, level %d, after %d turns\n", round,
                            params.ANZ_STARTKARTEN, static_cast<size_t>(round) % variants.size(),
                            params.KI_DIFFICULTY, turns);
            }
            continue;
        }
        ++capped;
        std::printf("unfinished%s: round %d, %d start cards, variant %zu, level %d, seats:",
                    stepsThisTurn > stepsPerTurnCap ? " (a turn did not end)" : "", round, params.ANZ_STARTKARTEN,
                    static_cast<size_t>(round) % variants.size(), params.KI_DIFFICULTY);
        for (int i = 0; i < seats; ++i)
            std::printf(" %d cards%s", table.cpu(i)->getKartenCount(), table.cpu(i)->hasComeOut() ? " out" : "");
        std::printf("\n");
    }

    // strength: the same seeds with level 1 in seat 0 and level 0 in seat 1
    int wins = 0, losses = 0, played = 0;
    long penaltyDifference = 0;
    for (int round = 0; round < strengthRounds; ++round) {
        GameParams params;
        CpuTable table;
        table.start(params, 2, static_cast<unsigned>(5000 + round));
        int turns = 0, stepsThisTurn = 0;
        PlayerKiv* onTurn = table.current();
        // level is read from the rules: switch it per seat on each turn
        while (!table.game->isRoundOver() && turns < turnCap && stepsThisTurn++ < stepsPerTurnCap) {
            GameParams seatRules = table.game->getGameParams();
            const int wanted = table.current() == table.game->getPlayer(0) ? 1 : 0;
            if (seatRules.KI_DIFFICULTY != wanted) {
                seatRules.KI_DIFFICULTY = wanted;
                table.game->clearRoundStarted();
                table.game->setGameParams(seatRules);
                table.game->setRoundStarted();
            }
            table.stepNow();
            foldTable(table, digest);
            if (table.current() != onTurn) {
                onTurn = table.current();
                stepsThisTurn = 0;
                ++turns;
            }
        }
        if (!table.game->isRoundOver())
            continue;
        ++played;
        const int strong = table.cpu(0)->getPenalty(), weak = table.cpu(1)->getPenalty();
        if (strong == 0)
            ++wins;
        else if (weak == 0)
            ++losses;
        penaltyDifference += weak - strong;
    }

    std::printf("rounds %d ended %d (called off as stalled %d) unfinished at %d turns %d\n", rounds - firstRound,
                ended, calledOff, turnCap, capped);
    std::printf("think step ms: median %.3f p99 %.3f worst %.3f over %zu steps\n", percentile(stepMs, 0.5),
                percentile(stepMs, 0.99), percentile(stepMs, 1.0), stepMs.size());
    std::printf("think step cpu ms: median %.3f p99 %.3f worst %.3f (goal under 16 ms; round %d, turn %d), "
                "%d steps over 16 ms\n",
                percentile(stepCpuMs, 0.5), percentile(stepCpuMs, 0.99), worstCpuMs, worstCpuRound, worstCpuTurn,
                cpuOverFrame);
    std::printf("  page faults: worst step %ld, most in one step %ld (round %d, turn %d), steps with any %ld; "
                "worst step without any %.3f ms (round %d, turn %d)\n",
                worstCpuFaults, mostFaults, mostFaultsRound, mostFaultsTurn, faultSteps, worstCpuMsNoFault,
                worstNoFaultRound, worstNoFaultTurn);
    std::sort(slowSteps.begin(), slowSteps.end(), [](const SlowStep& a, const SlowStep& b) { return a.cpu > b.cpu; });
    slowSteps.resize(std::min(slowSteps.size(), kSlowStepsMeasuredAgain));
    double worstAgain = 0.0, worstStepAgain = 0.0;
    int worstAgainRound = 0;
    double worstAgainFirst = 0.0;
    for (const SlowStep& slow : slowSteps) {
        const double again = stepCpuAgain(slow);
        if (&slow == &slowSteps.front())
            worstStepAgain = again;
        if (again > worstAgain) {
            worstAgain = again;
            worstAgainRound = slow.round;
            worstAgainFirst = slow.cpu;
        }
    }
    std::printf("  the %zu slowest steps measured again alone (least of 3): the worst step now %.3f ms, the slowest of "
                "them %.3f ms (round %d, %.3f ms in the run; goal under 16 ms); the rest of a spike is the machine's\n",
                slowSteps.size(), worstStepAgain, worstAgain, worstAgainRound, worstAgainFirst);
    std::printf("computer turn ms: median %.3f p99 %.3f worst %.3f over %zu turns\n", percentile(turnMs, 0.5),
                percentile(turnMs, 0.99), percentile(turnMs, 1.0), turnMs.size());
    std::printf("groups visited per step: median %.0f p99 %.0f worst %.0f (round %d, turn %d)\n",
                percentile(groups, 0.5), percentile(groups, 0.99), percentile(groups, 1.0), worstGroupsRound,
                worstGroupsTurn);
    std::printf("cards tried per step: median %.0f p99 %.0f worst %.0f (round %d, turn %d)\n",
                percentile(trials, 0.5), percentile(trials, 0.99), percentile(trials, 1.0), worstTrialsRound,
                worstTrialsTurn);
    std::printf("level 1 against level 0: %d rounds, level 1 won %d (%.1f %%), level 0 won %d, called off %d, "
                "penalty difference per round %.1f\n",
                played, wins, played ? 100.0 * wins / played : 0.0, losses, played - wins - losses,
                played ? static_cast<double>(penaltyDifference) / played : 0.0);
    std::printf("play digest %016llx\n", static_cast<unsigned long long>(digest));
    std::printf("romme-search think_steps=%zu p99_ms=%.3f worst_ms=%.3f\n", stepMs.size(), percentile(stepMs, 0.99),
                percentile(stepMs, 1.0));
    return 0;
}
