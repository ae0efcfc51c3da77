// Soak: the missions played back to back, round after round, in one process. After every round
// the first mission is started again and, one frame in, the live objects, live referables and
// resident memory are read at that same point; from the second round on none may grow past
// the first round's figures (memory by at most 5 %).
//
//   ironshift_soak [--rounds 50] [--levels 0-11] [--limit 400] [--frame-time 0.016667]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/object/handle.h"
#include "tests/reliability/mission_runner.h"

namespace {

// Plays the chosen levels through a single MissionRunner, so whatever a mission leaves behind
// piles up in the process, and compares a Sample taken after each round with that of round one.
// Resident memory comes from the second number in statm, which counts pages and is multiplied by
// the page size. The exit code is 0 when nothing grew, 1 for growth or a mission that did not
// load, and 2 for bad options or a missing build list.
size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// Turns a comma-separated list of levels and inclusive ranges into single numbers, in the order
// given and with repeats kept: "0-2,5" becomes 0, 1, 2, 5. A reversed range such as "5-3" adds
// nothing, so the list can come out empty.
std::vector<int> parseLevels(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t dash = part.find('-');
        int lo = std::atoi(part.c_str());
        int hi = dash == std::string::npos ? lo : std::atoi(part.c_str() + dash + 1);
        for (int l = lo; l <= hi; ++l) out.push_back(l);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// AddressSanitizer keeps freed memory in quarantine, so resident memory grows by design there;
// the live counts still have to stay flat.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested #if because a preprocessor without __has_feature could not
// parse the call, even behind a defined() check in the same condition.
constexpr bool kMemoryMeaningful = false;
#else
constexpr bool kMemoryMeaningful = true;
#endif
#else
constexpr bool kMemoryMeaningful = true;
#endif

struct Sample {
    size_t referables, objects, resident;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 50;
    double limit = 400, frame = 1.0 / 60.0;
    std::vector<int> levels = parseLevels("0-11");
    // Options come as pairs of name and value, so the loop advances by two and enters only when a
    // value follows.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (a == "--levels") levels = parseLevels(argv[i + 1]);
        else if (a == "--limit") limit = std::atof(argv[i + 1]);
        else if (a == "--frame-time") frame = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "ironshift_soak: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Round one only supplies the baseline, so a comparison needs a second. Writing !(frame > 0)
    // also turns away NaN, which frame <= 0 would let through.
    if (rounds < 2 || levels.empty() || !(frame > 0)) {
        std::fprintf(stderr, "ironshift_soak: needs at least 2 rounds, a level and a frame time\n");
        return 2;
    }
    ir::setLogToStderr(false);
    ir::reliability::MissionRunner runner(/*autopilot=*/true);
    if (!runner.loaded) {
        std::fprintf(stderr, "ironshift_soak: no build list under %s\n", ir::contentRoot().c_str());
        return 2;
    }
    // Restarting the first level puts every reading at the same point of the same mission;
    // otherwise the counts would depend on how the last mission ended. levels.front() relies on
    // the check for an empty list above.
    auto sample = [&]() -> Sample {
        if (!runner.start(levels.front())) return {0, 0, 0};
        runner.world.step(frame);
        return {ir::liveReferableCount(), runner.world.objectCount(), residentBytes()};
    };

    Sample first{};
    int failures = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int r = 1; r <= rounds; ++r) {
        int won = 0, lost = 0, open = 0;
        for (int level : levels) {
            if (!runner.start(level)) {
                std::fprintf(stderr, "ironshift_soak: mission %d did not load\n", level);
                return 1;
            }
            // A run that ends with neither "win" nor "lose" is counted as unfinished. These
            // tallies are only printed: a lost mission does not fail the soak.
            runner.run(limit, frame, /*stopAtOutcome=*/true);
            (runner.outcome == "win" ? won : runner.outcome == "lose" ? lost : open)++;
        }
        Sample s = sample();
        // Measured from the start of the whole soak, so the printed seconds add up over the
        // rounds.
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("round %d: %d won, %d lost, %d unfinished; live referables %zu, objects %zu, "
                    "resident %.1f MB; %.0f s\n",
                    r, won, lost, open, s.referables, s.objects, double(s.resident) / 1e6, wall);
        // Stdout is usually buffered when sent to a file or pipe; flushing shows each round as it
        // ends.
        std::fflush(stdout);
        if (r == 1) {
            first = s;
            continue;
        }
        // The comparison is with round one, not the previous round, so a slow leak adds up until
        // it shows. One extra object is enough.
        if (s.referables > first.referables || s.objects > first.objects) {
            std::printf("  live objects grew since round 1 (%zu referables, %zu objects then)\n",
                        first.referables, first.objects);
            ++failures;
        }
        // With 200 MB after round one, anything above 210 MB counts. This is judged apart from the
        // live counts, so one round can add two failures.
        if (kMemoryMeaningful && double(s.resident) > double(first.resident) * 1.05) {
            std::printf("  resident memory grew more than 5 %% since round 1 (%.1f MB then)\n",
                        double(first.resident) / 1e6);
            ++failures;
        }
    }
    std::printf("soak: %d rounds of %zu missions, %s%s\n", rounds, levels.size(),
                failures ? "FAILED" : "live objects and memory flat",
                kMemoryMeaningful ? "" : " (memory not judged under AddressSanitizer)");
    return failures ? 1 : 0;
}
