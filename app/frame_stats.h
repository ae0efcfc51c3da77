// Frame-cost figures of a run (--bench), and the helpers the mission benchmark shares: per-frame
// wall times grouped by the scene the frame ran in, each scene's load time (the frame that
// switched to it, or the start-up load, through the end of its first frame), the time from the
// process's start to the main menu's first frame, and the peak resident memory.
#pragma once
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ironshift {

// Wall times of frames, in milliseconds; percentiles by nearest rank.
class FrameSamples {
public:
    void add(double ms) { m_ms.push_back(ms); }
    size_t count() const { return m_ms.size(); }
    bool empty() const { return m_ms.empty(); }
    // The value at or below which `fraction` (0..1) of the samples lie; 0 when there are none.
    double percentile(double fraction) const;
    double median() const { return percentile(0.5); }
    double max() const { return percentile(1.0); }
    double mean() const;

private:
    std::vector<double> m_ms;
};

// Peak resident set size of this process so far, in bytes.
size_t peakResidentBytes();

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    // Around each frame, with the active scene's name before and after it.
    void beginFrame(std::string_view scene);
    void endFrame(std::string_view scene);
    // Around a load outside a frame (the first scene at start-up).
    void beginLoad();
    void endLoad(std::string_view scene);
    // Where a windowed frame's time went, in milliseconds: building the render plan and
    // submitting its draw calls (both inside the frame's step), and presenting it.
    struct Split {
        double plan = 0, submit = 0, present = 0;
    };
    // Windowed, after the frame's endFrame: the whole frame as the player sees it (update,
    // drawing, presenting), the draw calls it sent and its split, under the scene the frame
    // ran in. The update is the rest of the step.
    void presented(double ms, int drawCalls, const Split& split);

    const std::map<std::string, FrameSamples, std::less<>>& scenes() const { return m_frames; }
    // Milliseconds; negative when it did not happen in this run.
    double loadTime(std::string_view scene) const;
    double mainMenuFirstFrame() const { return m_menuFirstFrame; }

    // "bench ..." lines: one per scene with frames, median, p99 and max; windowed, one per
    // scene with frames per second (median and the 1% low) and draw calls per frame, and one
    // with the median of each part of the frame (update, plan, submit, present); one per
    // load; the main menu's first frame after the start; peak resident memory.
    std::string report() const;

    // Static initialisation of this program, taken as its start (the loader's work before it
    // is not counted).
    static Clock::time_point processStart();

private:
    static double msBetween(Clock::time_point a, Clock::time_point b);
    Clock::time_point m_frameStart{};
    double m_lastStepMs = 0;
    std::string m_sceneBefore;
    Clock::time_point m_loadStart{};
    std::string m_loading;  // scene whose first frame ends its load
    std::map<std::string, FrameSamples, std::less<>> m_frames;
    std::map<std::string, std::vector<double>, std::less<>> m_loads;
    struct Presented {
        FrameSamples ms, drawCalls, update, plan, submit, present;
    };
    std::map<std::string, Presented, std::less<>> m_presented;
    double m_menuFirstFrame = -1;
};

}  // namespace ironshift
