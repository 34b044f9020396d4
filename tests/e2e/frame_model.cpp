// Expected frames from the replayed shape field; see frame_model.h.
#include "tests/e2e/frame_model.h"

#include <algorithm>
#include <set>
#include <cmath>
#include <cstdio>
#include <optional>

#include "draw/draw_surface.h"
#include "tests/support/marovel_process.h"

namespace {

enum class Cover { Outside, Uncertain, Shape };

struct Box {
    int x0, y0, x1, y1;  // x1 and y1 exclusive

    bool Contains(int x, int y, int margin = 0) const {
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
};

Box Normalised(const Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

bool Inverted(const Rect& r) {
    return r.right < r.left || r.bottom < r.top;
}

// GDI fills [left, right) x [top, bottom) and outlines it one pixel wide in the same colour.
// Flat, thin or inverted rectangles are left to GDI's rules: their surroundings are not
// compared.
Cover RectangleCover(const Rect& r, int x, int y) {
    const Box b = Normalised(r);
    if (Inverted(r) || b.x1 - b.x0 < 2 || b.y1 - b.y0 < 2) {
        return b.Contains(x, y, 2) ? Cover::Uncertain : Cover::Outside;
    }
    return b.Contains(x, y) ? Cover::Shape : Cover::Outside;
}

Cover EllipseCover(const Rect& r, int x, int y) {
    const Box b = Normalised(r);
    if (!b.Contains(x, y, 2))
        return Cover::Outside;
    if (Inverted(r) || b.x1 - b.x0 < 6 || b.y1 - b.y0 < 6)
        return Cover::Uncertain;
    const double rx = (b.x1 - b.x0) / 2.0;
    const double ry = (b.y1 - b.y0) / 2.0;
    const double nx = (x + 0.5 - (b.x0 + rx)) / rx;
    const double ny = (y + 0.5 - (b.y0 + ry)) / ry;
    const double d = nx * nx + ny * ny;
    if (d < 0.6)
        return Cover::Shape;
    if (d > 1.6)
        return Cover::Outside;
    return Cover::Uncertain;
}

double DistanceToSegment(double px, double py, const Rect& r) {
    const double dx = r.right - r.left;
    const double dy = r.bottom - r.top;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - r.left) * dx + (py - r.top) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (r.left + t * dx), py - (r.top + t * dy));
}

// A line starts at its first point, which is always drawn; wide pens are round-ended and
// cover everything well within half their width of the segment.
Cover LineCover(const Rect& r, int penWidth, int x, int y) {
    const double half = std::max(penWidth, 1) / 2.0;
    const double d = DistanceToSegment(x, y, r);
    const bool empty = r.left == r.right && r.top == r.bottom;
    if (!empty && x == r.left && y == r.top)
        return Cover::Shape;
    if (!empty && penWidth >= 3 && d <= half - 1.5)
        return Cover::Shape;
    if (d <= half + 2.0)
        return Cover::Uncertain;
    return Cover::Outside;
}

Cover ShapeCover(ShapeKind kind, const DrawnShape& s, int x, int y) {
    switch (kind) {
        case ShapeKind::Line:
            return LineCover(s.bounds, s.penWidth, x, y);
        case ShapeKind::Rectangle:
            return RectangleCover(s.bounds, x, y);
        case ShapeKind::Ellipse:
            return EllipseCover(s.bounds, x, y);
        default:
            return Cover::Outside;
    }
}

COLORREF BackgroundAt(const Pixels& background, int x, int y) {
    if (x >= 0 && y >= 0 && x < background.width && y < background.height) {
        return background.at(x, y);
    }
    return RGB(0, 0, 0);
}

// The colour the frame must have at (x, y), or nothing where GDI's rounding decides.
std::optional<COLORREF> ExpectedAt(const FrameExpectation& e, int x, int y, bool* onShape) {
    for (size_t i = e.shapes.size(); i-- > 0;) {  // the higher index is drawn on top
        switch (ShapeCover(e.kind, e.shapes[i], x, y)) {
            case Cover::Shape:
                *onShape = true;
                return e.shapes[i].colour;
            case Cover::Uncertain:
                return std::nullopt;
            case Cover::Outside:
                break;
        }
    }
    *onShape = false;
    return BackgroundAt(e.background, x, y);
}

// Points whose colour tells one frame from the next: inside and just outside each shape's
// corners for rectangles, the middle and the corners of the box for ellipses, the first
// point, the middle and both sides of a line; and a coarse grid over the background.
std::vector<POINT> ProbePoints(const FrameExpectation& e, int width, int height) {
    std::vector<POINT> points;
    for (const DrawnShape& s : e.shapes) {
        const Box b = Normalised(s.bounds);
        const LONG cx = (b.x0 + b.x1) / 2;
        const LONG cy = (b.y0 + b.y1) / 2;
        switch (e.kind) {
            case ShapeKind::Rectangle:
                points.insert(points.end(), {{b.x0, b.y0},
                                             {b.x1 - 1, b.y1 - 1},
                                             {cx, cy},
                                             {b.x0 - 1, b.y0},
                                             {b.x0, b.y0 - 1},
                                             {b.x1, b.y1 - 1},
                                             {b.x1 - 1, b.y1}});
                break;
            case ShapeKind::Ellipse:
                points.insert(points.end(), {{cx, cy},
                                             {b.x0, b.y0},
                                             {b.x1 - 1, b.y0},
                                             {b.x0, b.y1 - 1},
                                             {b.x1 - 1, b.y1 - 1},
                                             {b.x0 - 3, cy},
                                             {b.x1 + 2, cy}});
                break;
            case ShapeKind::Line: {
                const Rect& r = s.bounds;
                const LONG mx = (r.left + r.right) / 2;
                const LONG my = (r.top + r.bottom) / 2;
                const LONG away = std::max(s.penWidth, 1) / 2 + 4;
                points.insert(points.end(), {{r.left, r.top},
                                             {mx, my},
                                             {mx, my - away},
                                             {mx, my + away},
                                             {mx - away, my},
                                             {mx + away, my}});
                break;
            }
            default:
                break;
        }
    }
    for (LONG y = 7; y < height; y += 61) {
        for (LONG x = 5; x < width; x += 67)
            points.push_back({x, y});
    }
    return points;
}

}  // namespace

// A fresh field and random source, as at process start.
FieldReplay::FieldReplay()
    : field_(std::make_unique<ShapeField>()), randomState_(RandomSource{}.state) {}

// The field draws from the process-wide random source; the replay keeps its own state and
// lends it to that source for each step.
void FieldReplay::Tick(int density) {
    g_random.state = randomState_;
    field_->Update(density);
    randomState_ = g_random.state;
}

void FieldReplay::RequestScatter() {
    field_->RequestScatter();
}

std::vector<DrawnShape> FieldReplay::Shapes(int density) const {
    std::vector<DrawnShape> shapes;
    for (int i = 0; i < ShapesInUse(density); ++i) {
        // The colour as the surface makes it (the frame's own rule).
        shapes.push_back({field_->bounds[i],
                          SurfaceColour(field_->red[i], field_->green[i], field_->blue[i]),
                          field_->penWidth[i]});
    }
    return shapes;
}

FrameCheck CheckFrame(const Pixels& client, const FrameExpectation& expected,
                      const std::vector<RECT>& hidden) {
    FrameCheck check;
    for (const POINT& p : ProbePoints(expected, client.width, client.height)) {
        if (p.x < 0 || p.y < 0 || p.x >= client.width || p.y >= client.height)
            continue;
        if (std::any_of(hidden.begin(), hidden.end(),
                        [&](const RECT& r) { return PtInRect(&r, p) != FALSE; })) {
            continue;
        }
        bool onShape = false;
        const std::optional<COLORREF> want = ExpectedAt(expected, p.x, p.y, &onShape);
        if (!want)
            continue;
        ++check.compared;
        if (onShape)
            ++check.shapePixels;
        const COLORREF seen = client.at(p.x, p.y);
        if (seen != *want) {
            check.mismatches.push_back("(" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                                       "): expected " + ColourText(*want) + ", shown " +
                                       ColourText(seen));
        }
    }
    return check;
}

FrameCheck CheckScaledFrame(const Pixels& capture, const RECT& scene,
                            const FrameExpectation& expected) {
    constexpr int kSceneWidth = 1024;
    constexpr int kSceneHeight = 768;
    const double sx = static_cast<double>(scene.right - scene.left) / kSceneWidth;
    const double sy = static_cast<double>(scene.bottom - scene.top) / kSceneHeight;
    // Scaled down, one pixel of the capture spans several of the scene: the model is certain
    // only where the scene is the same as far as one such pixel reaches.
    const int reach = std::max(1, static_cast<int>(std::ceil(1.0 / std::min(sx, sy))));
    FrameCheck check;
    for (const POINT& p : ProbePoints(expected, kSceneWidth, kSceneHeight)) {
        if (p.x < 0 || p.y < 0 || p.x >= kSceneWidth || p.y >= kSceneHeight)
            continue;
        bool onShape = false;
        const std::optional<COLORREF> want = ExpectedAt(expected, p.x, p.y, &onShape);
        bool certain = want.has_value();
        for (int dy = -reach; dy <= reach && certain; ++dy) {
            for (int dx = -reach; dx <= reach && certain; ++dx) {
                bool neighbourOnShape = false;
                certain = ExpectedAt(expected, p.x + dx, p.y + dy, &neighbourOnShape) == want;
            }
        }
        const int x = scene.left + static_cast<int>((p.x + 0.5) * sx);
        const int y = scene.top + static_cast<int>((p.y + 0.5) * sy);
        if (!certain || x >= capture.width || y >= capture.height)
            continue;
        ++check.compared;
        if (onShape)
            ++check.shapePixels;
        const COLORREF seen = capture.at(x, y);
        if (seen != *want) {
            check.mismatches.push_back("scene (" + std::to_string(p.x) + ", " +
                                       std::to_string(p.y) + ") at (" + std::to_string(x) + ", " +
                                       std::to_string(y) + "): expected " + ColourText(*want) +
                                       ", shown " + ColourText(seen));
        }
    }
    return check;
}

int BlendedPixels(const Pixels& capture, const RECT& scene, const FrameExpectation& expected) {
    std::set<COLORREF> known(expected.background.colours.begin(),
                             expected.background.colours.end());
    known.insert(RGB(0, 0, 0));
    for (const DrawnShape& s : expected.shapes)
        known.insert(s.colour);
    int blended = 0;
    for (LONG y = std::max<LONG>(scene.top, 0); y < scene.bottom && y < capture.height; ++y) {
        for (LONG x = std::max<LONG>(scene.left, 0); x < scene.right && x < capture.width; ++x)
            blended += known.count(capture.at(x, y)) == 0;
    }
    return blended;
}

std::string FrameCheck::Describe() const {
    std::string text = std::to_string(compared) + " points compared, " +
                       std::to_string(shapePixels) + " on shapes, " +
                       std::to_string(mismatches.size()) + " differ";
    for (size_t i = 0; i < mismatches.size() && i < 8; ++i)
        text += "\n  " + mismatches[i];
    return text;
}

std::string ColourText(COLORREF colour) {
    char text[32];
    std::snprintf(text, sizeof(text), "(%d, %d, %d)", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

::testing::AssertionResult FrameShown(bool seen, const Pixels& shown, const FrameCheck& check,
                                      const std::string& artefact) {
    const std::string saved = SaveArtefact(shown, artefact);
    if (seen) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the expected frame never showed; last capture ("
                                         << saved << "): " << check.Describe();
}
