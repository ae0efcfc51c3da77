// Registers the objective trigger classes and the avatars' trigger detector.
#pragma once

void registerObjectivesClasses();
