// The one instance of the animation settings (all zero until the settings dialog fills it)
// and the speed's timer-period rule.
#include "field/animation_settings.h"

AnimationSettings g_settings;

int32_t IntervalFromSpeed(int32_t speed) {
    const int32_t interval = static_cast<int32_t>(1000u - static_cast<uint32_t>(speed));
    return interval < 0 ? 1 : interval;
}
