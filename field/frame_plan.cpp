// The frame's culling: pixel extents of lines, rectangles and ellipses as the platform draws
// them, with margins, and the plan of which shapes a frame draws.
#include "field/frame_plan.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How far past its true outline a rectangle or ellipse is allowed to stray, and how far past
// the pen's half width a line is: far more than the platform's rounding (half a pixel).
constexpr int64_t kFilledMargin = 1;
constexpr int64_t kLineMargin = 2;
// Ellipses are judged against their axes grown (touching) or shrunk (covering) by this much.
constexpr double kEllipseAxisMargin = 2.0;
constexpr double kEllipseCoverMargin = 3.0;

bool Trusted(Rect b) {
    const auto ok = [](int32_t c) { return c > -kTrustedCoordinate && c < kTrustedCoordinate; };
    return ok(b.left) && ok(b.top) && ok(b.right) && ok(b.bottom);
}

bool IsFilled(ShapeKind kind) {
    return kind == ShapeKind::Rectangle || kind == ShapeKind::Ellipse;
}

bool Drawable(ShapeKind kind) {
    return kind == ShapeKind::Line || IsFilled(kind);
}

// A line's pixels lie within this distance of the segment (in both axes).
int64_t LineReach(int32_t penWidth) {
    return std::llabs(static_cast<int64_t>(penWidth)) / 2 + kLineMargin;
}

bool Overlap(const PixelArea& a, const PixelArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether the segment meets the closed box [x0, x1] x [y0, y1] (Liang-Barsky clipping).
bool SegmentMeetsBox(double ax, double ay, double bx, double by, double x0, double y0, double x1,
                     double y1) {
    double enter = 0.0;
    double leave = 1.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;  // Parallel to this side and outside it.
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    return enter <= leave;
}

// Squared distance of (x, y) from the ellipse's centre in units of its semi-axes a and b.
double EllipseMeasure(double cx, double cy, double a, double b, double x, double y) {
    const double u = (x - cx) / a;
    const double v = (y - cy) / b;
    return u * u + v * v;
}

}  // namespace

PixelArea ShapeExtent(ShapeKind kind, Rect b, int32_t penWidth) {
    if (!Drawable(kind)) {
        return {0, 0, 0, 0};
    }
    if (!Trusted(b)) {
        return {INT32_MIN, INT32_MIN, static_cast<int64_t>(INT32_MAX) + 1,
                static_cast<int64_t>(INT32_MAX) + 1};
    }
    const int64_t x0 = std::min(b.left, b.right);
    const int64_t x1 = std::max(b.left, b.right);
    const int64_t y0 = std::min(b.top, b.bottom);
    const int64_t y1 = std::max(b.top, b.bottom);
    if (kind == ShapeKind::Line) {
        const int64_t reach = LineReach(penWidth);
        return {x0 - reach, y0 - reach, x1 + reach + 1, y1 + reach + 1};
    }
    // A rectangle or ellipse fills [x0, x1) x [y0, y1) and nothing when that is empty.
    if (x0 == x1 || y0 == y1) {
        return {0, 0, 0, 0};
    }
    return {x0 - kFilledMargin, y0 - kFilledMargin, x1 + kFilledMargin, y1 + kFilledMargin};
}

bool ShapeTouches(ShapeKind kind, Rect b, int32_t penWidth, PixelArea area) {
    const PixelArea extent = ShapeExtent(kind, b, penWidth);
    if (extent.Empty() || area.Empty() || !Overlap(extent, area)) {
        return false;
    }
    if (!Trusted(b)) {
        return true;
    }
    if (kind == ShapeKind::Line) {
        // The pixel centres of the area, grown by the line's reach.
        const double reach = static_cast<double>(LineReach(penWidth));
        return SegmentMeetsBox(
            b.left, b.top, b.right, b.bottom, static_cast<double>(area.left) - reach,
            static_cast<double>(area.top) - reach, static_cast<double>(area.right - 1) + reach,
            static_cast<double>(area.bottom - 1) + reach);
    }
    if (kind == ShapeKind::Ellipse) {
        const double x0 = std::min(b.left, b.right);
        const double x1 = std::max(b.left, b.right);
        const double y0 = std::min(b.top, b.bottom);
        const double y1 = std::max(b.top, b.bottom);
        const double cx = (x0 + x1) / 2.0;
        const double cy = (y0 + y1) / 2.0;
        // The point of the area (grown by a pixel) nearest the centre, in the ellipse's own
        // scale: the nearest in plain distance too, since both are axis-aligned.
        const double px =
            std::clamp(cx, static_cast<double>(area.left) - 1.0, static_cast<double>(area.right));
        const double py =
            std::clamp(cy, static_cast<double>(area.top) - 1.0, static_cast<double>(area.bottom));
        return EllipseMeasure(cx, cy, (x1 - x0) / 2.0 + kEllipseAxisMargin,
                              (y1 - y0) / 2.0 + kEllipseAxisMargin, px, py) <= 1.0;
    }
    return true;  // A rectangle fills its whole extent.
}

bool ShapeCovers(ShapeKind kind, Rect b, PixelArea area) {
    if (!IsFilled(kind) || !Trusted(b) || area.Empty()) {
        return false;
    }
    const int64_t x0 = std::min(b.left, b.right);
    const int64_t x1 = std::max(b.left, b.right);
    const int64_t y0 = std::min(b.top, b.bottom);
    const int64_t y1 = std::max(b.top, b.bottom);
    // A pixel of slack on every side, though the fill reaches exactly [x0, x1) x [y0, y1).
    const PixelArea need{area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
    if (kind == ShapeKind::Rectangle) {
        return x0 <= need.left && y0 <= need.top && x1 >= need.right && y1 >= need.bottom;
    }
    // An ellipse shrunk well inside its outline must hold all four corners.
    const double a = static_cast<double>(x1 - x0) / 2.0 - kEllipseCoverMargin;
    const double h = static_cast<double>(y1 - y0) / 2.0 - kEllipseCoverMargin;
    if (a <= 0.0 || h <= 0.0) {
        return false;
    }
    const double cx = static_cast<double>(x0 + x1) / 2.0;
    const double cy = static_cast<double>(y0 + y1) / 2.0;
    for (const int64_t x : {need.left, need.right}) {
        for (const int64_t y : {need.top, need.bottom}) {
            if (EllipseMeasure(cx, cy, a, h, static_cast<double>(x), static_cast<double>(y)) >
                1.0) {
                return false;
            }
        }
    }
    return true;
}

void PlanFrame(const ShapeField& field, ShapeKind kind, int count, int32_t width, int32_t height,
               FramePlan& plan) {
    plan.background = true;
    plan.count = 0;
    if (!Drawable(kind)) {
        return;
    }
    count = std::clamp(count, 0, kMaxShapes);
    const PixelArea buffer{0, 0, width, height};
    // Only the last covering shape matters: everything before it is painted over.
    int first = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (ShapeCovers(kind, field.bounds[i], buffer)) {
            first = i;
            plan.background = false;
            break;
        }
    }
    for (int i = first; i < count; ++i) {
        if (ShapeTouches(kind, field.bounds[i], field.penWidth[i], buffer)) {
            plan.shapes[plan.count++] = static_cast<int16_t>(i);
        }
    }
}
