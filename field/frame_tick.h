// One frame of the animation, composed in the main surface on every timer tick.
#pragma once

#include <windows.h>

#include "field/animation_settings.h"

// The background picture, read from the working directory.
inline constexpr char kBackgroundFile[] = "b.bmp";
inline constexpr int kBackgroundWidth = 1024;
inline constexpr int kBackgroundHeight = 768;

// Advances the shape field one tick and composes the frame in the main surface: cleared,
// the background, then the shapes of the chosen kind, leaving out whatever cannot change a
// pixel; then asks for `window` to be repainted.
void FrameTick(HWND window);

// Draws the first `count` shapes of the field as they are now, as `kind`, over the cleared
// buffer and the background: the pixels of drawing it all, with only what can change them.
void ComposeFrame(HWND window, ShapeKind kind, int count);
