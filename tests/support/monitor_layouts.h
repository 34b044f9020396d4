// Monitors arranged on a virtual screen, for the tables of where a scene goes on each: the
// case record, the window over their bounding box, and a readable rectangle in failures.
#pragma once

#include <algorithm>
#include <vector>

#include "draw/rect.h"
#include "tests/support/rect_print.h"

// Monitors arranged on the virtual screen and where the scene goes on each.
struct LayoutCase {
    const char* layout;
    std::vector<Rect> monitors;
    std::vector<Rect> scenes;  // in the window's coordinates
};

// The window covers the bounding box of the monitors.
inline Rect VirtualScreen(const std::vector<Rect>& monitors) {
    Rect all = monitors.front();
    for (const Rect& m : monitors) {
        all.left = std::min(all.left, m.left);
        all.top = std::min(all.top, m.top);
        all.right = std::max(all.right, m.right);
        all.bottom = std::max(all.bottom, m.bottom);
    }
    return all;
}
