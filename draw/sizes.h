// The program's fixed sizes in pixels, each named once. Kept in draw/, the layer every other
// folder already builds on, and free of platform headers so the shape field can use it too.
#pragma once

#include <cstdint>

// The main window, frame, caption and menu bar included.
inline constexpr int32_t kMainWindowWidth = 1024;
inline constexpr int32_t kMainWindowHeight = 768;

// The main window's back buffer; also the size a surface has before its first Create.
inline constexpr int32_t kMainBufferWidth = 1200;
inline constexpr int32_t kMainBufferHeight = 800;

// The background picture as the loader scales it, drawn at the buffer's top-left corner.
inline constexpr int32_t kBackgroundWidth = 1024;
inline constexpr int32_t kBackgroundHeight = 768;

// The black band the About box draws.
inline constexpr int32_t kAboutBandWidth = 500;
inline constexpr int32_t kAboutBandHeight = 100;
