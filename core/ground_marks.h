// Marks the game leaves on the ground and on bodies, drawn by the renderer's decal pools
// (platform/render/decals.h): scorches where explosions and shells go off, tyre marks where cars
// slide, dents where shots strike a vehicle or a robot.
#pragma once
#include <array>

#include "platform/object/reflect.h"

namespace core {

// On an effect template (an explosion, a shell's hit spark): when the effect appears, a mark
// on the fixed surface just below it. None in the air (nothing within `reach`), and none on
// something that moves (a car, a robot), which would leave the mark hanging behind it.
class GroundMark : public ir::Behaviour {
    IR_COMPONENT(GroundMark)
public:
    std::string texture = "textures/scorch.png";
    ir::Color colour{0.1f, 0.09f, 0.08f, 0.85f};
    float size = 4;       // metres across
    float reach = 3;      // metres below the effect the surface may lie
    int capacity = 24;
    float life = 30;
    float fade = 8;

    void start() override;
    static void reflect(ir::Reflector<GroundMark>& r);
};

// On a car (with a CarController): while a rear wheel slides (the physics reports it slipping)
// or the car brakes hard at speed, a dark strip follows that wheel, laid in pieces of about
// `segment` metres joined end to end; a wheel that stops sliding or leaves the ground ends its
// strip there.
class TyreMarks : public ir::Behaviour {
    IR_COMPONENT(TyreMarks)
public:
    std::string texture = "textures/tyre_mark.png";
    ir::Color colour{0.08f, 0.08f, 0.08f, 0.7f};
    float width = 0.28f;     // metres
    float segment = 0.9f;    // metres per piece
    float minSpeed = 12;     // km/h: slower than this leaves no marks
    float skidBelow = 0.7f;  // the physics' grip (1 rolling .. 0 sliding) under which a wheel marks
    float hardBrake = 0.8f;  // brake input (0..1) that marks at speed
    int capacity = 160;
    float life = 12;
    float fade = 4;

    void update() override;
    static void reflect(ir::Reflector<TyreMarks>& r);

    // Whether a rear wheel is laying a strip this frame (tests).
    bool marking(int rearWheel) const { return m_trail[size_t(rearWheel)].on; }

private:
    struct Trail {
        bool on = false;
        glm::vec3 last{0};  // where the strip's last piece ends
    };
    std::array<Trail, 2> m_trail;
};

// On a gun's shot (the robot's bullet stream, an enemy shell): where a shot strikes a vehicle
// or a robot, a dent on the surface the player sees (its drawn mesh, not the simpler shape it
// collides with), turned by that surface and carried by the part it lies on as the body moves.
// Anything else struck (the ground, a wall) takes none.
class Dents : public ir::Behaviour {
    IR_COMPONENT(Dents)
public:
    std::string texture = "textures/dent.png";
    ir::Color colour{1, 1, 1, 0.95f};
    float size = 0.32f;  // metres across
    int capacity = 48;
    float life = 25;
    float fade = 6;

    // A shot travelling along `direction` struck `hit` (the object of the collider it touched)
    // at or near `point`.
    void strike(ir::Object& hit, const glm::vec3& point, const glm::vec3& direction);
    static void reflect(ir::Reflector<Dents>& r);
};

// Whether shots dent this object: the player's vehicles and robot, and every enemy.
bool takesDents(const ir::Object& o);

}  // namespace core
