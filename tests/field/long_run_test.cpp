// The shape field over long runs at the densities a person can type, the ends of the 32-bit
// range included: under the native build's AddressSanitizer and UndefinedBehaviorSanitizer
// no tick reads or writes outside the table or overflows, the entries past the density are
// never touched, and the random source is drawn exactly as often as the rules say.
//   MAROVEL_LONG_RUN_TICKS  ticks per density (default 100000; long_run_test_full: 1000000)
#include "field/shape_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/support/env_count.h"

namespace {

int64_t TicksPerDensity() {
    return EnvCount("MAROVEL_LONG_RUN_TICKS", 100000);
}

// Advances a copy of the random source by `draws` draws.
uint32_t StateAfter(uint32_t state, uint64_t draws) {
    RandomSource r{state};
    for (uint64_t i = 0; i < draws; ++i) {
        r.Next();
    }
    return r.state;
}

constexpr int32_t kTypedDensities[] = {INT_MIN, -1, 0, 1, 999, 1000, 1001, INT_MAX};

TEST(LongRunTest, EveryTypedDensityRunsLongWithinTheTableAndDrawsAsTheRulesSay) {
    const int64_t ticks = TicksPerDensity();
    for (int32_t density : kTypedDensities) {
        SCOPED_TRACE(density);
        // On the heap, so the sanitizer's red zones sit right after the table.
        auto field = std::make_unique<ShapeField>();
        constexpr uint8_t kUntouched = 0xA5;
        std::memset(static_cast<void*>(field.get()), kUntouched, sizeof(ShapeField));
        field->Reset();
        const uint32_t start = g_random.state;

        for (int64_t t = 0; t < ticks; ++t) {
            field->Update(density);
        }

        const int used = ShapesInUse(density);
        EXPECT_EQ(used, density <= 0 ? 0 : density < kMaxShapes ? density : kMaxShapes);
        EXPECT_EQ(field->tickCounter, static_cast<int32_t>(ticks % 51));
        const uint64_t draws = static_cast<uint64_t>(used) * (8 + 4 * (ticks - 1));
        EXPECT_EQ(g_random.state, StateAfter(start, draws));
        for (int i = used; i < kMaxShapes; ++i) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&field->bounds[i]);
            for (size_t b = 0; b < sizeof(Rect); ++b) {
                ASSERT_EQ(bytes[b], kUntouched) << "entry " << i << " was touched";
            }
            ASSERT_EQ(field->red[i], static_cast<int32_t>(0xA5A5A5A5u)) << i;
            ASSERT_EQ(field->penWidth[i], static_cast<int32_t>(0xA5A5A5A5u)) << i;
        }
    }
}

}  // namespace
