// Scatter and wind-drift rules of the shape field, and its random source.
#include "field/shape_field.h"

RandomSource g_random;
ShapeField g_shapeField;

namespace {

constexpr int32_t kWindTurnAfter = 50;

// Edges drift without bound for as long as the program runs; wrap instead of overflowing.
int32_t WrapAdd(int32_t value, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

}  // namespace

int RandomSource::Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

int ShapesInUse(int density) {
    if (density <= 0) {
        return 0;
    }
    return density < kMaxShapes ? density : kMaxShapes;
}

void ShapeField::Reset() {
    phase = WindPhase::ScatterPending;
    tickCounter = 0;
}

void ShapeField::RequestScatter() {
    phase = WindPhase::ScatterPending;
}

void ShapeField::Update(int density) {
    if (phase == WindPhase::ScatterPending) {
        Scatter(density);
    } else {
        Drift(density);
    }
    AdvanceCounter();
}

void ShapeField::Scatter(int density) {
    const int count = ShapesInUse(density);
    for (int i = 0; i < count; ++i) {
        // Each assignment is one draw; the order of the draws fixes the picture.
        Rect& b = bounds[i];
        b.left = g_random.Next() % 1024;
        b.right = b.left + g_random.Next() % 100;
        b.top = g_random.Next() % 768;
        b.bottom = b.top + g_random.Next() % 100;
        red[i] = g_random.Next() % 255;
        green[i] = g_random.Next() % 255;
        blue[i] = g_random.Next() % 255;
        penWidth[i] = g_random.Next() % 10;
    }
    phase = WindPhase::DriftRight;
}

void ShapeField::Drift(int density) {
    const int count = ShapesInUse(density);
    const int32_t direction = phase == WindPhase::DriftRight ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        Rect& b = bounds[i];
        b.left = WrapAdd(b.left, direction * (g_random.Next() % 20 + 1));
        b.right = WrapAdd(b.right, direction * (g_random.Next() % 20 + 1));
        b.top = WrapAdd(b.top, g_random.Next() % 9 - 4);
        b.bottom = WrapAdd(b.bottom, g_random.Next() % 9 - 4);
    }
}

void ShapeField::AdvanceCounter() {
    ++tickCounter;
    if (tickCounter > kWindTurnAfter) {
        tickCounter = 0;
        phase = phase == WindPhase::DriftRight ? WindPhase::DriftLeft : WindPhase::DriftRight;
    }
}
