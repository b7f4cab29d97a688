// Polyline resampling of module Globals.
#include "Globals.h"

#include "platform/RuntimeException.h"

#include <cmath>

namespace Globals {

namespace {
// No drawing surface is this long; a longer or non-finite segment comes from
// data far off the scale and is treated like a short one, so the work stays bounded.
constexpr double MaxSegmentLength = 65536.0;
} // namespace

int32_t Bezier1(std::vector<double>& x, std::vector<double>& y, int32_t n)
{
    if (n < 2)
        return n;
    if (x.size() < std::size_t(n) || y.size() < std::size_t(n))
        throw RuntimeException(QStringLiteral("OutOfBoundsException"));

    std::vector<double> nx;
    std::vector<double> ny;
    nx.reserve(std::size_t(n) * 2);
    ny.reserve(std::size_t(n) * 2);
    double rx = x[0];
    double ry = y[0];
    for (int32_t i = 1; i < n; ++i) {
        const double cx = x[std::size_t(i)];
        const double cy = y[std::size_t(i)];
        const double d = std::sqrt((cx - rx) * (cx - rx) + (cy - ry) * (cy - ry));
        const int32_t k = (std::isfinite(d) && d <= MaxSegmentLength) ? int32_t(std::ceil(d)) : 0;
        if (k >= 2) {
            const double h = 1.0 / k;
            for (int32_t j = 0; j < k; ++j) {
                const double t = h * j;
                nx.push_back(rx * (1 - t) + cx * t);
                ny.push_back(ry * (1 - t) + cy * t);
            }
            rx = cx;
            ry = cy;
        } else {
            nx.push_back(rx);
            ny.push_back(ry);
            nx.push_back(cx);
            ny.push_back(cy);
        }
    }
    x = std::move(nx);
    y = std::move(ny);
    return int32_t(x.size());
}

} // namespace Globals
