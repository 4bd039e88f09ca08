// An online round on loopback: the relay server and four scripted programs
// (the online tests' binary in its player role), outside CTest. A card's
// mirror time runs from the user's drop on one machine to the card packet's
// arrival on the last of the other three.
#include "../romme_online/FourPrograms.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

struct Event {
    // Drops and arrivals are written by different programs and their times are subtracted from
    // each other, so both must come from one shared time base.
    int cardId;
    long long ms;
};

std::vector<Event> readEvents(const std::string& path) {
    std::vector<Event> events;
    for (const std::string& line : fourprograms::readLines(path)) {
        std::istringstream fields(line);
        Event event{};
        // A line that does not begin with two integers is skipped; the others keep the file's
        // order, which the search in main relies on.
        if (fields >> event.cardId >> event.ms) events.push_back(event);
    }
    return events;
}

// Sorts its own copy, so the caller's order stays. The rank is rounded to the nearest: with 10
// values, share 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth smallest, and 0.99 gives 9.41, cut to 9,
// the largest. No values give 0.
double percentile(std::vector<long long> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5));
    return static_cast<double>(values[index]);
}

} // namespace

int main() {
    const std::string folder = (std::filesystem::temp_directory_path() / ("romme_online_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const auto start = std::chrono::steady_clock::now();
    const fourprograms::Outcome outcome = fourprograms::run(CG_BINARY_DIR "/tests/test_romme_online", folder);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.relayStarted) {
        std::fprintf(stderr, "the relay server did not start\n");
        return 1;
    }
    // A failed program does not stop the measuring; it only decides the exit code at the end.
    bool allExited = true;
    for (const auto& [role, code] : outcome.exits) {
        std::printf("%s exit %d\n", role.c_str(), code);
        allExited = allExited && code == 0;
    }
    std::map<std::string, std::vector<Event>> drops, arrivals;
    for (const char* role : fourprograms::kRoles) {
        drops[role] = readEvents(folder + "/" + role + ".drops");
        arrivals[role] = readEvents(folder + "/" + role + ".arrivals");
    }
    std::vector<long long> mirror;
    int unmatched = 0;
    for (const char* mover : fourprograms::kRoles)
        for (const Event& drop : drops[mover]) {
            // The slowest of the other three counts: a drop at 1000 seen at 1012, 1030 and 1021
            // gives 30 ms.
            long long last = -1;
            bool everywhere = true;
            for (const char* other : fourprograms::kRoles) {
                if (std::string(other) == mover) continue;
                long long first = -1;
                // A card can move more than once, so arrivals before this drop are passed over and
                // the first one from then on is taken.
                for (const Event& seen : arrivals[other])
                    if (seen.cardId == drop.cardId && seen.ms >= drop.ms) {
                        first = seen.ms;
                        break;
                    }
                // One program without an arrival drops the whole move from the times, whatever the
                // others saw.
                if (first < 0) everywhere = false;
                last = std::max(last, first);
            }
            if (everywhere) mirror.push_back(last - drop.ms);
            else ++unmatched;
        }
    std::filesystem::remove_all(folder);
    std::printf("round wall time %.1f s, drops without an arrival everywhere %d\n", seconds, unmatched);
    std::printf("online-round machines=4 moves=%zu mirror_p50_ms=%.0f mirror_p99_ms=%.0f\n", mirror.size(),
                percentile(mirror, 0.5), percentile(mirror, 0.99));
    // Unmatched drops alone do not fail the run, but a run without a single complete move does.
    return allExited && !mirror.empty() ? 0 : 1;
}
