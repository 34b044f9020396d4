// The fallback rule of the stored settings; see saver_settings.h.
#include "saver/saver_settings.h"

namespace {

// The value as a signed number, or nothing usable: missing or of another type.
bool SignedValue(const StoredValue& value, int32_t* out) {
    if (!value.found || !value.isDword) {
        return false;
    }
    *out = static_cast<int32_t>(value.number);
    return true;
}

int32_t InRangeOr(const StoredValue& value, int32_t low, int32_t high, int32_t fallback) {
    int32_t number = 0;
    if (!SignedValue(value, &number) || number < low || number > high) {
        return fallback;
    }
    return number;
}

}  // namespace

SettingsFields SettingsFromStored(const StoredValue& kind, const StoredValue& density,
                                  const StoredValue& speed) {
    const SettingsFields d = kDefaultSaverSettings;
    return {static_cast<ShapeKind>(InRangeOr(kind, static_cast<int32_t>(ShapeKind::None),
                                             static_cast<int32_t>(ShapeKind::Ellipse),
                                             static_cast<int32_t>(d.kind))),
            InRangeOr(density, kMinDensity, kMaxDensity, d.density),
            InRangeOr(speed, kMinSpeed, kMaxSpeed, d.speed)};
}

StoredNumbers NumbersToStore(const SettingsFields& settings) {
    return {static_cast<uint32_t>(settings.kind), static_cast<uint32_t>(settings.density),
            static_cast<uint32_t>(settings.speed)};
}
