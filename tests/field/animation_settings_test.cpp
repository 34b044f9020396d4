// The speed's timer-period rule, shared by Marovel.exe's settings and the screen saver's
// stored values.
#include "field/animation_settings.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(IntervalFromSpeedTest, IsOneThousandLessTheSpeedAndNeverNegative) {
    struct Case {
        int32_t speed;
        int32_t intervalMs;
    };
    // clang-format off
    const Case cases[] = {
        {900, 100},
        {0, 1000},
        {1, 999},
        {999, 1},
        {1000, 0},
        {1001, 1},
        {INT32_MAX, 1},
        {-1, 1001},
        {-2147482647, INT32_MAX},
        {-2147482648, 1},  // 1000 - speed wraps to the smallest value
        {-2147483000, 1},
        {INT32_MIN, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(IntervalFromSpeed(c.speed), c.intervalMs) << "speed " << c.speed;
    }
}

}  // namespace
