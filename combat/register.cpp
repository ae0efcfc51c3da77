// Registration of the combat component classes.
#include "combat/register.h"

#include "combat/enemies.h"
#include "combat/projectiles.h"
#include "combat/walking_robot.h"

// Registers the combat components one type at a time with the object system and keeps no state of
// its own. The last three calls belong together: they are the walking robot's components, which
// look each other up.
void registerCombatClasses() {
    using namespace combat;
    ir::registerClass<BulletScript>();
    ir::registerClass<MissileMover>();
    ir::registerClass<MoverBullet>();
    ir::registerClass<EnemyBulletMover>();
    ir::registerClass<EnemyMissileMover>();
    ir::registerClass<EnemyDamage>();
    ir::registerClass<EnemyFireGrounded>();
    ir::registerClass<EnemyHeliShooter>();
    ir::registerClass<EnemyRobotShooter>();
    ir::registerClass<EnemyRobotMover>();
    ir::registerClass<EnemyFireGroundedRobot>();
}
