// The leaderboard scene: signs the player in 2 s after the scene starts when the network is
// reachable, reports a fixed score of 100 on a button, and leaves for build indices 1 and 3.
#pragma once
#include <cstdint>
#include <string>

#include "platform/object/reflect.h"

namespace frontend {

class LeaderBoardScript : public ir::Behaviour {
    IR_COMPONENT(LeaderBoardScript)
public:
    static constexpr int64_t kScore = 100;
    static constexpr float kSignInDelay = 2;

    std::string leaderboard;  // identifier of the leaderboard that receives the score

    void start() override;
    void LogIn();
    void OnAddScoreToLeaderBorad();
    void OnNextScene();
    void OnNotificationScene();
    void OnShowLeaderBoard() {}
    void OnLogOut() {}

    static void reflect(ir::Reflector<LeaderBoardScript>& r);

private:
    ir::Sequence SignInLater();
};

}  // namespace frontend
