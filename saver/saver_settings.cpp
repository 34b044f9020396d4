// The fallback rule of the stored settings; see saver_settings.h.
#include "saver/saver_settings.h"

namespace {

// The value as a signed number, or `fallback` when it is missing or of another type.
int32_t NumberOr(const StoredValue& value, int32_t fallback) {
    return value.found && value.isDword ? static_cast<int32_t>(value.number) : fallback;
}

}  // namespace

SettingsFields SettingsFromStored(const StoredValue& kind, const StoredValue& density,
                                  const StoredValue& speed) {
    const SettingsFields d = kDefaultSaverSettings;
    int32_t k = NumberOr(kind, static_cast<int32_t>(d.kind));
    if (k < static_cast<int32_t>(ShapeKind::None) || k > static_cast<int32_t>(ShapeKind::Ellipse)) {
        k = static_cast<int32_t>(d.kind);
    }
    return {static_cast<ShapeKind>(k), NumberOr(density, d.density), NumberOr(speed, d.speed)};
}

StoredNumbers NumbersToStore(const SettingsFields& settings) {
    return {static_cast<uint32_t>(settings.kind), static_cast<uint32_t>(settings.density),
            static_cast<uint32_t>(settings.speed)};
}

SlideshowFields SlideshowFromStored(const StoredValue& interval, const StoredValue& shuffle) {
    SlideshowFields fields = kDefaultSlideshow;
    if (interval.found && interval.isDword && interval.number >= kMinSlideIntervalSeconds &&
        interval.number <= kMaxSlideIntervalSeconds) {
        fields.intervalSeconds = interval.number;
    }
    if (shuffle.found && shuffle.isDword) {
        fields.shuffle = shuffle.number != 0;
    }
    return fields;
}
