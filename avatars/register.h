// Registers the avatar component classes (robot, cameras, ship, cargo plane, landing zone,
// vehicle sound, waypoint followers, hazards) so scene files can name them.
#pragma once

void registerAvatarsClasses();
