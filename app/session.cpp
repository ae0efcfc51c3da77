// The run: progress first (so --set-int and --print-prefs work without content), then the
// engine, the first scene and the loop.
#include "app/session.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/autopilot/autopilot.h"
#include "app/content_check.h"
#include "app/engine_setup.h"
#include "app/frame_stats.h"
#include "app/input_script.h"
#include "app/recording.h"
#include "app/text_check.h"
#include "platform/input/input.h"
#include "platform/audio/audio.h"
#include "platform/log/diagnostics.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/loop/random.h"
#include "platform/scene/scene.h"
#include <iostream>

#include "platform/services/leaderboard.h"
#include "platform/services/notifications.h"
#include "platform/services/register.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "screens/controls.h"
#include "screens/settings.h"
#if IR_HAS_WINDOW
#include "platform/render/render.h"
#include "platform/window/window.h"
#endif

namespace ironshift {
using namespace ir;
namespace fs = std::filesystem;

namespace {
constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitLost = 3, kExitReplayDiffers = 4;
constexpr double kHeadlessLimit = 3600;  // seconds of game time or of frames, when no limit is given
constexpr double kAfterOutcome = 5;      // headless runs end this long after the outcome
constexpr double kCrashNoticeSeconds = 15;  // how long the start after a crash tells of it


void printPrefs() {
    for (auto& e : prefs().entries()) {
        if (e.isFloat) std::printf("%s float %.9g\n", e.key.c_str(), double(e.floatValue));
        else std::printf("%s int %d\n", e.key.c_str(), e.intValue);
    }
}

int checkContent(SceneManager& scenesMgr) {
    int errors = 0;
    auto report = [&](const std::vector<std::string>& list) {
        for (auto& e : list) std::fprintf(stderr, "error: %s\n", e.c_str());
        errors += int(list.size());
    };
    report(checkContentFolder(scenesMgr));
    report(checkTexts(contentRoot(), contentRoot() / kTranslationFile));
    if (errors) {
        std::fprintf(stderr, "content check: %d error(s)\n", errors);
        return kExitUsage;
    }
    std::printf("content check: %zu scenes and their templates are valid\n", scenesMgr.buildList().size());
    return kExitOk;
}

bool loadInputScript(const std::string& file, std::vector<InputAction>& actions) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "ironshift: --input: cannot read '%s'\n", file.c_str());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!parseInputScript(ss.str(), actions, error)) {
        std::fprintf(stderr, "ironshift: --input: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::string startScene(const Options& o, const SceneManager& mgr) {
    if (o.level) {
        prefs().setInt("OpenSelectedLevel", *o.level);
        return "GamePlay";
    }
    if (!o.scene.empty()) return o.scene;
    return mgr.buildList().empty() ? std::string() : mgr.buildList().front().name;
}

struct Outcome {
    std::string result;  // "win", "lose" or empty
    double at = 0;       // game time of the outcome
    double ranAt = 0;    // seconds of frames run at the outcome
};

// The window, when there is one: opened before the engine so the renderer finds its GL
// context, and closed after the world so the renderer can still release its GL objects.
struct Display {
#if IR_HAS_WINDOW
    Window window;
#endif
    // A size from the command line (width 0: none) opens a window of that size; otherwise the
    // size and fullscreen the player left the game with.
    bool open(int width, int height) {
#if IR_HAS_WINDOW
        WindowOptions options;
        options.width = int(screens::setting(screens::Setting::WindowWidth));
        options.height = int(screens::setting(screens::Setting::WindowHeight));
        options.fullscreen = screens::setting(screens::Setting::Fullscreen) != 0;
        if (width > 0) {
            options.width = width;
            options.height = height;
            options.fullscreen = false;
        }
        // The full graphics quality level (the shadow setting's highest) smooths edges too.
        if (int(screens::setting(screens::Setting::Shadows)) == int(ShadowQuality::Full)) options.samples = 4;
        if (window.open(options)) return true;
        std::fprintf(stderr, "ironshift: cannot open a window (no display?); try --headless\n");
#else
        (void)width, (void)height;
        std::fprintf(stderr, "ironshift: built without a window; use --headless\n");
#endif
        return false;
    }
};
}  // namespace

// Everything one run owns, kept together so a host that drives the frames itself (the
// browser, one frame per animation frame) can hold it between frames.
struct Session::State {
    Options o;
    RecordingHeader replayed;
    bool headless = false;
    std::map<uint64_t, double> frameTimes;
    Display display;  // declared before the world: closed after it
    std::unique_ptr<World> world;
    std::unique_ptr<Recorder> recorder;
    Outcome outcome;
    FrameStats stats;
    FrameStats* timing = nullptr;
    int eventSink = -1, logSink = -1;
    uint64_t frames = 0;
    double dt = 0;
    std::chrono::steady_clock::time_point last;
    int status = kExitOk;
    double crashNoticeUntil = 0;  // unscaled seconds; 0: no crash notice on screen

    // The crash notice is told for a while; the unsaved-progress one stays.
    void expireCrashNotice() {
#if IR_HAS_WINDOW
        if (crashNoticeUntil <= 0 || world->time().unscaledTime < crashNoticeUntil) return;
        crashNoticeUntil = 0;
        if (RenderSystem* r = renderer(*world)) r->setNotice(sessionNotice({}));
#endif
    }

    ~State() {
        if (eventSink >= 0) removeEventSink(eventSink);
        if (logSink >= 0) removeLogSink(logSink);
    }

    // A limit in seconds is reached by game time or by the frames run (their count times their
    // length): game time stands still while paused, and a run must end all the same.
    bool limitReached() const {
        const double game = world->time().time, ran = world->time().unscaledTime;
        auto past = [&](double since, double sinceRan, double seconds) {
            return game - since + 1e-9 >= seconds || ran - sinceRan + 1e-9 >= seconds;
        };
        if (o.frames && int64_t(frames) >= *o.frames) return true;
        if (o.seconds) return past(0, 0, *o.seconds);
        if (o.frames) return false;
        if (!outcome.result.empty() && past(outcome.at, outcome.ranAt, kAfterOutcome)) return true;
        return past(0, 0, kHeadlessLimit);
    }

    // One frame, timed for --bench.
    void stepFrame(double frameDt) {
        if (!timing) return world->step(frameDt);
        timing->beginFrame(scenes(*world)->activeSceneName());
        world->step(frameDt);
        timing->endFrame(scenes(*world)->activeSceneName());
    }

    // `frameTimes` (a replayed windowed session) gives the length of frames from a frame on.
    bool headlessFrame() {
        if (limitReached()) return false;
        if (auto it = frameTimes.find(world->time().frameCount + 1); it != frameTimes.end()) dt = it->second;
        stepFrame(dt);
        ++frames;
        return true;
    }

    void installWindowHandlers() {
#if IR_HAS_WINDOW
        Window& window = display.window;
        World& w = *world;
        window.setFocusHandler([&w](bool focused) {
            if (!focused) pauseGame(w);
        });
        window.setLifecycleHandler([&w](bool foreground) { foreground ? enterForeground(w) : enterBackground(w); });
        window.setDisplayHandler([&w](bool fullscreen, glm::ivec2 size) {
            if (!fullscreen) screens::rememberWindowSize(size);
            screens::changeSetting(w, screens::Setting::Fullscreen, fullscreen ? 1.0f : 0.0f);
        });
        screens::setDisplayApplier([&window](bool fullscreen, glm::ivec2 size) {
            if (!fullscreen && !window.fullscreen() && size != window.windowSize()) window.setWindowSize(size);
            window.setFullscreen(fullscreen);
        });
        input(w).setRumbleDevice([&window](float strength, float seconds) { window.rumble(strength, seconds); });
#endif
        last = std::chrono::steady_clock::now();
    }

    bool windowedFrame() {
#if IR_HAS_WINDOW
        Window& window = display.window;
        if (!window.pumpEvents(*world)) return false;
        auto now = std::chrono::steady_clock::now();
        // Within the frame times a replay accepts (the world caps long frames itself), so a
        // recorded session replays with the frames it was played with.
        double frameDt = std::clamp(std::chrono::duration<double>(now - last).count(), kMinFrameTime,
                                    std::min(kMaxFrameTime, double(world->time().maximumDeltaTime)));
        last = now;
        if (recorder) recorder->frameTime(frameDt);
        stepFrame(frameDt);
        expireCrashNotice();
        ++frames;
        bool final = (o.frames || o.seconds) && limitReached();
        // The picture is read back before it is presented, while the frame is still whole.
        if (final && !o.screenshot.empty() && !window.screenshot(o.screenshot))
            std::fprintf(stderr, "ironshift: --screenshot: cannot write %s\n", o.screenshot.c_str());
        auto presenting = std::chrono::steady_clock::now();
        window.present();
        if (timing && renderer(*world)) {
            auto end = std::chrono::steady_clock::now();
            const RenderStats& drawn = renderer(*world)->lastFrameStats();
            FrameStats::Split split{drawn.planMs, drawn.submitMs,
                                    std::chrono::duration<double, std::milli>(end - presenting).count()};
            timing->presented(std::chrono::duration<double, std::milli>(end - now).count(), drawn.drawCalls, split);
        }
        return !final;
#else
        return false;
#endif
    }
};

// A replay runs headless with the recording's seed, frame time and start, unless the command
// line says otherwise, and plays the recording as its input.
// Only a finished recording can be replayed: one that says where it ends (its state line), so
// a folder, a device or an unrelated file is a usage error rather than a run that checks nothing.
bool applyReplay(Options& o, RecordingHeader& header) {
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "ironshift: --replay: '%s' %s\n", o.replayFile.c_str(), why.c_str());
        return false;
    };
    std::error_code ec;
    if (!fs::is_regular_file(o.replayFile, ec)) return refuse("is not a recording file");
    std::ifstream in(o.replayFile);
    if (!in) return refuse("cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    header = readRecordingHeader(ss.str());
    if (!header.error.empty()) return refuse(header.error);
    if (header.state.empty()) return refuse("is not a finished recording (no '# state' line to compare with)");
    if (header.seed) o.seed = *header.seed;
    if (header.frameTime) o.frameTime = *header.frameTime;
    if (!o.level && o.scene.empty()) {
        if (header.level) o.level = header.level;
        else o.scene = header.scene;
    }
    if (!o.frames && !o.seconds && header.frames) o.frames = header.frames;
    o.language = header.language;
    o.bindings = header.bindings;
    if (o.frames && double(*o.frames) * o.frameTime > kMaxRunSeconds)
        return refuse("lasts longer than one day of frames (" + std::to_string(*o.frames) + " frames)");
    o.inputFile = o.replayFile;
    o.headless = true;
    o.autopilot = false;  // the recording already holds what the autopilot did
    return true;
}

Session::Session() : m_state(std::make_unique<State>()) {}
Session::~Session() = default;

std::optional<int> Session::start(const Options& given) {
    State& st = *m_state;
    st.o = given;
    Options& o = st.o;
    if (!o.replayFile.empty() && !applyReplay(o, st.replayed)) return kExitUsage;
    fs::path storeFile = o.saveDir.empty() ? defaultStorePath() : fs::path(o.saveDir) / "progress.db";
    // Listings keep stdout for themselves and leave log lines on stderr; --events turns log lines
    // into event lines, so problems found before the world exists (a damaged store) are
    // printed as events of time 0.
    if (o.events) setLogToStderr(false);
    int earlySink = -1;
    if (o.events)
        earlySink = addLogSink([](LogLevel level, std::string_view text) {
            std::printf("0.000 %s %.*s\n", logLevelName(level), int(text.size()), text.data());
        });
    struct EarlySink {
        int& id;
        ~EarlySink() {
            if (id >= 0) removeLogSink(std::exchange(id, -1));
        }
    } earlyGuard{earlySink};
    // This run's log file and the crash handler: beside the saved progress when --save-dir
    // chose a folder (test runs keep everything in theirs), else in the state folder.
    const fs::path stateDir = o.saveDir.empty() ? defaultStateDir() : fs::path(o.saveDir);
    // A crash of the previous run is told on screen too (its report was renamed to this file).
    std::string crashReport;
    if (!stateDir.empty() && !startDiagnostics(stateDir).empty()) crashReport = (stateDir / "crash.previous.txt").string();
    prefs().open(storeFile);
    for (auto& [k, v] : o.setInts) prefs().setInt(k, v);
    for (auto& [k, v] : o.setFloats) prefs().setFloat(k, v);
    if (o.printPrefs) {
        printPrefs();
        return kExitOk;
    }
    if (o.printLeaderboard || o.printNotifications) {
        if (o.printLeaderboard) printLeaderboard(std::cout);
        if (o.printNotifications) printNotifications(std::cout);
        return kExitOk;
    }
    if (!configureServices({o.hostClasspath, o.offline, !o.headless}) && !o.hostClasspath.empty())
        return kExitUsage;
    std::vector<InputAction> actions;
    if (!o.inputFile.empty() && !loadInputScript(o.inputFile, actions)) return kExitUsage;
    for (auto& a : actions)
        if (a.kind == InputAction::Kind::FrameTime) st.frameTimes[*a.frame] = a.value;

    Random::seed(o.seed);
    registerAllClasses();
    st.headless = o.headless || o.check;
    if (!st.headless && !st.display.open(o.windowWidth, o.windowHeight)) return kExitFailure;
    st.world = std::make_unique<World>();
    World& world = *st.world;
    installInput(world);  // first in the frame: the script's presses land on its edges
    if (!actions.empty())
        world.addSubsystem(std::make_unique<InputScript>(world, std::move(actions)));
    installEngine(world, EngineSetup{st.headless});
    // Keys and controllers reach the game through the binding table, headless as in a window.
    if (InputSystem* in = world.subsystem<InputSystem>()) in->loadBindings(contentRoot() / kBindingsFile);
    loadTranslations();
    if (RenderSystem* r = renderer(world)) screens::setGlRenderer(r->rendererName());
    screens::applySettings(world);
    if (!o.language.empty()) translations().setLanguage(o.language);
    // A replay plays with the keys the recording was made with, whatever this player has.
    if (!o.replayFile.empty()) screens::useBindingLines(world, o.bindings);
    if (UiSystem* u = ui(world)) u->setSafeInsets(o.safeInsets);
#if IR_HAS_WINDOW
    if (RenderSystem* r = renderer(world)) r->setNotice(sessionNotice(crashReport));
#endif
    if (!crashReport.empty()) st.crashNoticeUntil = kCrashNoticeSeconds;
    if (o.autopilot) autopilot::installAutopilot(world);
    if (!o.recordFile.empty()) {
        RecordingHeader header;
        header.seed = o.seed;
        if (st.headless) header.frameTime = o.frameTime;
        header.level = o.level;
        header.scene = o.scene;
        header.language = translations().language();
        header.bindings = screens::bindingLines(world);
        st.recorder = std::make_unique<Recorder>(world, o.recordFile, header);
        if (!st.recorder->ok()) {
            std::fprintf(stderr, "ironshift: --record: cannot write '%s'\n", o.recordFile.c_str());
            return kExitUsage;
        }
    }
    SceneManager& mgr = *scenes(world);
    mgr.setDeterministicLoads(st.headless);
    if (!mgr.loadBuildList(contentRoot() / "build.json")) {
        if (contentSearch().root.empty())
            std::fprintf(stderr, "ironshift: %s\n", describeContentSearch(contentSearch()).c_str());
        else
            std::fprintf(stderr, "ironshift: no usable build list under %s\n", contentRoot().c_str());
        return kExitUsage;
    }
    if (o.check) return checkContent(mgr);

    st.eventSink = addEventSink([&st](std::string_view kind, std::string_view text) {
        if (kind == "gameover" && st.outcome.result.empty()) {
            st.outcome.result = std::string(text.substr(0, text.find(' ')));
            st.outcome.at = st.world->time().time;
            st.outcome.ranAt = st.world->time().unscaledTime;
        }
        if (st.o.events)
            std::printf("%.3f %.*s %.*s\n", st.world->time().time, int(kind.size()), kind.data(),
                        int(text.size()), text.data());
    });
    if (earlySink >= 0) removeLogSink(std::exchange(earlySink, -1));
    if (o.events)
        st.logSink = addLogSink([&st](LogLevel level, std::string_view text) {
            std::printf("%.3f %s %.*s\n", st.world->time().time, logLevelName(level), int(text.size()),
                        text.data());
        });

    std::string first = startScene(o, mgr);
    st.timing = o.bench ? &st.stats : nullptr;
#if IR_HAS_WINDOW
    // Timed headless frames include building the render plan, as windowed ones do.
    if (st.timing && st.headless && renderer(world)) renderer(world)->setPlanEveryFrame(true);
#endif
    st.stats.beginLoad();
    if (first.empty() || !mgr.loadSceneNow(first)) {
        std::fprintf(stderr, "ironshift: cannot start scene '%s'\n", first.c_str());
        return kExitUsage;
    }
    st.stats.endLoad(mgr.activeSceneName());
    st.dt = o.frameTime;
    if (!st.headless) st.installWindowHandlers();
    return std::nullopt;
}

bool Session::frame() { return m_state->headless ? m_state->headlessFrame() : m_state->windowedFrame(); }

bool Session::headless() const { return m_state->headless; }

World* Session::world() const { return m_state->world.get(); }

int Session::finish() {
    State& st = *m_state;
    int status = st.outcome.result == "lose" ? kExitLost : kExitOk;
    if (st.recorder || !st.o.replayFile.empty()) {
        std::string state = finalStateHash(*st.world, scenes(*st.world)->activeSceneName());
        emitEvent("state", state);
        if (st.recorder) st.recorder->finish(state);
        if (!st.replayed.state.empty() && st.replayed.state != state) {
            logError("replay: the final state " + state + " differs from the recording's " + st.replayed.state);
            status = kExitReplayDiffers;
        }
    }
    if (st.timing) std::fputs(st.stats.report().c_str(), stdout);
    std::fflush(stdout);
    return status;
}

int runSession(const Options& options) {
    Session session;
    if (std::optional<int> done = session.start(options)) return *done;
    while (session.frame()) {
    }
    return session.finish();
}

}  // namespace ironshift
