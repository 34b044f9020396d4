// When the mouse may end the full-screen saver, as tables: the settling time left at moments
// after the start (and across the clock's wrap), and which moves from the resting place pass
// the slack. The window's messages reaching these rules are saver_rules_test's.
#include "saver/mouse_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(MouseRulesTest, TheSettlingTimeEndsAWholeSecondAfterTheStart) {
    constexpr uint64_t kWrapping = std::numeric_limits<uint64_t>::max() - 99;
    struct Case {
        uint64_t start;
        uint64_t now;
        uint32_t left;
    };
    const Case cases[] = {
        {5000, 5000, 1000},    {5000, 5001, 999},   {5000, 5999, 1},
        {5000, 6000, 0},       {5000, 6001, 0},     {5000, 5000 + 86400000, 0},
        {kWrapping, 400, 500}, {kWrapping, 900, 0}, {0, 999, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettleMsLeft(c.now, c.start), c.left) << c.start << " to " << c.now;
        EXPECT_EQ(StillSettling(c.now, c.start), c.left != 0) << c.start << " to " << c.now;
    }
}

TEST(MouseRulesTest, AMoveEndsTheSaverOnlyPastTheSlackAcrossOrDown) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        ScreenPoint from;
        ScreenPoint to;
        bool moved;
    };
    const Case cases[] = {
        {"no move", {500, 400}, {500, 400}, false},
        {"to the slack's edge, every way", {500, 400}, {504, 396}, false},
        {"to the slack's other corner", {500, 400}, {496, 404}, false},
        {"a pixel past it across", {500, 400}, {505, 400}, true},
        {"a pixel past it leftwards", {500, 400}, {495, 400}, true},
        {"a pixel past it down", {500, 400}, {500, 405}, true},
        {"a pixel past it upwards", {500, 400}, {500, 395}, true},
        {"onto a monitor left of the primary", {2, 3}, {-3, 3}, true},
        {"within the slack at negative places", {-1280, -600}, {-1276, -604}, false},
        {"the whole range of places", {kMin, kMax}, {kMax, kMin}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MovedPastSlack(c.from, c.to), c.moved) << c.name;
        EXPECT_EQ(MovedPastSlack(c.to, c.from), c.moved) << c.name << ", the other way";
    }
}

}  // namespace
