// Grid arithmetic. The grid is defined by walking its lines from the top and from the left,
// as DrawGrid draws them: a point belongs to the cell whose closing line it lies on or before,
// so a point on an inner line falls into the cell before it. The walk's results are worked
// out here in closed form, so a grid of any size answers at once.
#include "draw/grid_geometry.h"

#include <cstdint>

namespace {

// Number of cells along one direction: one for each line position before `to`.
int64_t CellCount(int32_t from, int32_t to, int32_t step) {
    return (static_cast<int64_t>(to) - from + step - 1) / step;
}

// Cell number (1-based) of `value` along one direction, or 0.
int32_t CellIndex(int32_t from, int32_t to, int32_t step, int32_t value) {
    if (step <= 0) {
        return 0;
    }
    // Cell k covers (from + (k - 1) * step, from + k * step].
    const int64_t offset = static_cast<int64_t>(value) - from;
    if (offset <= 0 || offset > CellCount(from, to, step) * step) {
        return 0;
    }
    return static_cast<int32_t>((offset - 1) / step + 1);
}

// Opening and closing line of cell `index` along one direction; both 0 if there is none.
void CellEdges(int32_t from, int32_t to, int32_t step, int32_t index, int32_t* first,
               int32_t* second) {
    *first = 0;
    *second = 0;
    if (step <= 0 || index < 1 || index > CellCount(from, to, step)) {
        return;
    }
    const int64_t opening = from + static_cast<int64_t>(index - 1) * step;
    const int64_t closing = opening + step;
    *first = static_cast<int32_t>(opening);
    // The last cell of an uneven division may reach past the largest coordinate; its edge
    // stops there.
    *second = static_cast<int32_t>(closing > INT32_MAX ? INT32_MAX : closing);
}

}  // namespace

int32_t GridStep(int32_t from, int32_t to, int32_t count) {
    const int64_t span = static_cast<int64_t>(to) - from;
    if (span <= 0 || span > INT32_MAX || count <= 0) {
        return 0;
    }
    return static_cast<int32_t>(span / count);
}

int32_t PointInRect(Rect rect, int32_t x, int32_t y) {
    return (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) ? 0 : 1;
}

CellPosition GridCellAt(Rect rect, int32_t rows, int32_t columns, int32_t x, int32_t y) {
    const int32_t rowStep = GridStep(rect.top, rect.bottom, rows);
    const int32_t columnStep = GridStep(rect.left, rect.right, columns);
    return {CellIndex(rect.left, rect.right, columnStep, x),
            CellIndex(rect.top, rect.bottom, rowStep, y)};
}

Rect GridCellRect(Rect rect, int32_t rows, int32_t columns, int32_t row, int32_t column) {
    Rect cell{};
    CellEdges(rect.top, rect.bottom, GridStep(rect.top, rect.bottom, rows), row, &cell.top,
              &cell.bottom);
    CellEdges(rect.left, rect.right, GridStep(rect.left, rect.right, columns), column, &cell.left,
              &cell.right);
    return cell;
}
