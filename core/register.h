// Registers the mission core's component classes so scene files can name them.
#pragma once

void registerCoreClasses();
