// What the user chose in the settings dialog: how many shapes, how fast, and of what kind.
#pragma once

#include <cstdint>

// Stored as a plain 32-bit value: the dialog may leave any number here, and values other
// than the three kinds simply draw nothing.
enum class ShapeKind : int32_t {
    None = 0,
    Line = 1,
    Rectangle = 2,
    Ellipse = 3,
};

struct AnimationSettings {
    int32_t density;
    int32_t intervalMs;
    ShapeKind kind;
};

extern AnimationSettings g_settings;

// The settings as a person gives them: the speed, not the timer period. The settings dialog's
// fields when a caller hands them in (dialogs/settings_dialog.h), and the screen saver's
// stored values.
struct SettingsFields {
    ShapeKind kind;
    int32_t density;
    int32_t speed;

    friend bool operator==(const SettingsFields&, const SettingsFields&) = default;
};

// The timer period for a speed: 1000 - speed, wrapping modulo 2^32, with any negative
// result raised to 1. A speed of 1000 gives 0. Marovel.exe and the screen saver both use it.
int32_t IntervalFromSpeed(int32_t speed);
