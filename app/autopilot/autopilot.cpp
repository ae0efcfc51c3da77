// The autopilot's frame: dialogs first, then transformation buttons, then the vehicle's skill.
#include "app/autopilot/autopilot.h"

#include "app/autopilot/skills.h"
#include "core/game_manager.h"
#include "core/level_timer.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "screens/ui_manager.h"

namespace autopilot {
using namespace ir;

namespace {
// A dialog is confirmed once its text has stopped typing for this long, as a reader would.
constexpr double kReadingTime = 0.3;

// Presses the first button under a dialog, as a finger would.
bool pressButtonIn(Object& dialog) {
    auto* b = dialog.getComponentInChildren<Button>();
    return b && b->press();
}
}  // namespace

Autopilot::Autopilot(World& world) : m_world(world) {
    // Objective skills come before the vehicle skills they refine.
    m_skills.push_back(makeCombatSkill());
    m_skills.push_back(makeRingsSkill());
    m_skills.push_back(makeRobotSkill());
    m_skills.push_back(makeCarSkill());
    m_skills.push_back(makeShipSkill());
    m_skills.push_back(makePlaneSkill());
    for (auto& s : m_skills) s->setWorld(world);
}

Autopilot::~Autopilot() = default;

void Autopilot::sceneChanged() {
    releaseAll();
    m_route.reset();
    m_dialogSeen = -1;
    m_finished = false;
}

void Autopilot::releaseAll() {
    for (auto& s : m_skills) s->release();
    m_current = nullptr;
}

Skill* Autopilot::skillFor(const Object& vehicle) {
    for (auto& s : m_skills)
        if (s->handles(vehicle)) return s.get();
    return nullptr;
}

void Autopilot::pressDialogs(core::GameManager& gm) {
    screens::UIManager* ui = screens::UIManager::of(gm);
    if (!ui) return;
    Object* open = nullptr;
    Object* typing = nullptr;
    if (ui->StartingStory && ui->StartingStory->activeInHierarchy()) {
        open = ui->StartingStory.get();
        typing = ui->StoryText.get();
    } else if (ui->instructionBox && ui->instructionBox->activeInHierarchy()) {
        open = ui->instructionBox.get();
        typing = ui->textbox.get();
    }
    if (!open) {
        m_dialogSeen = -1;
        return;
    }
    const double now = m_world.time().time;
    Text* text = typing ? typing->getComponent<Text>() : nullptr;
    const size_t typed = text ? text->length() : 0;
    if (m_dialogSeen < 0 || typed != m_typed) {
        m_dialogSeen = now;  // still typing
        m_typed = typed;
        return;
    }
    if (now - m_dialogSeen >= kReadingTime && pressButtonIn(*open)) m_dialogSeen = -1;
}

bool Autopilot::pressTransformButtons(core::GameManager& gm) {
    for (auto* h : {&gm.robToFordBtn, &gm.fordToRobBtn, &gm.robToGTRBtn, &gm.gtrToRobBtn}) {
        Object* b = h->get();
        if (!b || !b->activeInHierarchy()) continue;
        releaseAll();  // stand still while the transformation plays
        if (auto* button = b->getComponent<Button>()) return button->press();
    }
    return false;
}

void Autopilot::beginFrame() {
    core::GameManager* gm = core::GameManager::instance.get();
    if (!gm || m_finished) return;
    if (gm->gameOver) {
        releaseAll();
        m_finished = true;
        return;
    }
    pressDialogs(*gm);
    if (pressTransformButtons(*gm)) return;
    Object* vehicle = gm->activePlayer.get();
    // No control before the briefing is closed, nor while a transformation model plays.
    if (!vehicle || !vehicle->activeInHierarchy() || gm->TimerScript->stop) {
        releaseAll();
        return;
    }
    Skill* skill = skillFor(*vehicle);
    if (skill != m_current) {
        releaseAll();
        m_current = skill;
    }
    if (!skill) return;
    Goal goal = m_route.next(*gm, *vehicle, skill->passRadius());
    if (!goal.valid) {
        skill->release();
        return;
    }
    skill->drive(*vehicle, goal, *gm, m_world.time().deltaTime);
}

void installAutopilot(World& world) { world.addSubsystem(std::make_unique<Autopilot>(world)); }

}  // namespace autopilot
