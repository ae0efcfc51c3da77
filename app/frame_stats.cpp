// Frame-cost figures of a run: samples, percentiles and the --bench report.
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sys/resource.h>

namespace ironshift {
namespace {
// endFrame measures the menu's first frame from this point, so that figure includes option parsing
// and start-up loading, not just the frame.
const FrameStats::Clock::time_point kStart = FrameStats::Clock::now();
}

// Sorts a copy, so the samples stay in arrival order. With 4 samples, 0.5 gives rank ceil(2) = 2,
// the second smallest, and 0.99 gives ceil(3.96) = 4, the largest; an even count is not averaged.
double FrameSamples::percentile(double fraction) const {
    if (m_ms.empty()) return 0;
    std::vector<double> sorted = m_ms;
    std::sort(sorted.begin(), sorted.end());
    double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * double(sorted.size()));
    // Ranks count from 1. A fraction of 0 gives rank 0, and subtracting 1 from that as a size_t
    // would wrap round, so it takes the smallest sample.
    size_t i = rank < 1 ? 0 : size_t(rank) - 1;
    return sorted[std::min(i, sorted.size() - 1)];
}

double FrameSamples::mean() const {
    if (m_ms.empty()) return 0;
    return std::accumulate(m_ms.begin(), m_ms.end(), 0.0) / double(m_ms.size());
}

size_t peakResidentBytes() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return size_t(u.ru_maxrss) * 1024;  // Linux reports kilobytes
}

FrameStats::Clock::time_point FrameStats::processStart() { return kStart; }

double FrameStats::msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void FrameStats::beginFrame(std::string_view scene) {
    m_sceneBefore = scene;
    m_frameStart = Clock::now();
}

void FrameStats::endFrame(std::string_view scene) {
    auto now = Clock::now();
    auto it = m_frames.find(m_sceneBefore);
    if (it == m_frames.end()) it = m_frames.emplace(m_sceneBefore, FrameSamples{}).first;
    // Kept for presented(), which runs after this and derives the update time from it.
    m_lastStepMs = msBetween(m_frameStart, now);
    it->second.add(m_lastStepMs);
    if (m_menuFirstFrame < 0 && m_sceneBefore == "MainMenu") m_menuFirstFrame = msBetween(kStart, now);
    // Close a finished load before the block below can overwrite m_loading: a scene may switch
    // away at the end of its own first frame.
    if (!m_loading.empty() && m_sceneBefore == m_loading) {
        m_loads[m_loading].push_back(msBetween(m_loadStart, now));
        m_loading.clear();
    }
    if (scene != m_sceneBefore) {  // switched at the end of this frame: its load runs on
        m_loading = scene;
        // Counted from the start of the switching frame: if that frame begins at 100 ms and the
        // new scene's first frame ends at 370 ms, the load is 270 ms.
        m_loadStart = m_frameStart;
    }
}

void FrameStats::presented(double ms, int drawCalls, const Split& split) {
    auto it = m_presented.find(m_sceneBefore);
    if (it == m_presented.end()) it = m_presented.emplace(m_sceneBefore, Presented{}).first;
    Presented& p = it->second;
    p.ms.add(ms);
    p.drawCalls.add(drawCalls);
    // A 9 ms step with 2 ms of plan and 3 ms of submit leaves 4 ms of update. Clamped because
    // separately taken timings may add up to more than the step.
    p.update.add(std::max(0.0, m_lastStepMs - split.plan - split.submit));
    p.plan.add(split.plan);
    p.submit.add(split.submit);
    p.present.add(split.present);
}

void FrameStats::beginLoad() { m_loadStart = Clock::now(); }

// Only names the scene; the load stays open until endFrame closes it.
void FrameStats::endLoad(std::string_view scene) { m_loading = scene; }

double FrameStats::loadTime(std::string_view scene) const {
    auto it = m_loads.find(scene);
    return it == m_loads.end() || it->second.empty() ? -1 : it->second.front();
}

std::string FrameStats::report() const {
    std::string out;
    char line[256];
    for (auto& [scene, s] : m_frames) {
        std::snprintf(line, sizeof line,
                      "bench frames %s count %zu median_ms %.4f p99_ms %.4f max_ms %.4f\n",
                      scene.c_str(), s.count(), s.median(), s.percentile(0.99), s.max());
        out += line;
    }
    // Frame times become rates, so a high percentile gives a low rate: 20 ms at the 99th
    // percentile is 50 fps. The floor of 1e-6 ms avoids dividing by zero.
    for (auto& [scene, p] : m_presented) {
        // The 1% low is the frame rate of the slowest 1% of frames.
        std::snprintf(line, sizeof line,
                      "bench window %s frames %zu fps_median %.1f fps_low1 %.1f draw_calls_median %.0f "
                      "draw_calls_max %.0f\n",
                      scene.c_str(), p.ms.count(), 1000.0 / std::max(p.ms.median(), 1e-6),
                      1000.0 / std::max(p.ms.percentile(0.99), 1e-6), p.drawCalls.median(), p.drawCalls.max());
        out += line;
        std::snprintf(line, sizeof line,
                      "bench split %s update_ms %.3f plan_ms %.3f submit_ms %.3f present_ms %.3f\n",
                      scene.c_str(), p.update.median(), p.plan.median(), p.submit.median(), p.present.median());
        out += line;
    }
    for (auto& [scene, times] : m_loads)
        for (double ms : times) {
            std::snprintf(line, sizeof line, "bench load %s ms %.2f\n", scene.c_str(), ms);
            out += line;
        }
    if (m_menuFirstFrame >= 0) {
        std::snprintf(line, sizeof line, "bench main-menu-first-frame ms %.2f\n", m_menuFirstFrame);
        out += line;
    }
    std::snprintf(line, sizeof line, "bench peak-rss MB %.1f\n", double(peakResidentBytes()) / (1024.0 * 1024.0));
    out += line;
    return out;
}

}  // namespace ironshift
