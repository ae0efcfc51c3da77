// The words and sentences of the loss causes.
#include "core/lose_cause.h"

namespace core {

namespace {
struct CauseNames {
    std::string_view word, text;
};

CauseNames namesOf(LoseCause cause) {
    switch (cause) {
        case LoseCause::TimeUp: return {"time-up", "Time is up.\n时间到了。"};
        case LoseCause::Destroyed: return {"destroyed", "You were destroyed.\n你被摧毁了。"};
        case LoseCause::Crashed: return {"crashed", "You crashed.\n你坠毁了。"};
        case LoseCause::Water: return {"water", "You fell into the water.\n你掉进了水里。"};
        case LoseCause::Obstacle: return {"obstacle", "You hit an obstacle.\n你撞上了障碍物。"};
        case LoseCause::LeftArea: return {"left-area", "You left the mission area.\n你离开了任务区域。"};
        case LoseCause::Quit: return {"quit", "You gave up the mission (R).\n你放弃了任务（R）。"};
        case LoseCause::Unnamed: break;
    }
    return {"unnamed", "Mission failed.\n任务失败。"};
}
}  // namespace

std::string_view loseCauseWord(LoseCause cause) { return namesOf(cause).word; }
std::string_view loseCauseText(LoseCause cause) { return namesOf(cause).text; }

}  // namespace core
