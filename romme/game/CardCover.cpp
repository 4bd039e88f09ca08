#include "CardCover.h"

#include "PictureTexels.h"

#include <algorithm>
#include <cmath>

OpaqueInside findOpaqueInside(const Velkor::NativeTexture& texture, const Velkor::RECT& source) {
    OpaqueInside none;
    const int width = source.right - source.left, height = source.bottom - source.top;
    if (width < 3 || height < 3)
        return none;
    // Each row's opaque texels as one run [first, last]; a row whose opaque
    // texels are not one run counts as having none.
    std::vector<int> first(static_cast<size_t>(height), 0), last(static_cast<size_t>(height), -1);
    std::vector<int> count(static_cast<size_t>(height), 0);
    const bool read = visitTexels(texture, source, [&](int x, int y, const float rgba[4]) {
        if (rgba[3] >= 1.0f) {
            const size_t row = static_cast<size_t>(y);
            if (count[row]++ == 0)
                first[row] = x;
            last[row] = x;
        }
        return true;
    });
    if (!read)
        return none;
    for (size_t row = 0; row < count.size(); ++row)
        if (count[row] != last[row] - first[row] + 1) {
            first[row] = 0;
            last[row] = -1;
        }
    // A texel is safe when it and its eight neighbours are opaque: a bilinear
    // read anywhere on it takes opaque texels only. Texels beyond the source
    // (its neighbours in an atlas) count as not opaque.
    std::vector<int> safeFirst(static_cast<size_t>(height), 0), safeLast(static_cast<size_t>(height), -1);
    for (int y = 1; y + 1 < height; ++y) {
        int from = 0, to = width - 1;
        for (int row = y - 1; row <= y + 1; ++row) {
            from = std::max(from, first[static_cast<size_t>(row)] + 1);
            to = std::min(to, last[static_cast<size_t>(row)] - 1);
        }
        safeFirst[static_cast<size_t>(y)] = from;
        safeLast[static_cast<size_t>(y)] = to;
    }
    auto safeRow = [&](int y) { return safeFirst[static_cast<size_t>(y)] <= safeLast[static_cast<size_t>(y)]; };
    // The band of safe rows through the middle.
    int top = height / 2, bottom = height / 2 + 1;
    if (!safeRow(top)) return none;
    while (top > 0 && safeRow(top - 1)) --top;
    while (bottom < height && safeRow(bottom)) ++bottom;
    OpaqueInside inside;
    inside.top = top;
    inside.bottom = bottom;
    inside.left = width;
    inside.right = 0;
    for (int y = top; y < bottom; ++y) {
        inside.left = std::min(inside.left, safeFirst[static_cast<size_t>(y)]);
        inside.right = std::max(inside.right, safeLast[static_cast<size_t>(y)] + 1);
    }
    // The smallest corner cut that keeps every texel the box touches safe;
    // a larger cut only takes texels away.
    auto fits = [&](int cut) {
        for (int y = top; y < bottom; ++y) {
            const int fromTop = y + 1 - top, fromBottom = bottom - y;
            const int firstTouched = std::max({inside.left, inside.left + cut - fromTop, inside.left + cut - fromBottom});
            const int lastTouched =
                std::min({inside.right, inside.right - cut + fromTop, inside.right - cut + fromBottom}) - 1;
            if (firstTouched > lastTouched) continue;
            if (firstTouched < safeFirst[static_cast<size_t>(y)] || lastTouched > safeLast[static_cast<size_t>(y)])
                return false;
        }
        return true;
    };
    int low = 0, high = std::min(inside.right - inside.left, bottom - top);
    if (!fits(high)) return none;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    inside.cut = low;
    return inside;
}

PlacedPicture placeTile(const Velkor::SpriteTile& tile) {
    Velkor::D3DXMATRIX m;
    Velkor::D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &tile.scale, &tile.pivot, tile.angle, &tile.position);
    Velkor::D3DXVECTOR2 origin, across, down;
    const Velkor::D3DXVECTOR2 zero(0, 0), unitX(1, 0), unitY(0, 1);
    Velkor::D3DXVec2TransformCoord(&origin, &zero, &m);
    Velkor::D3DXVec2TransformCoord(&across, &unitX, &m);
    Velkor::D3DXVec2TransformCoord(&down, &unitY, &m);
    PlacedPicture placed;
    placed.source = tile.source;
    placed.originX = origin.x;
    placed.originY = origin.y;
    placed.acrossX = static_cast<double>(across.x) - origin.x;
    placed.acrossY = static_cast<double>(across.y) - origin.y;
    placed.downX = static_cast<double>(down.x) - origin.x;
    placed.downY = static_cast<double>(down.y) - origin.y;
    return placed;
}

bool CoverShape::holds(double x, double y, double margin) const {
    for (size_t i = 0; i < normalX.size(); ++i)
        if (normalX[i] * x + normalY[i] * y < offset[i] + margin) return false;
    return true;
}

CoverShape placeCover(const PlacedPicture& picture, const OpaqueInside& inside) {
    CoverShape shape;
    if (inside.empty()) return shape;
    const double l = inside.left, t = inside.top, r = inside.right, b = inside.bottom, c = inside.cut;
    const double corners[8][2] = {{l + c, t}, {r - c, t}, {r, t + c}, {r, b - c},
                                  {r - c, b}, {l + c, b}, {l, b - c}, {l, t + c}};
    double points[8][2];
    double centreX = 0, centreY = 0;
    for (int i = 0; i < 8; ++i) {
        points[i][0] = picture.screenX(corners[i][0], corners[i][1]);
        points[i][1] = picture.screenY(corners[i][0], corners[i][1]);
        centreX += points[i][0] / 8;
        centreY += points[i][1] / 8;
    }
    shape.left = shape.right = points[0][0];
    shape.top = shape.bottom = points[0][1];
    for (int i = 0; i < 8; ++i) {
        shape.left = std::min(shape.left, points[i][0]);
        shape.right = std::max(shape.right, points[i][0]);
        shape.top = std::min(shape.top, points[i][1]);
        shape.bottom = std::max(shape.bottom, points[i][1]);
        const double* a = points[i];
        const double* next = points[(i + 1) % 8];
        double nx = -(next[1] - a[1]), ny = next[0] - a[0];
        const double length = std::hypot(nx, ny);
        if (!(length > 1e-9)) continue; // an uncut corner
        nx /= length;
        ny /= length;
        if (nx * (centreX - a[0]) + ny * (centreY - a[1]) < 0) {
            nx = -nx;
            ny = -ny;
        }
        shape.normalX.push_back(nx);
        shape.normalY.push_back(ny);
        shape.offset.push_back(nx * a[0] + ny * a[1]);
    }
    if (shape.normalX.size() < 3 || !std::isfinite(shape.left) || !std::isfinite(shape.top) ||
        !std::isfinite(shape.right) || !std::isfinite(shape.bottom))
        return CoverShape();
    return shape;
}

namespace {

// How far inside a cover a pixel must lie: more than the rasteriser's
// rounding of corners and texture coordinates.
constexpr double kMargin = 0.05;
// Cells of about this many pixels: smaller ones leave less hidden area drawn,
// at more quads to set up.
constexpr double kCellPixels = 6.0;
constexpr int kMostCells = 64;

// One edge of a cover seen from a row of the picture's cells: the cell
// whose corner is texel (x, y) lies on the inner side when
// least + y * down + x * across >= 0 for all its corners.
struct EdgeInTexels {
    double least, down, across;
};

} // namespace

void visibleParts(const PlacedPicture& picture, const CoverShape* const* covers, size_t count,
                  std::vector<Velkor::RECT>& parts, size_t mostCovers) {
    parts.clear();
    const int width = picture.source.right - picture.source.left, height = picture.source.bottom - picture.source.top;
    if (width <= 0 || height <= 0) return;
    const double perTexel = std::max(std::hypot(picture.acrossX, picture.acrossY), std::hypot(picture.downX, picture.downY));
    double left = picture.originX, right = picture.originX, top = picture.originY, bottom = picture.originY;
    for (const auto& [x, y] : {std::pair<double, double>{width, 0}, {0, height}, {width, height}}) {
        left = std::min(left, picture.screenX(x, y));
        right = std::max(right, picture.screenX(x, y));
        top = std::min(top, picture.screenY(x, y));
        bottom = std::max(bottom, picture.screenY(x, y));
    }
    if (!std::isfinite(perTexel) || !(perTexel > 0) || !std::isfinite(left + right + top + bottom)) {
        parts.push_back(picture.source);
        return;
    }
    int cell = std::max(1, static_cast<int>(std::lround(kCellPixels / perTexel)));
    cell = std::max({cell, (width + kMostCells - 1) / kMostCells, (height + kMostCells - 1) / kMostCells});
    const int columns = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
    // The covers that meet the picture, each as its edges seen from the
    // cells (a last cell past the picture's end counts as whole: holding
    // more, it is hidden less often).
    thread_local std::vector<EdgeInTexels> edges;
    thread_local std::vector<size_t> coverEnds;
    edges.clear();
    coverEnds.clear();
    for (size_t i = 0; i < count && coverEnds.size() < mostCovers; ++i) {
        const CoverShape* cover = covers[i];
        if (!cover || cover->empty() || cover->right <= left || cover->left >= right || cover->bottom <= top ||
            cover->top >= bottom)
            continue;
        for (size_t e = 0; e < cover->normalX.size(); ++e) {
            const double nx = cover->normalX[e], ny = cover->normalY[e];
            const double across = (nx * picture.acrossX + ny * picture.acrossY) * cell;
            const double down = (nx * picture.downX + ny * picture.downY) * cell;
            const double start = nx * picture.originX + ny * picture.originY - cover->offset[e] - kMargin;
            edges.push_back({start + std::min(0.0, across) + std::min(0.0, down), down, across});
        }
        coverEnds.push_back(edges.size());
    }
    if (coverEnds.empty()) {
        parts.push_back(picture.source);
        return;
    }
    // Along a row the cells one cover holds are a run of columns: each edge
    // bounds the column from one side.
    thread_local std::vector<unsigned char> hidden;
    hidden.assign(static_cast<size_t>(columns) * rows, 0);
    bool anyHidden = false;
    for (int row = 0; row < rows; ++row) {
        unsigned char* line = &hidden[static_cast<size_t>(row) * columns];
        size_t from = 0;
        for (size_t end : coverEnds) {
            double low = 0, high = columns - 1;
            for (size_t e = from; e < end && low <= high; ++e) {
                const EdgeInTexels& edge = edges[e];
                const double least = edge.least + row * edge.down;
                if (edge.across > 1e-12)
                    low = std::max(low, -least / edge.across);
                else if (edge.across < -1e-12)
                    high = std::min(high, -least / edge.across);
                else if (least < 0)
                    high = -1;
            }
            from = end;
            if (low > high) continue;
            const int first = std::max(0, static_cast<int>(std::ceil(low - 1e-9)));
            const int last = std::min(columns - 1, static_cast<int>(std::floor(high + 1e-9)));
            for (int column = first; column <= last; ++column) line[column] = 1;
            anyHidden = anyHidden || first <= last;
        }
    }
    if (!anyHidden) {
        parts.push_back(picture.source);
        return;
    }
    // The largest block of hidden cells; the rest is drawn as up to four
    // bands around it (a little hidden area among them costs less than
    // setting up many small quads).
    thread_local std::vector<int> heights, starts;
    heights.assign(static_cast<size_t>(columns) + 1, 0);
    int bestArea = 0, bestLeft = 0, bestRight = 0, bestTop = 0, bestBottom = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            heights[static_cast<size_t>(column)] =
                hidden[static_cast<size_t>(row) * columns + column] ? heights[static_cast<size_t>(column)] + 1 : 0;
        // The largest rectangle under the histogram of hidden heights, with a
        // stack of columns of rising height (a zero past the end empties it).
        starts.clear();
        for (int column = 0; column <= columns; ++column) {
            const int height = heights[static_cast<size_t>(column)];
            int start = column;
            while (!starts.empty() && heights[static_cast<size_t>(starts.back())] >= height) {
                const int top = starts.back();
                starts.pop_back();
                const int from = starts.empty() ? 0 : starts.back() + 1;
                const int area = heights[static_cast<size_t>(top)] * (column - from);
                if (area > bestArea) {
                    bestArea = area;
                    bestLeft = from;
                    bestRight = column;
                    bestTop = row + 1 - heights[static_cast<size_t>(top)];
                    bestBottom = row + 1;
                }
                start = from;
            }
            (void)start;
            starts.push_back(column);
        }
    }
    if (bestLeft == 0 && bestTop == 0 && bestRight == columns && bestBottom == rows) return; // all hidden
    auto emit = [&](int columnFrom, int columnTo, int rowFrom, int rowTo) {
        if (columnFrom >= columnTo || rowFrom >= rowTo) return;
        Velkor::RECT part;
        part.left = picture.source.left + columnFrom * cell;
        part.right = picture.source.left + std::min(columnTo * cell, width);
        part.top = picture.source.top + rowFrom * cell;
        part.bottom = picture.source.top + std::min(rowTo * cell, height);
        parts.push_back(part);
    };
    emit(0, columns, 0, bestTop);
    emit(0, bestLeft, bestTop, bestBottom);
    emit(bestRight, columns, bestTop, bestBottom);
    emit(0, columns, bestBottom, rows);
}
