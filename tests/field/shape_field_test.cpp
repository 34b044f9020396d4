// The shape field: its random sequence, the scatter and drift rules, the wind clock, and the
// limits of its table.
#include "field/shape_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "tests/support/first_scatter.h"

namespace {

// Every test starts from the state the process starts in.
class ShapeFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_random = RandomSource{};
        field_ = std::make_unique<ShapeField>();
        std::memset(static_cast<void*>(field_.get()), 0, sizeof(ShapeField));
        field_->phase = WindPhase::ScatterPending;
        field_->tickCounter = 0;
    }

    ShapeField& field() { return *field_; }

    // Ticks `n` times with `density`.
    void Tick(int n, int density) {
        for (int i = 0; i < n; ++i) {
            field().Update(density);
        }
    }

    std::unique_ptr<ShapeField> field_;
};

uint32_t StateAfterDraws(int draws) {
    RandomSource r;
    for (int i = 0; i < draws; ++i) {
        r.Next();
    }
    return r.state;
}

TEST_F(ShapeFieldTest, RandomSourceGivesTheFixedSequenceFromProcessStart) {
    const int expected[] = {41,    18467, 6334,  26500, 19169, 15724,
                            11478, 29358, 26962, 24464, 5705,  28145};
    for (int value : expected) {
        EXPECT_EQ(g_random.Next(), value);
    }
}

TEST_F(ShapeFieldTest, RandomSourceStaysInRangeAcrossTheWrapOfItsState) {
    g_random.state = 0xFFFFFFF0u;
    for (int i = 0; i < 100000; ++i) {
        const int v = g_random.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST_F(ShapeFieldTest, FirstScatterAndDriftOfDensityThreeGiveTheKnownShapes) {
    field().Update(3);
    const auto& scattered = kFirstScatter;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(field().bounds[i], scattered[i].bounds);
        EXPECT_EQ(field().red[i], scattered[i].red);
        EXPECT_EQ(field().green[i], scattered[i].green);
        EXPECT_EQ(field().blue[i], scattered[i].blue);
        EXPECT_EQ(field().penWidth[i], scattered[i].penWidth);
    }
    EXPECT_EQ(field().phase, WindPhase::DriftRight);
    EXPECT_EQ(field().tickCounter, 1);
    EXPECT_EQ(g_random.state, StateAfterDraws(24));

    field().Update(3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(field().bounds[i], kFirstDrift[i]);
        EXPECT_EQ(field().red[i], scattered[i].red);
        EXPECT_EQ(field().penWidth[i], scattered[i].penWidth);
    }
    EXPECT_EQ(g_random.state, StateAfterDraws(24 + 12));
}

// Wind after a reset: scatter on tick 1, right through 51, left 52..102, right from 103.
TEST_F(ShapeFieldTest, WindTurnsAtTheEndOfTick51AndEvery51TicksAfter) {
    struct Expect {
        int tick;
        WindPhase phaseAfter;
        int counterAfter;
    };
    const Expect table[] = {
        {1, WindPhase::DriftRight, 1},   {2, WindPhase::DriftRight, 2},
        {50, WindPhase::DriftRight, 50}, {51, WindPhase::DriftLeft, 0},
        {52, WindPhase::DriftLeft, 1},   {101, WindPhase::DriftLeft, 50},
        {102, WindPhase::DriftRight, 0}, {103, WindPhase::DriftRight, 1},
        {153, WindPhase::DriftLeft, 0},  {204, WindPhase::DriftRight, 0},
    };
    for (int density : {3, 0, -5}) {
        SetUp();
        int tick = 0;
        for (const Expect& e : table) {
            SCOPED_TRACE(testing::Message() << "density " << density << " tick " << e.tick);
            Tick(e.tick - tick, density);
            tick = e.tick;
            EXPECT_EQ(field().phase, e.phaseAfter);
            EXPECT_EQ(field().tickCounter, e.counterAfter);
        }
    }
}

// The wind clock runs on through a scatter. A scatter requested at counter k keeps the counter
// (a reset clears it, as at process start): the wind then blows right for 50 - k drift ticks,
// each moving the shapes right, the tick that turns it being itself a rightward drift, and the
// next drift moves them left.
TEST_F(ShapeFieldTest, AScatterKeepsTheWindClockAndTheWindTurnsWhenItRunsOut) {
    enum class Scatter { AtStart, Reset, Request };
    struct Case {
        const char* name;
        Scatter how;
        int counter;  // the counter when the scatter is asked for
        int density;
        int counterAfterScatter;
        int rightDrifts;
    };
    const Case cases[] = {
        {"process start", Scatter::AtStart, 0, 1, 1, 50},
        {"reset at 20", Scatter::Reset, 20, 3, 1, 50},
        {"request at 20", Scatter::Request, 20, 3, 21, 30},
        {"request at 0", Scatter::Request, 0, 3, 1, 50},
        {"request at 49", Scatter::Request, 49, 3, 50, 1},
        {"request at 50", Scatter::Request, 50, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.how != Scatter::AtStart) {
            Tick(1, c.density);  // the first scatter
            while (field().tickCounter != c.counter) {
                field().Update(c.density);
            }
            if (c.how == Scatter::Reset) {
                field().Reset();
            } else {
                field().RequestScatter();
            }
        }
        // A reset and a request differ only in the counter.
        EXPECT_EQ(field().phase, WindPhase::ScatterPending);
        EXPECT_EQ(field().tickCounter, c.how == Scatter::Request ? c.counter : 0);
        field().Update(c.density);  // the scatter
        EXPECT_EQ(field().tickCounter, c.counterAfterScatter);
        int right = 0;
        while (field().phase == WindPhase::DriftRight) {
            const Rect before = field().bounds[0];
            field().Update(c.density);
            ++right;
            ASSERT_GT(field().bounds[0].left, before.left) << "right drift " << right;
            ASSERT_GT(field().bounds[0].right, before.right) << "right drift " << right;
        }
        EXPECT_EQ(right, c.rightDrifts);
        EXPECT_EQ(field().tickCounter, 0);
        const Rect before = field().bounds[0];
        field().Update(c.density);
        EXPECT_LT(field().bounds[0].left, before.left);
        EXPECT_LT(field().bounds[0].right, before.right);
    }
}

TEST_F(ShapeFieldTest, DensityZeroOrBelowDrawsNothingAndChangesNoShape) {
    for (int density : {0, -1, INT_MIN}) {
        SCOPED_TRACE(density);
        SetUp();
        field().bounds[0] = {1, 2, 3, 4};
        field().red[0] = 7;
        Tick(60, density);
        EXPECT_EQ(g_random.state, 1u);
        EXPECT_EQ(field().bounds[0], (Rect{1, 2, 3, 4}));
        EXPECT_EQ(field().red[0], 7);
    }
}

// The table holds kMaxShapes shapes; a larger density works on the whole table and no more.
TEST_F(ShapeFieldTest, DensityAboveTheTableActsAsTheWholeTable) {
    ShapeField capped;
    std::memcpy(static_cast<void*>(&capped), field_.get(), sizeof(ShapeField));
    Tick(3, kMaxShapes);
    std::memcpy(static_cast<void*>(&capped), field_.get(), sizeof(ShapeField));
    const uint32_t stateAtCap = g_random.state;

    for (int density : {kMaxShapes + 1, 5000, INT_MAX}) {
        SCOPED_TRACE(density);
        SetUp();
        field().Update(density);
        EXPECT_EQ(g_random.state, StateAfterDraws(8 * kMaxShapes));
        Tick(2, density);
        EXPECT_EQ(g_random.state, stateAtCap);
        EXPECT_EQ(std::memcmp(field_.get(), &capped, sizeof(ShapeField)), 0)
            << "a density above the table touched something the table's own density did not";
    }
}

TEST_F(ShapeFieldTest, RaisingTheDensityRescattersAllAndLoweringLeavesHigherEntriesAlone) {
    Tick(2, 2);
    const Rect third = field().bounds[2];
    EXPECT_EQ(third, (Rect{0, 0, 0, 0}));

    field().RequestScatter();
    field().Update(5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(field().bounds[i].left, 0);
        EXPECT_LE(field().bounds[i].right - field().bounds[i].left, 99);
    }
    EXPECT_NE(field().bounds[4], (Rect{0, 0, 0, 0}));

    const Rect fifth = field().bounds[4];
    const int fifthRed = field().red[4];
    field().RequestScatter();
    Tick(10, 2);
    EXPECT_EQ(field().bounds[4], fifth);
    EXPECT_EQ(field().red[4], fifthRed);
}

TEST_F(ShapeFieldTest, ScatterKeepsColoursBelow255AndPenWidthsBelow10) {
    int maxColour = 0;
    int maxPen = 0;
    for (int round = 0; round < 300; ++round) {
        field().RequestScatter();
        field().Update(kMaxShapes);
        for (int i = 0; i < kMaxShapes; ++i) {
            const Rect& b = field().bounds[i];
            ASSERT_TRUE(b.left >= 0 && b.left <= 1023 && b.right >= b.left &&
                        b.right <= b.left + 99);
            ASSERT_TRUE(b.top >= 0 && b.top <= 767 && b.bottom >= b.top && b.bottom <= b.top + 99);
            for (int c : {field().red[i], field().green[i], field().blue[i]}) {
                ASSERT_GE(c, 0);
                maxColour = std::max(maxColour, c);
            }
            ASSERT_GE(field().penWidth[i], 0);
            maxPen = std::max(maxPen, field().penWidth[i]);
        }
    }
    EXPECT_EQ(maxColour, 254);
    EXPECT_EQ(maxPen, 9);
}

// Each edge moves by its own draw; nothing is clamped, wrapped or put back in order.
TEST_F(ShapeFieldTest, DriftMovesEachEdgeByItsOwnStepWithoutClampingOrReordering) {
    const int density = 50;
    Tick(1, density);
    bool sawInverted = false;
    bool sawOffSurface = false;
    for (int tick = 0; tick < 5000; ++tick) {
        Rect before[density];
        int colour[density];
        for (int i = 0; i < density; ++i) {
            before[i] = field().bounds[i];
            colour[i] = field().red[i];
        }
        const int dir = field().phase == WindPhase::DriftRight ? 1 : -1;
        field().Update(density);
        for (int i = 0; i < density; ++i) {
            const Rect& b = field().bounds[i];
            const int dl = (b.left - before[i].left) * dir;
            const int dr = (b.right - before[i].right) * dir;
            ASSERT_TRUE(dl >= 1 && dl <= 20) << dl;
            ASSERT_TRUE(dr >= 1 && dr <= 20) << dr;
            ASSERT_TRUE(b.top - before[i].top >= -4 && b.top - before[i].top <= 4);
            ASSERT_TRUE(b.bottom - before[i].bottom >= -4 && b.bottom - before[i].bottom <= 4);
            ASSERT_EQ(field().red[i], colour[i]);
            sawInverted = sawInverted || b.right < b.left || b.bottom < b.top;
            sawOffSurface =
                sawOffSurface || b.left < 0 || b.right > 1023 || b.top < 0 || b.bottom > 767;
        }
    }
    EXPECT_TRUE(sawInverted);
    EXPECT_TRUE(sawOffSurface);
}

// Under UBSan: a long run, and edges pushed to the ends of the 32-bit range, stay defined.
TEST_F(ShapeFieldTest, LongRunsAndExtremeEdgesStayDefined) {
    Tick(1'000'000, 10);
    EXPECT_EQ(field().tickCounter, 1'000'000 % 51);

    field().bounds[0] = {INT_MAX - 3, INT_MIN + 3, INT_MAX, INT_MIN};
    field().bounds[1] = {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
    Tick(200, 2);
    SUCCEED();
}

}  // namespace
