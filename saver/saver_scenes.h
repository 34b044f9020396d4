// The saver's scenes: the 1024 x 768 scene spread over each monitor (or the preview's host),
// the buffers they are composed in (the rule: screen_layout.h), the frames composed in every
// buffer and repainted where they changed, and the buffers painted into their monitors.
#pragma once

#include <windows.h>

#include "draw/draw_surface.h"
#include "draw/rect.h"
#include "field/frame_tick.h"
#include "picture/picture_cache.h"

// The most monitors the saver draws on; further ones stay black.
inline constexpr int kMaxSaverScenes = 16;
// The most buffers composed: as many as sizes of picture are held, so that no frame reads the
// picture again.
inline constexpr int kMaxSceneBuffers = static_cast<int>(kPictureSizesHeld);

// A buffer the frames are composed in, and what its last frame left there.
struct SceneBuffer {
    DrawSurface surface;
    LastFrame last;
};

struct SaverScenes {
    int sceneCount;
    Rect shown[kMaxSaverScenes];       // where each scene shows, in client coordinates
    int sceneBuffer[kMaxSaverScenes];  // which of `buffers` composes it
    int bufferCount;
    SceneBuffer buffers[kMaxSceneBuffers];
};

extern SaverScenes g_scenes;

// One scene per monitor of the `count` at `monitors` (the first kMaxSaverScenes of them), in
// the coordinates of a window whose top-left corner is `origin`.
void LayOutMonitors(const RECT* monitors, int count, POINT origin);
// One scene filling the client area of `window`, the preview.
void LayOutPreview(HWND window);
// Makes the buffers the scenes want (ChooseBuffers, screen_layout.h) when they are not those
// there are; true when it did.
bool MakeSceneBuffers(HWND window);
// Draws the field as it stands, whole, into every buffer.
void RedrawScenes();
// Advances the field one tick, composes the frame in every buffer and asks for `window` to be
// repainted where the scenes changed.
void ComposeScenes(HWND window);
// Paints `window`'s update region: each scene from its buffer, black elsewhere.
void PaintScenes(HWND window);
