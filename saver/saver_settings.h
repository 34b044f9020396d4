// The screen saver's stored settings as values: what one stored value looked like, the
// defaults, and the rules that turn the stored values into settings the saver can run with,
// each falling back on its own default. Platform-free; the registry is read and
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

// How a folder chosen as the picture changes: a new picture every `intervalSeconds`, in a
// random order or in the folder's own.
struct SlideshowFields {
    uint32_t intervalSeconds;
    bool shuffle;
    bool operator==(const SlideshowFields&) const = default;
};

// Half a minute gives a photo time to be looked at behind the shapes, and keeps the cost of
// reading the next one small beside the frames'.
inline constexpr SlideshowFields kDefaultSlideshow{30, true};
// A stored interval outside these bounds is taken for a damaged value: a picture changing
// faster than its fade cannot be looked at, and one a day is the longest a saver runs.
inline constexpr uint32_t kMinSlideIntervalSeconds = 5;
inline constexpr uint32_t kMaxSlideIntervalSeconds = 86400;
// What the settings offer; any stored value within the bounds runs as it is.
inline constexpr uint32_t kSlideIntervalChoices[] = {10, 30, 60, 300, 900};

// The interval as stored when it is a number within the bounds, else the default; the shuffle
// off only when stored as the number 0.
SlideshowFields SlideshowFromStored(const StoredValue& interval, const StoredValue& shuffle);
