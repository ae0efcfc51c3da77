// A mission with one reference missing: every reference slot of every component of the mission
// (the scene's own objects and the active level) is cleared in turn, on a fresh load, and the
// mission runs 60 s of game time headless. Errors are logged; the game never stops.
//
// The slots are grouped by component class and field. IRONSHIFT_MISSING_REFS=N plays one slot
// of each of N groups, spread over the groups; "all" every slot (see kLevels for the default).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "platform/log/log.h"
#include "tests/reliability/mission_runner.h"

namespace ir::reliability {
namespace {

constexpr double kSeconds = 60;
constexpr double kFrame = 0.05;  // coarse frames: the physics still steps at its fixed rate
constexpr size_t kDefaultGroups = 24;

struct Variant {
    std::string path;  // of the object, and which of the objects with that path (scene order)
    size_t nth;
    size_t component;  // index among the object's components
    std::string field;
    std::string label;  // for messages: path, class and field
};

// Objects under a level root that is not active never run; their slots are left out.
bool inInactiveLevel(const Object& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        const Object& a = t->object();
        if (a.activeSelf()) continue;
        for (auto& c : a.components())
            if (c->classInfo().name == "LevelStats") return true;
    }
    return false;
}

std::string groupOf(const std::string& className, const std::string& field) {
    std::string f = field;
    for (size_t open; (open = f.find('[')) != std::string::npos;) f.erase(open, f.find(']', open) - open + 1);
    return className + "." + f;
}

// Slots are numbered on a fresh load (before the first frame, when they are cleared); which
// level is in play shows after the first frame, when the director has activated it.
std::vector<Variant> listVariants(MissionRunner& m, bool all, size_t groups) {
    struct Loaded {
        Handle<Object> object;
        std::vector<Variant> slots;  // set in the scene data, before any code ran
    };
    std::vector<Loaded> loaded;
    std::map<std::string, size_t> seen;
    for (Object* o : m.allObjects()) {
        Loaded l{o, {}};
        const std::string path = pathOf(*o);
        const size_t nth = seen[path]++;
        auto& comps = o->components();
        for (size_t k = 0; k < comps.size(); ++k)
            for (auto& slot : comps[k]->classInfo().references(*comps[k]))
                if (slot.isSet())
                    l.slots.push_back({path, nth, k, slot.field,
                                       path + " " + comps[k]->classInfo().name + "." + slot.field});
        loaded.push_back(std::move(l));
    }
    m.world.step(kFrame);
    std::map<std::string, std::vector<Variant>> byGroup;
    for (auto& l : loaded) {
        Object* o = l.object.get();
        if (!o || inInactiveLevel(*o)) continue;
        for (auto& v : l.slots) {
            const std::string cls = v.label.substr(v.label.rfind(' ') + 1);
            byGroup[groupOf(cls.substr(0, cls.find('.')), v.field)].push_back(v);
        }
    }
    size_t slots = 0;
    for (auto& [g, list] : byGroup) slots += list.size();
    std::printf("missing references: %zu slots in %zu groups (class and field)\n", slots, byGroup.size());
    std::vector<Variant> out;
    if (all) {
        for (auto& [g, list] : byGroup) out.insert(out.end(), list.begin(), list.end());
        return out;
    }
    // One variant per group, groups taken at an even stride so every part of the list shows.
    const size_t n = byGroup.size();
    const size_t take = std::min(n, groups);
    size_t g = 0;
    for (auto& [name, list] : byGroup) {
        if (take && (g * take) / n != ((g + 1) * take) / n) out.push_back(list[g % list.size()]);
        ++g;
    }
    return out;
}

// Optimised builds play every slot of two missions (about 0.1 s a variant), the sanitizer
// build (some 5 times slower) every slot of the first; a debug build, 20 times slower, one slot
// per group of the first.
#if defined(NDEBUG) && defined(__SANITIZE_ADDRESS__)
constexpr bool kEverySlot = true;
constexpr int kLevels[] = {0};
#elif defined(NDEBUG)
constexpr bool kEverySlot = true;
constexpr int kLevels[] = {0, 8};  // robot and car; helicopters, turrets, transformation
#else
constexpr bool kEverySlot = false;
constexpr int kLevels[] = {0};
#endif

TEST(MissingReferences, EveryVariantOfTheMissionRunsItsMinuteWithoutStopping) {
    const char* env = std::getenv("IRONSHIFT_MISSING_REFS");
    const bool all = env ? std::string(env) == "all" : kEverySlot;
    const size_t groups = env && !all ? std::strtoul(env, nullptr, 10) : kDefaultGroups;

    setLogToStderr(false);  // hundreds of expected errors; the capture counts them
    MissionRunner m(/*autopilot=*/true);
    for (int level : kLevels) {
        SCOPED_TRACE("mission " + std::to_string(level));
        ASSERT_TRUE(m.start(level));
        auto variants = listVariants(m, all, groups);
        ASSERT_FALSE(variants.empty());

        size_t withErrors = 0;
        for (auto& v : variants) {
            SCOPED_TRACE(v.label);
            ASSERT_TRUE(m.start(level));
            Object* target = nullptr;
            size_t nth = 0;
            for (Object* o : m.allObjects())
                if (pathOf(*o) == v.path && nth++ == v.nth) target = o;
            ASSERT_NE(target, nullptr);
            auto& comps = target->components();
            ASSERT_LT(v.component, comps.size());
            bool cleared = false;
            for (auto& slot : comps[v.component]->classInfo().references(*comps[v.component]))
                if (slot.field == v.field) {
                    slot.clear();
                    cleared = !slot.isSet();
                }
            ASSERT_TRUE(cleared) << "the slot could not be cleared";

            LogCapture logs;
            const double start = m.world.time().time;
            m.run(kSeconds, kFrame, /*stopAtOutcome=*/false);
            EXPECT_GE(m.world.time().time - start, kSeconds - 1e-6);
            if (logs.count(LogLevel::Error, "") > 0) ++withErrors;
        }
        std::printf("missing references: %zu variants of mission %d, %zu logged errors\n",
                    variants.size(), level, withErrors);
    }
}

}  // namespace
}  // namespace ir::reliability
