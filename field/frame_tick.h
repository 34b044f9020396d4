// One frame of the animation, composed in the main surface on every timer tick.
#pragma once

#include <windows.h>

// The background picture, read from the working directory.
inline constexpr char kBackgroundFile[] = "b.bmp";
inline constexpr int kBackgroundWidth = 1024;
inline constexpr int kBackgroundHeight = 768;

// Clears the main surface, draws the background, advances the shape field one tick, draws
// the shapes of the chosen kind and asks for `window` to be repainted.
void FrameTick(HWND window);
