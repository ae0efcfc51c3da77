// The leaderboard scene's component; see the header.
#include "frontend/leader_board_script.h"

#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/services/leaderboard.h"
#include "platform/services/network.h"

using namespace ir;

namespace frontend {

namespace {
void loadBuildIndex(World& world, int index) {
    if (SceneManager* sm = scenes(world)) sm->loadScene(index);
    else logError("LeaderBoardScript: no scene manager to load build index " + std::to_string(index));
}
}  // namespace

void LeaderBoardScript::start() { startSequence(SignInLater()); }

// One attempt per start of the scene; no retry when the network is not there.
Sequence LeaderBoardScript::SignInLater() {
    co_await waitSeconds(kSignInDelay);
    if (internetReachable()) LogIn();
}

// The answers only log, so they may arrive after this component is gone.
void LeaderBoardScript::LogIn() {
    gameServices().authenticate([](bool ok) { logInfo(ok ? "Login Sucess" : "Login failed"); });
}

void LeaderBoardScript::OnAddScoreToLeaderBorad() {
    if (!internetReachable()) return;
    if (!gameServices().authenticated()) return;
    gameServices().reportScore(kScore, leaderboard, [](bool ok) {
        logInfo(ok ? "Update Score Success" : "Update Score Fail");
    });
}

void LeaderBoardScript::OnNextScene() { loadBuildIndex(world(), 1); }
void LeaderBoardScript::OnNotificationScene() { loadBuildIndex(world(), 3); }

void LeaderBoardScript::reflect(Reflector<LeaderBoardScript>& r) {
    r.field("leaderboard", &LeaderBoardScript::leaderboard);
    r.method("LogIn", &LeaderBoardScript::LogIn)
        .method("OnAddScoreToLeaderBorad", &LeaderBoardScript::OnAddScoreToLeaderBorad)
        .method("OnNextScene", &LeaderBoardScript::OnNextScene)
        .method("OnNotificationScene", &LeaderBoardScript::OnNotificationScene)
        .method("OnShowLeaderBoard", &LeaderBoardScript::OnShowLeaderBoard)
        .method("OnLogOut", &LeaderBoardScript::OnLogOut);
}

}  // namespace frontend
