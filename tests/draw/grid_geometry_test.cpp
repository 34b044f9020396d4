// Grid geometry: point-in-rectangle, the cell holding a point and a cell's bounds, including
// counts outside the grid's limits and spans at the ends of the 32-bit range.
#include "draw/grid_geometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <ostream>

#include "tests/support/rect_print.h"

// Readable failure messages; found by argument lookup, so they live beside the types.
static std::ostream& operator<<(std::ostream& out, const CellPosition& p) {
    return out << "(column " << p.column << ", row " << p.row << ")";
}

namespace {

struct PointCase {
    Rect rect;
    int32_t x;
    int32_t y;
    int32_t inside;
};

TEST(PointInRectTest, CountsAllFourBordersAsInsideAndInvertedRectanglesAsEmpty) {
    const PointCase cases[] = {
        {{10, 20, 30, 40}, 10, 40, 1},
        {{10, 20, 30, 40}, 30, 20, 1},
        {{10, 20, 30, 40}, 20, 30, 1},
        {{10, 20, 30, 40}, 9, 20, 0},
        {{10, 20, 30, 40}, 30, 41, 0},
        {{10, 20, 30, 40}, 31, 30, 0},
        {{10, 20, 30, 40}, 20, 19, 0},
        {{30, 20, 10, 40}, 20, 30, 0},
        {{30, 20, 10, 40}, 10, 20, 0},
        {{30, 20, 10, 40}, 30, 40, 0},
        {{10, 40, 30, 20}, 20, 30, 0},
        {{5, 5, 5, 5}, 5, 5, 1},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MIN, INT32_MAX, 1},
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(PointInRect(c.rect, c.x, c.y), c.inside)
            << "rect " << c.rect << " point (" << c.x << ", " << c.y << ")";
    }
}

struct CellAtCase {
    Rect rect;
    int32_t rows;
    int32_t columns;
    int32_t x;
    int32_t y;
    CellPosition expected;  // column, row
};

struct CellRectCase {
    Rect rect;
    int32_t rows;
    int32_t columns;
    int32_t row;
    int32_t column;
    Rect expected;
};

// The grid's documented examples: steps of 25, an uneven division of 10 by 3 and by 4, a grid
// in negative coordinates, and a grid of zero height.
TEST(GridCellAtTest, FindsTheDocumentedCells) {
    const Rect hundred{0, 0, 100, 100};
    const Rect ten{0, 0, 10, 10};
    const CellAtCase cases[] = {
        {hundred, 4, 4, 25, 25, {1, 1}},  // on the first inner lines: the cell before them
        {hundred, 4, 4, 26, 25, {2, 1}},
        {hundred, 4, 4, 0, 50, {0, 2}},     // on the left edge: no column
        {hundred, 4, 4, 100, 100, {4, 4}},  // on the bottom-right corner: the last cell
        {hundred, 4, 4, 101, 50, {0, 2}},   // beside the grid: its row, no column
        {hundred, 4, 4, 50, 0, {2, 0}},     // on the top edge: its column, no row
        {ten, 3, 3, 11, 11, {4, 4}},        // in the part of the last cell beyond the grid
        {ten, 3, 3, 13, 5, {0, 2}},         // beyond the last cell
        {ten, 4, 4, 5, 10, {3, 5}},         // height 10 with 4 rows has five row cells
        {{-100, -100, 0, 0}, 2, 2, -50, -1, {1, 2}},
        {{0, 7, 10, 7}, 3, 3, 5, 7, {2, 0}},  // zero height: row 0 whatever the point
        {{0, 7, 10, 7}, 0, 3, 5, 7, {2, 0}},  // zero height, zero rows: no division
        {{0, 7, 10, 7}, -4, 3, 5, 7, {2, 0}},
    };
    for (const CellAtCase& c : cases) {
        EXPECT_EQ(GridCellAt(c.rect, c.rows, c.columns, c.x, c.y), c.expected)
            << "grid " << c.rect << " rows " << c.rows << " columns " << c.columns << " point ("
            << c.x << ", " << c.y << ")";
    }
}

TEST(GridCellRectTest, GivesTheDocumentedBounds) {
    const Rect hundred{0, 0, 100, 100};
    const CellRectCase cases[] = {
        {hundred, 4, 4, 2, 3, {50, 25, 75, 50}},
        {hundred, 4, 4, 0, 2, {25, 0, 50, 0}},         // no row 0: only the column's edges
        {hundred, 4, 4, 5, 5, {0, 0, 0, 0}},           // past the last cell both ways
        {{0, 0, 10, 10}, 3, 3, 4, 4, {9, 9, 12, 12}},  // the last cell reaches past the grid
        {{0, 0, 10, 10}, 4, 4, 5, 5, {8, 8, 10, 10}},
        {{-100, -100, 0, 0}, 2, 2, 2, 1, {-100, -50, -50, 0}},
        {{0, 7, 10, 7}, 3, 5, 1, 1, {0, 0, 2, 0}},  // zero height: row edges stay 0
        {{0, 7, 10, 7}, 0, 5, 1, 1, {0, 0, 2, 0}},
    };
    for (const CellRectCase& c : cases) {
        EXPECT_EQ(GridCellRect(c.rect, c.rows, c.columns, c.row, c.column), c.expected)
            << "grid " << c.rect << " rows " << c.rows << " columns " << c.columns << " cell row "
            << c.row << " column " << c.column;
    }
}

// The grid as documented, by walking its lines one by one from the top (or the left), for
// spans short enough to walk. A direction whose step is 0 or below has no cells.
int64_t WalkStep(int32_t from, int32_t to, int32_t count) {
    if (to <= from || count <= 0) {
        return 0;
    }
    return (static_cast<int64_t>(to) - from) / count;
}

int32_t WalkCellIndex(int32_t from, int32_t to, int32_t count, int32_t value) {
    const int64_t step = WalkStep(from, to, count);
    if (step <= 0) {
        return 0;
    }
    int32_t index = 0;
    int32_t counter = 0;
    for (int64_t line = from; line < to; line += step) {
        ++counter;
        if (line < value && value <= line + step) {
            index = counter;
        }
    }
    return index;
}

std::pair<int32_t, int32_t> WalkCellEdges(int32_t from, int32_t to, int32_t count, int32_t index) {
    const int64_t step = WalkStep(from, to, count);
    std::pair<int32_t, int32_t> edges{0, 0};
    if (step <= 0) {
        return edges;
    }
    int32_t counter = 0;
    for (int64_t line = from; line < to; line += step) {
        ++counter;
        if (counter == index) {
            edges = {static_cast<int32_t>(line), static_cast<int32_t>(line + step)};
        }
    }
    return edges;
}

// Every small grid, every count from below the limits to above them, every point and cell
// index around the grid: the results are those of the line walk. Rows and columns run on
// different spans so a mix-up of the two directions shows.
TEST(GridGeometryTest, AgreesWithTheLineWalkOnEverySmallGrid) {
    for (int32_t from = -3; from <= 2; ++from) {
        for (int32_t to = from - 2; to <= from + 13; ++to) {
            const int32_t span = to - from;
            for (int32_t count = -2; count <= (span > 0 ? span : 0) + 2; ++count) {
                const Rect grid{from, from - 1, to, to + 1};  // columns over [from, to]
                const int32_t rows = 2;                       // rows over [from-1, to+1]
                for (int32_t v = from - 3; v <= to + 16; ++v) {
                    const CellPosition at = GridCellAt(grid, rows, count, v, v);
                    ASSERT_EQ(at.column, WalkCellIndex(from, to, count, v))
                        << "columns " << count << " over [" << from << ", " << to << "] at " << v;
                    ASSERT_EQ(at.row, WalkCellIndex(from - 1, to + 1, rows, v));
                }
                for (int32_t index = -1; index <= (span > 0 ? span : 0) + 3; ++index) {
                    const Rect cell = GridCellRect(grid, rows, count, 1, index);
                    const auto expected = WalkCellEdges(from, to, count, index);
                    ASSERT_EQ(cell.left, expected.first) << "columns " << count << " over [" << from
                                                         << ", " << to << "] cell " << index;
                    ASSERT_EQ(cell.right, expected.second);
                    const auto rowEdges = WalkCellEdges(from - 1, to + 1, rows, 1);
                    ASSERT_EQ(cell.top, rowEdges.first);
                    ASSERT_EQ(cell.bottom, rowEdges.second);
                }
            }
        }
    }
}

// A point that GridCellAt places in a cell lies in that cell's rectangle, counting its right
// and bottom edges in and its left and top edges out.
TEST(GridGeometryTest, CellOfAPointContainsThePoint) {
    const Rect grid{-7, 3, 29, 20};
    for (int32_t rows = 1; rows <= 17; rows += 4) {
        for (int32_t columns = 1; columns <= 36; columns += 5) {
            for (int32_t y = 0; y <= 40; ++y) {
                for (int32_t x = -10; x <= 60; ++x) {
                    const CellPosition at = GridCellAt(grid, rows, columns, x, y);
                    if (at.column == 0 || at.row == 0) {
                        continue;
                    }
                    const Rect cell = GridCellRect(grid, rows, columns, at.row, at.column);
                    ASSERT_TRUE(cell.left < x && x <= cell.right && cell.top < y &&
                                y <= cell.bottom)
                        << "point (" << x << ", " << y << ") cell " << cell;
                }
            }
        }
    }
}

// Counts outside the limits (0, negative, larger than the span) and spans too long for a
// 32-bit difference leave their direction without cells, while the other direction is
// answered as usual; nothing divides by zero or walks without end.
TEST(GridGeometryTest, CountsOutsideTheLimitsGiveNoCellsInTheirDirection) {
    struct Case {
        Rect rect;
        int32_t rows;
        int32_t columns;
        bool rowsValid;
        bool columnsValid;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, 0, 0, false, false},
        {{0, 0, 10, 10}, -1, 2, false, true},
        {{0, 0, 10, 10}, 2, INT32_MIN, true, false},
        {{0, 0, 10, 10}, 11, 10, false, true},
        {{0, 0, 10, 10}, INT32_MAX, 5, false, true},
        {{0, 0, 0, 0}, 1, 1, false, false},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1, 1, false, false},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, 2, false, false},
        {{-1, -1, INT32_MAX, INT32_MAX - 1}, 1, 1, true, false},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 0, -1, false, false},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        for (int32_t probe : {INT32_MIN, -1, 0, 1, 5, 10, INT32_MAX}) {
            const CellPosition at = GridCellAt(c.rect, c.rows, c.columns, probe, probe);
            if (!c.rowsValid) {
                EXPECT_EQ(at.row, 0) << c.rect << " rows " << c.rows << " at " << probe;
            }
            if (!c.columnsValid) {
                EXPECT_EQ(at.column, 0) << c.rect << " columns " << c.columns << " at " << probe;
            }
            const Rect cell = GridCellRect(c.rect, c.rows, c.columns, probe, probe);
            if (!c.rowsValid) {
                EXPECT_EQ(cell.top, 0) << c.rect << " rows " << c.rows << " row " << probe;
                EXPECT_EQ(cell.bottom, 0);
            }
            if (!c.columnsValid) {
                EXPECT_EQ(cell.left, 0) << c.rect << " columns " << c.columns;
                EXPECT_EQ(cell.right, 0);
            }
        }
        // The valid direction still answers.
        if (c.columnsValid) {
            EXPECT_NE(GridCellAt(c.rect, c.rows, c.columns, c.rect.right, c.rect.top).column, 0);
        }
        if (c.rowsValid) {
            EXPECT_NE(GridCellAt(c.rect, c.rows, c.columns, c.rect.left, c.rect.bottom).row, 0);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
            << c.rect << " rows " << c.rows << " columns " << c.columns;
    }
}

TEST(GridGeometryTest, GridStepIsZeroOutsideTheLimits) {
    EXPECT_EQ(GridStep(0, 10, 3), 3);
    EXPECT_EQ(GridStep(0, 10, 10), 1);
    EXPECT_EQ(GridStep(-5, 5, 1), 10);
    EXPECT_EQ(GridStep(0, INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(GridStep(-1, INT32_MAX - 1, 1), INT32_MAX);
    EXPECT_EQ(GridStep(0, 10, 11), 0);
    EXPECT_EQ(GridStep(0, 10, 0), 0);
    EXPECT_EQ(GridStep(0, 10, -3), 0);
    EXPECT_EQ(GridStep(10, 10, 1), 0);
    EXPECT_EQ(GridStep(10, 0, 1), 0);
    EXPECT_EQ(GridStep(-1, INT32_MAX, 1), 0);  // the span does not fit in 32 bits
    EXPECT_EQ(GridStep(INT32_MIN, INT32_MAX, 2), 0);
}

// Grids with a billion cells are answered at once, and their last cell stops at the largest
// coordinate instead of wrapping.
TEST(GridGeometryTest, LargeGridsAnswerAtOnceAndStopAtTheLargestCoordinate) {
    const Rect wide{0, 0, 2000000000, 2000000000};
    EXPECT_EQ(GridCellAt(wide, 1000000000, 1000000000, 1999999999, 2),
              (CellPosition{1000000000, 1}));
    EXPECT_EQ(GridCellRect(wide, 1000000000, 1000000000, 1, 1000000000),
              (Rect{1999999998, 0, 2000000000, 2}));

    // Steps of 1073741823 over [0, INT32_MAX]: three cells, the third would close at
    // 3221225469.
    const Rect full{0, 0, INT32_MAX, INT32_MAX};
    EXPECT_EQ(GridCellAt(full, 2, 2, INT32_MAX, 1073741823), (CellPosition{3, 1}));
    EXPECT_EQ(GridCellRect(full, 2, 2, 3, 3), (Rect{2147483646, 2147483646, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(GridCellRect(full, 2, 2, 4, 4), (Rect{0, 0, 0, 0}));
}

}  // namespace
