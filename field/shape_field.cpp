// Scatter and wind-drift rules of the shape field, and its random source.
#include "field/shape_field.h"

#include "draw/sizes.h"

RandomSource g_random;
ShapeField g_shapeField;

namespace {

constexpr int32_t kWindTurnAfter = 50;

// Scatter: a shape's top-left corner lands anywhere on the background picture, its size
// adds up to 99 pixels each way, and its colour components and pen width are drawn below
// these bounds.
constexpr int kScatterSpanX = kBackgroundWidth;
constexpr int kScatterSpanY = kBackgroundHeight;
constexpr int kScatterSizeSpan = 100;
constexpr int kColourSpan = 255;
constexpr int kPenWidthSpan = 10;

// Drift: each side edge moves 1 to 20 pixels with the wind; top and bottom jitter by -4 to +4.
constexpr int kWindStepSpan = 20;
constexpr int kJitterSpan = 9;
constexpr int kJitterOffset = 4;

// Edges drift without bound for as long as the program runs; wrap instead of overflowing.
int32_t WrapAdd(int32_t value, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

int32_t WindStep() {
    return g_random.Next() % kWindStepSpan + 1;
}

int32_t Jitter() {
    return g_random.Next() % kJitterSpan - kJitterOffset;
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
        b.left = g_random.Next() % kScatterSpanX;
        b.right = b.left + g_random.Next() % kScatterSizeSpan;
        b.top = g_random.Next() % kScatterSpanY;
        b.bottom = b.top + g_random.Next() % kScatterSizeSpan;
        red[i] = g_random.Next() % kColourSpan;
        green[i] = g_random.Next() % kColourSpan;
        blue[i] = g_random.Next() % kColourSpan;
        penWidth[i] = g_random.Next() % kPenWidthSpan;
    }
    phase = WindPhase::DriftRight;
}

void ShapeField::Drift(int density) {
    const int count = ShapesInUse(density);
    const int32_t direction = phase == WindPhase::DriftRight ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        Rect& b = bounds[i];
        b.left = WrapAdd(b.left, direction * WindStep());
        b.right = WrapAdd(b.right, direction * WindStep());
        b.top = WrapAdd(b.top, Jitter());
        b.bottom = WrapAdd(b.bottom, Jitter());
    }
}

void ShapeField::AdvanceCounter() {
    ++tickCounter;
    if (tickCounter > kWindTurnAfter) {
        tickCounter = 0;
        phase = phase == WindPhase::DriftRight ? WindPhase::DriftLeft : WindPhase::DriftRight;
    }
}
