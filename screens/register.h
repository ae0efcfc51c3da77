// Registers the mission screens' component classes so scene files can name them.
#pragma once

void registerScreensClasses();
