// Registration of the UI's component classes (so scene files can name them) and installation of
// the UI subsystem into a world.
#pragma once

namespace ir {

class World;
class UiSystem;

// RectTransform, Canvas, SafeArea, Image, Text, Button, Slider, Toggle, Joystick,
// VirtualButton, TouchPad.
void registerUiClasses();
// Adds the UI subsystem (once; a second call returns the first). Headless: a 1280 x 720
// virtual screen and the monospace text measurer until a window and renderer set theirs.
UiSystem& installUi(World& world);

}  // namespace ir
