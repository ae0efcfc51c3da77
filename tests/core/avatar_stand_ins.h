// Small stand-ins for the avatar components the mission core reaches through its avatar hooks
// (the real ones live in the avatars module, which these tests do not link): they record what
// the director does to them and offer the camera targets the hand-over aims at.
#pragma once
#include "core/avatar_hooks.h"
#include "platform/object/reflect.h"

namespace stand_ins {

class PlayerController : public ir::Behaviour, public core::RobotAvatar {
    IR_COMPONENT(PlayerController)
public:
    ir::Handle<ir::Object> dummyUperRotation;
    int shootingModeCalls = 0;
    void ActivateShootingMode() { ++shootingModeCalls; }
    void activateShootingMode() override { ActivateShootingMode(); }
    void setControllerEnabled(bool on) override { setEnabled(on); }
    ir::Transform* followCameraTarget() const override {
        ir::Object* upper = dummyUperRotation.get();
        return upper && upper->transform().childCount() > 0 ? &upper->transform().child(0) : nullptr;
    }
    static void reflect(ir::Reflector<PlayerController>& r) {
        r.field("dummyUperRotation", &PlayerController::dummyUperRotation);
        r.method("ActivateShootingMode", &PlayerController::ActivateShootingMode);
    }
};

class ShipMovement : public ir::Behaviour, public core::ShipAvatar {
    IR_COMPONENT(ShipMovement)
public:
    ir::Handle<ir::Object> shipCamTarget;
    ir::Transform* followCameraTarget() const override {
        return shipCamTarget ? &shipCamTarget->transform() : nullptr;
    }
    static void reflect(ir::Reflector<ShipMovement>& r) { r.field("shipCamTarget", &ShipMovement::shipCamTarget); }
};

class VehicleSoundController : public ir::Behaviour, public core::EngineSound {
    IR_COMPONENT(VehicleSoundController)
public:
    ir::Handle<ir::Object> rb;
    void setSoundEnabled(bool on) override { setEnabled(on); }
    static void reflect(ir::Reflector<VehicleSoundController>& r) { r.field("rb", &VehicleSoundController::rb); }
};

inline void registerStandIns() {
    ir::registerClass<PlayerController>();
    ir::registerClass<ShipMovement>();
    ir::registerClass<VehicleSoundController>();
}

}  // namespace stand_ins
