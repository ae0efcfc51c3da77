// Registration of the animation classes (Animator, ClipPlayer) and the animation subsystem.
#pragma once
#include "platform/anim/anim.h"

namespace ir {

// Makes Animator and ClipPlayer nameable in scene files.
void registerAnimClasses();
// Adds the AnimationSystem to the world if it has none; returns it.
AnimationSystem& installAnim(World& world);

}  // namespace ir
