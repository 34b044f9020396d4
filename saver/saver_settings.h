// The screen saver's stored settings as values: what one stored value looked like, the
// defaults, and the rule that turns the three stored values into settings the saver can run
// with, each falling back on its own default. Platform-free; the registry is read and
// written in saver_registry.cpp.
#pragma once

#include <cstdint>

#include "field/animation_settings.h"

// One value as the store held it.
struct StoredValue {
    bool found;       // the value exists
    bool isDword;     // of the 32-bit number type, 4 bytes long
    uint32_t number;  // its bits, when it is one
};

// With nothing stored: rectangles at the dialog's own defaults, so a first start moves.
inline constexpr SettingsFields kDefaultSaverSettings{ShapeKind::Rectangle, 10, 900};

// Any density and speed the dialog can give are used as Marovel.exe uses them (the frame draws
// at most the field's table and none below 1; the speed becomes a period by the one rule), so
// only a value that is missing, not a 32-bit number, or a kind other than none and the three
// shapes falls back on its default.
SettingsFields SettingsFromStored(const StoredValue& kind, const StoredValue& density,
                                  const StoredValue& speed);

// The three numbers as stored: the kind's number, density and speed as signed 32-bit bits.
struct StoredNumbers {
    uint32_t kind;
    uint32_t density;
    uint32_t speed;
};
StoredNumbers NumbersToStore(const SettingsFields& settings);
