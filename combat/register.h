// Registers the combat component classes (projectiles, enemies) so scene files can name them.
#pragma once

void registerCombatClasses();
