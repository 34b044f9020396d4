// A rectangle as failure messages and GoogleTest write it: {left, top, right, bottom}. Found by
// argument lookup, as Rect lives in the global namespace.
#pragma once

#include <ostream>

#include "draw/rect.h"

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
