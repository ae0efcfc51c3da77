// Registers the host bridge's components so scene files can name them.
#pragma once

void registerHostClasses();
