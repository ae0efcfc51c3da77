// Registers the front end's components (menu, showcase, start-up scenes, leaderboard) so scene
// files can name them.
#pragma once

void registerFrontendClasses();
