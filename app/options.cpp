// Command-line parsing: every value is checked, and a bad one is a usage error naming its flag.
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ironshift {
namespace {

// Accepts text only when the whole of it is a number that fits T, so "12abc" and "" are refused.
// On failure `out` may already be overwritten (from_chars stores the 12 of "12abc"), so callers
// must not use it then.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    if constexpr (std::is_floating_point_v<T>) {
        char* stop = nullptr;
        // strtod sets errno on a range error but does not reset it on success, so an old ERANGE
        // would reject a good number.
        errno = 0;
        double v = std::strtod(text.c_str(), &stop);
        // ERANGE catches 1e400 and also results that are too small, such as 1e-400; isfinite
        // catches the words "inf" and "nan", which strtod accepts.
        if (text.empty() || stop != end || errno == ERANGE || !std::isfinite(v)) return false;
        // Checked against the narrower type too: 1e39 is a finite double but no float.
        if (std::abs(v) > double(std::numeric_limits<T>::max())) return false;
        out = T(v);
        return true;
    } else {
        // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail; a minus sign
        // fails for unsigned types, as with --seed -1. Values outside T's range are reported
        // through ec.
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        return !text.empty() && ec == std::errc() && ptr == end;
    }
}

// Splits at the first '=', so a key cannot contain one: "a=b=3" gives the key "a" and the text
// "b=3", which is no number. An empty key or value is refused.
template <class T>
bool keyValue(const std::string& text, std::pair<std::string, T>& out) {
    size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out.first = text.substr(0, eq);
    return parseNumber(text.substr(eq + 1), out.second);
}

}  // namespace

// Walks the arguments once and returns at the first error, with the options read up to then still
// in the result, so callers must look at `error` first. A repeated option overrides the earlier
// one, except --set-int and --set-float, which collect. Checks that involve two options wait until
// after the loop, so the options may come in either order.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](const std::string& flag, const std::string& why) {
        r.error = flag + ": " + why;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves the loop past it. It does not look at what it takes,
        // so "--scene --headless" names a scene "--headless". At the end of the list it leaves
        // `out` alone, and messages that quote the value then show an empty one.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--print-prefs") o.printPrefs = true;
        else if (a == "--events") o.events = true;
        else if (a == "--check") o.check = true;
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--bench") o.bench = true;
        else if (a == "--offline") o.offline = true;
        else if (a == "--print-leaderboard") o.printLeaderboard = true;
        else if (a == "--print-notifications") o.printNotifications = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--scene" || a == "--save-dir" || a == "--input" || a == "--host-classpath" ||
                   a == "--screenshot" || a == "--record" || a == "--replay") {
            // Empty is refused because an empty string stands for an option that was not given, as
            // in the --screenshot check below. The chain that follows picks the member to assign;
            // hostClasspath is its fallback, so a flag added to the condition above needs its own
            // branch there.
            if (!value(v) || v.empty()) return fail(a, "expects a value");
            (a == "--scene"      ? o.scene
             : a == "--save-dir" ? o.saveDir
             : a == "--input"    ? o.inputFile
             : a == "--screenshot" ? o.screenshot
             : a == "--record"     ? o.recordFile
             : a == "--replay"     ? o.replayFile
                                 : o.hostClasspath) = v;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 0 || n > 11)
                return fail(a, "expects a level index from 0 to 11, got '" + v + "'");
            o.level = n;
        } else if (a == "--safe-insets") {
            // Pixels kept free at the left, top, right and bottom edges: "0,0,0,0" to "4096,...".
            int in[4] = {};
            // `at` marks the start of the current field: 0, 2, 5 and 7 for "0,44,0,34". The fourth
            // field runs to the end of the text, so in "1,2,3,4,5" it is "4,5", which does not
            // parse; too few commas fail the npos test.
            size_t at = 0;
            bool good = value(v);
            for (int i = 0; good && i < 4; ++i) {
                const size_t comma = i < 3 ? v.find(',', at) : v.size();
                good = comma != std::string::npos && parseNumber(v.substr(at, comma - at), in[i]) && in[i] >= 0 &&
                       in[i] <= 4096;
                at = comma + 1;
            }
            if (!good) return fail(a, "expects LEFT,TOP,RIGHT,BOTTOM pixels, each from 0 to 4096, got '" + v + "'");
            o.safeInsets = {float(in[0]), float(in[1]), float(in[2]), float(in[3])};
        } else if (a == "--window-size") {
            // Width and height in screen units, each from 64 to 16384: "1920x1080".
            const size_t x = value(v) ? v.find('x') : std::string::npos;
            // The npos test must come first: npos + 1 wraps to 0, so "800" without an 'x' would
            // otherwise be read as both width and height. A second 'x' stays in the height's text
            // and makes it fail.
            int w = 0, h = 0;
            if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384)
                return fail(a, "expects WIDTHxHEIGHT, each from 64 to 16384, got '" + v + "'");
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !parseNumber(v, s) || s < 0 || s > kMaxRunSeconds)
                return fail(a, "expects seconds of game time from 0 to 86400 (one day), got '" + v + "'");
            o.seconds = s;
        } else if (a == "--frames") {
            // Only the sign is checked here; the upper limit depends on the frame time, which may
            // follow later.
            int64_t n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 0)
                return fail(a, "expects a whole number of frames, got '" + v + "'");
            o.frames = n;
        } else if (a == "--frame-time") {
            double s = 0;
            if (!value(v) || !parseNumber(v, s) || !(s >= kMinFrameTime) || s > kMaxFrameTime)
                return fail(a, "expects a frame time in seconds from 0.0001 to 1, got '" + v + "'");
            o.frameTime = s;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!value(v) || !parseNumber(v, n)) return fail(a, "expects a whole number, got '" + v + "'");
            o.seed = n;
        } else if (a == "--set-int") {
            std::pair<std::string, int> kv;
            if (!value(v) || !keyValue(v, kv)) return fail(a, "expects KEY=INTEGER, got '" + v + "'");
            // Kept in command-line order, and a key given twice is stored twice.
            o.setInts.push_back(kv);
        } else if (a == "--set-float") {
            std::pair<std::string, float> kv;
            if (!value(v) || !keyValue(v, kv)) return fail(a, "expects KEY=NUMBER, got '" + v + "'");
            o.setFloats.push_back(kv);
        } else {
            // Plain words without a dash end up here as well, since there are no positional
            // arguments.
            return fail(a, "unknown option (see --help)");
        }
    }
    // Checked after the loop, when the final frame time is known. At 1/60 s, 6,000,000 frames make
    // 100,000 s, above the 86,400 s of a day, and are refused; at 0.01 s they make 60,000 s and
    // pass. The product is taken as a double, so a huge count cannot overflow.
    if (o.frames && double(*o.frames) * o.frameTime > kMaxRunSeconds)
        return fail("--frames", "runs at most one day of frames (frames x frame time), got " +
                                    std::to_string(*o.frames) + " frames");
    // A headless run draws nothing, so there is no frame to save.
    if (!o.screenshot.empty() && (o.headless || !o.replayFile.empty()))
        return fail("--screenshot", "saves the last frame of a window; not with --headless or --replay");
    return r;
}

const char* versionText() { return "ironshift 0.1.0"; }

// The ranges and defaults are typed into this text by hand, so a changed check in parseOptions
// needs the same change here. The text ends with its own newline, as main prints it with fputs,
// which adds none; versionText goes through puts, which does.
const char* helpText() {
    return R"(Usage: ironshift [options]

Plays Ironshift in a window, or headless for tests, CI and benchmarks.

  --headless             no window and no audio device; fixed frame time
  --scene NAME           start in scene NAME instead of the first of the build list
  --level N              store N (0..11) under "OpenSelectedLevel" and start "GamePlay"
  --seconds S            stop after S seconds of game time (at most one day); headless,
                         also after S seconds of frames (frame count x frame time), so a
                         run that stays paused ends too
  --frames N             stop after N frames (at most one day of frames)
  --frame-time SECONDS   headless frame time, 0.0001 to 1 (default 1/60)
  --seed N               seed of the game's random numbers (default 1)
  --save-dir DIR         keep saved progress in DIR/progress.db
                         (default $XDG_DATA_HOME/ironshift, else ~/.local/share/ironshift)
                         and the log files in DIR (default $XDG_STATE_HOME/ironshift,
                         else ~/.local/state/ironshift)
  --set-int KEY=V        write an integer to saved progress before starting (repeatable)
  --set-float KEY=V      write a float to saved progress before starting (repeatable)
  --print-prefs          print every saved key, sorted, as "KEY int|float VALUE", and exit
  --events               print event lines "<game time> <kind> <text>" on stdout
  --input FILE           play a scripted input timeline (format in the README)
  --record FILE          write this session's inputs and clicks (frame-exact), seed and
                         final state hash, to replay later
  --replay FILE          play a finished recording headless with its seed, level and frame
                         times; prints "state <hash>" and exits 4 if the final state differs
  --check                validate all content; located errors and exit status 2 when bad
  --autopilot            the autopilot plays the mission through the player's controls
  --bench                at the end, print frame costs per scene (median, 99th percentile,
                         max), scene load times, the main menu's first frame after the
                         start and the peak resident memory, as "bench ..." lines
  --window-size WxH      a window of that size, e.g. 1920x1080 (64 to 16384 each), not
                         fullscreen; without it, the size the game was last left with
  --safe-insets L,T,R,B  pixels at the screen's left, top, right and bottom edges that the
                         UI keeps free, as a phone's notch and rounded corners ask
  --screenshot FILE      windowed (with --seconds or --frames): save the last frame drawn
                         as a PNG when the run ends; a usage error with --headless
  --host-classpath DIR   run the host bridge on a JVM with the host classes in DIR
                         (libjvm.so of $JAVA_HOME, else of the system's Java; only
                         this option needs a Java runtime)
  --offline              the network reads unreachable
  --print-leaderboard    print the scores reported to the leaderboard, and exit
  --print-notifications  print the scheduled notifications, and exit
  --help                 this text
  --version              the version

Content: the folder named by IRONSHIFT_CONTENT when set, else `content` beside the
executable (the build tree), else the installed <prefix>/share/ironshift (the prefix
the executable sits in, then the one it was built for).

Headless, without --seconds or --frames, the run ends 5 s after the game is won or lost,
or after one hour of game time or of frames, whichever comes first.

Exit status: 0 normal end (or a won mission), 3 a lost mission, 2 usage or content error,
4 a replay that ended in another state than its recording, 1 an internal failure.
)";
}

}  // namespace ironshift
