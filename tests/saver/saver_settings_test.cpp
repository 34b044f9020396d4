// The stored settings' fallback: each value missing, of another type or (for the kind) none
// of the four kinds falls back on its own default and leaves the others as stored; any
// density and speed the dialog can give run as Marovel.exe runs them.
#include "saver/saver_settings.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dialogs/parse_integer.h"
#include "field/shape_field.h"

namespace {

constexpr StoredValue kMissing{false, false, 0};
constexpr StoredValue Dword(uint32_t number) {
    return {true, true, number};
}
constexpr StoredValue Signed(int32_t number) {
    return Dword(static_cast<uint32_t>(number));
}
// Present, but a string, a 64-bit number or a DWORD of the wrong length.
constexpr StoredValue WrongType(uint32_t number) {
    return {true, false, number};
}

TEST(SaverSettingsTest, EachValueFallsBackOnItsOwnDefault) {
    struct Case {
        const char* what;
        StoredValue kind, density, speed;
        SettingsFields expected;
    };
    const SettingsFields d = kDefaultSaverSettings;
    // clang-format off
    const Case cases[] = {
        {"nothing stored", kMissing, kMissing, kMissing, d},
        {"all stored", Dword(3), Dword(500), Signed(100), {ShapeKind::Ellipse, 500, 100}},
        {"no kind", Dword(0), Dword(10), Dword(900), {ShapeKind::None, 10, 900}},
        {"lines", Dword(1), kMissing, kMissing, {ShapeKind::Line, 10, 900}},
        {"kind 4", Dword(4), Dword(20), Dword(800), {ShapeKind::Rectangle, 20, 800}},
        {"kind -1", Signed(-1), Dword(20), Dword(800), {ShapeKind::Rectangle, 20, 800}},
        {"kind of wrong type", WrongType(1), Dword(20), Dword(800),
         {ShapeKind::Rectangle, 20, 800}},
        {"density 0", Dword(1), Dword(0), Dword(800), {ShapeKind::Line, 0, 800}},
        {"density 1", Dword(1), Dword(1), Dword(800), {ShapeKind::Line, 1, 800}},
        {"density 1000", Dword(1), Dword(1000), Dword(800), {ShapeKind::Line, 1000, 800}},
        {"density 1001", Dword(1), Dword(1001), Dword(800), {ShapeKind::Line, 1001, 800}},
        {"density negative", Dword(1), Signed(-10), Dword(800), {ShapeKind::Line, -10, 800}},
        {"density all bits", Dword(1), Dword(UINT32_MAX), Dword(800), {ShapeKind::Line, -1, 800}},
        {"density of wrong type", Dword(1), WrongType(50), Dword(800),
         {ShapeKind::Line, 10, 800}},
        {"speed 1000", Dword(2), Dword(5), Dword(1000), {ShapeKind::Rectangle, 5, 1000}},
        {"speed 1001", Dword(2), Dword(5), Dword(1001), {ShapeKind::Rectangle, 5, 1001}},
        {"speed negative", Dword(2), Dword(5), Signed(-500), {ShapeKind::Rectangle, 5, -500}},
        {"slowest exact speed", Dword(2), Dword(5), Signed(-2147482647),
         {ShapeKind::Rectangle, 5, -2147482647}},
        {"speed past it", Dword(2), Dword(5), Signed(-2147482648),
         {ShapeKind::Rectangle, 5, -2147482648}},
        {"speed INT32_MIN", Dword(2), Dword(5), Signed(INT32_MIN),
         {ShapeKind::Rectangle, 5, INT32_MIN}},
        {"speed INT32_MAX", Dword(2), Dword(5), Signed(INT32_MAX),
         {ShapeKind::Rectangle, 5, INT32_MAX}},
        {"speed of wrong type", Dword(2), Dword(5), WrongType(100), {ShapeKind::Rectangle, 5, 900}},
        {"everything wrong", WrongType(1), WrongType(0), kMissing, d},
        {"kind 4, the rest extreme", Dword(4), Dword(5000), Signed(-99999),
         {ShapeKind::Rectangle, 5000, -99999}},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsFromStored(c.kind, c.density, c.speed), c.expected) << c.what;
    }
}

TEST(SaverSettingsTest, StoresNegativeSpeedsAsSigned32BitAndReadsThemBack) {
    const SettingsFields settings{ShapeKind::Line, 250, -42};
    const StoredNumbers stored = NumbersToStore(settings);
    EXPECT_EQ(stored.kind, 1u);
    EXPECT_EQ(stored.density, 250u);
    EXPECT_EQ(stored.speed, 0xFFFFFFD6u);
    EXPECT_EQ(SettingsFromStored(Dword(stored.kind), Dword(stored.density), Dword(stored.speed)),
              settings);
}

// What the dialog reads from the extremes a person can type, stored and read back by the saver,
// draws as many shapes at the same timer period as Marovel.exe given the same texts.
// Beside saver_window_test: only this one starts from the typed text, with no registry.
TEST(SaverSettingsTest, DialogExtremesRunAsTheWindowRunsThem) {
    struct Case {
        const char* density;
        const char* speed;
        int shapes;
        int32_t intervalMs;
    };
    const Case cases[] = {
        {"5000", "900", 1000, 100}, {"0", "900", 0, 100},          {"-5", "900", 0, 100},
        {"1000", "1001", 1000, 1},  {"10", "-99999", 10, 100999},  {"10", "1000", 10, 0},
        {"10", "-2000", 10, 3000},  {"4294967295", "900", 0, 100},
    };
    for (const Case& c : cases) {
        const SettingsFields typed{ShapeKind::Line, ParseInteger(c.density), ParseInteger(c.speed)};
        // Marovel.exe: the density as read, the speed through the period rule.
        EXPECT_EQ(ShapesInUse(typed.density), c.shapes) << c.density;
        EXPECT_EQ(IntervalFromSpeed(typed.speed), c.intervalMs) << c.speed;
        // The saver: the same after the store.
        const StoredNumbers n = NumbersToStore(typed);
        const SettingsFields read =
            SettingsFromStored(Dword(n.kind), Dword(n.density), Dword(n.speed));
        EXPECT_EQ(read, typed) << c.density << ", " << c.speed;
        EXPECT_EQ(ShapesInUse(read.density), c.shapes) << c.density;
        EXPECT_EQ(IntervalFromSpeed(read.speed), c.intervalMs) << c.speed;
    }
}

// A folder's interval is used as stored within its bounds, and the shuffle is off only when
// stored as 0; anything else falls back on its own default.
TEST(SaverSettingsTest, SlideshowValuesFallBackOnTheirOwnDefaults) {
    struct Case {
        const char* what;
        StoredValue interval, shuffle;
        SlideshowFields expected;
    };
    const SlideshowFields d = kDefaultSlideshow;
    // clang-format off
    const Case cases[] = {
        {"nothing stored", kMissing, kMissing, d},
        {"a choice, off", Dword(10), Dword(0), {10, false}},
        {"not a choice", Dword(45), Dword(1), {45, true}},
        {"shortest", Dword(kMinSlideIntervalSeconds), kMissing, {kMinSlideIntervalSeconds, true}},
        {"too short", Dword(kMinSlideIntervalSeconds - 1), Dword(0), {d.intervalSeconds, false}},
        {"longest", Dword(kMaxSlideIntervalSeconds), kMissing, {kMaxSlideIntervalSeconds, true}},
        {"too long", Dword(kMaxSlideIntervalSeconds + 1), kMissing, d},
        {"negative", Signed(-30), kMissing, d},
        {"zero", Dword(0), kMissing, d},
        {"wrong types", WrongType(60), WrongType(0), d},
        {"shuffle any number", kMissing, Dword(7), d},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(SlideshowFromStored(c.interval, c.shuffle), c.expected) << c.what;
    }
}

}  // namespace
