// What a player sees of every mission at a fixed frame, read from the renderer's draw list: the
// main camera's view draws the player's vehicle and the current objective marker (its beacon, or
// the first ring or enemy of a group).
#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "platform/render/render.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

bool isUnder(const Object& o, const Object& root) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &root) return true;
    return false;
}

class FrameContents : public ContentTest {};

TEST_F(FrameContents, EveryMissionShowsThePlayersVehicleAndTheObjective) {
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE("mission " + std::to_string(level));
        prefs().setInt("OpenSelectedLevel", level);
        ASSERT_TRUE(openScene("GamePlay"));
        core::GameManager* gm = core::GameManager::instance.get();
        ASSERT_NE(gm, nullptr);
        runFor(6);  // past the introduction camera, the briefing still up
        RenderSystem* r = renderer(world);
        ASSERT_NE(r, nullptr);
        r->recordDrawList(true);
        r->lastFrameStats();
        r->recordDrawList(false);
        Object* player = gm->activePlayer.get();
        ASSERT_NE(player, nullptr);
        ASSERT_LT(size_t(gm->objCount), gm->objectives.size());
        Object* marker = gm->objectives[size_t(gm->objCount)].get();
        ASSERT_NE(marker, nullptr);
        bool seesPlayer = false, seesMarker = false;
        for (const Handle<Object>& h : r->mainViewObjects()) {
            Object* o = h.get();
            if (!o) continue;
            seesPlayer |= isUnder(*o, *player);
            seesMarker |= isUnder(*o, *marker);
        }
        EXPECT_TRUE(seesPlayer) << player->name();
        EXPECT_TRUE(seesMarker) << marker->name();
    }
}

}  // namespace
}  // namespace ir::test
