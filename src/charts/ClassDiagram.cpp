// Placement and axis scaling of ClassDiagram.
#include "ClassDiagram.h"
#include "ClassDiagramPixels.h"

#include "platform/NumberText.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <cmath>
#include <limits>

using NumberText::ToInt32;

namespace {
constexpr int32_t NiceSteps[6] = {5, 10, 20, 25, 40, 50};
// Ends the candidate list; a real excess is always smaller.
constexpr int64_t EndMark = 999999;
} // namespace

ClassDiagram::ClassDiagram()
{
    sizeX = 0;
}

void ClassDiagram::Placement(int32_t left, int32_t top, int32_t width, int32_t height)
{
    baseX = left;
    baseY = ChartPixels::Clamp(int64_t(top) + height);
    reqwidth = width;
    reqheight = height;
}

double ClassDiagram::Scaler(int32_t& size, int32_t& parts, double& range)
{
    double factor = 0;
    runScaler(size, parts, range, factor);
    return factor;
}

// The search of the nice scale. Ranges that are empty, negative, not finite or
// too small for a double multiplier end with size 0 and no message: the search
// for a power of ten would otherwise never end.
ClassDiagram::Outcome ClassDiagram::runScaler(int32_t& size, int32_t& parts, double& range, double& factor)
{
    factor = 0;
    if (!(range > 0) || !std::isfinite(range)) {
        size = 0;
        return Outcome::Empty;
    }

    int32_t lowest = 0;
    int32_t highest = 0;
    if (parts > 0) {
        lowest = highest = parts;
        size = std::max(size, 0);
    } else {
        const double allowedMin = minDiaParts > 0 ? minDiaParts : 3;
        const double allowedMax = maxDiaParts > 0 ? maxDiaParts : 15;
        highest = ToInt32(std::min(allowedMax, size / 20.0));
        lowest = ToInt32(std::max(allowedMin, size / 100.0));
        if (highest < lowest) {
            Prompts::Current().MsgBox(QStringLiteral("Diagram too small"));
            size = 0;
            return Outcome::TooSmall;
        }
    }

    // Only repeated multiplications and divisions by 10, so that the steps come out as the
    // same doubles every time.
    double multiplier = 1.0;
    double scaled = range * multiplier;
    while (scaled < 5.0 * lowest) {
        multiplier = multiplier * 10.0;
        if (!std::isfinite(multiplier)) {
            size = 0;
            return Outcome::Empty;
        }
        scaled = range * multiplier;
    }
    while (50.0 * highest < scaled) {
        multiplier = multiplier / 10.0;
        scaled = range * multiplier;
    }

    const double target = std::ceil(scaled / 5) * 5;

    // The last four improvements, best first; a later candidate must be strictly better,
    // so among equal excesses the one with more parts, then the smaller step, stays.
    int64_t excess[5] = {EndMark, 0, 0, 0, 0};
    int32_t step[5] = {0, 0, 0, 0, 0};
    int32_t count[5] = {0, 0, 0, 0, 0};
    for (int32_t c = highest; c >= lowest; --c) {
        for (const int32_t s : NiceSteps) {
            const double u = double(c) * s;
            if (u >= target && u - target < double(excess[0])) {
                for (int k = 3; k >= 1; --k) {
                    excess[k] = excess[k - 1];
                    step[k] = step[k - 1];
                    count[k] = count[k - 1];
                }
                excess[0] = ToInt32(u - target);
                step[0] = s;
                count[0] = c;
            }
        }
    }

    // Among the best few, the one that wastes the fewest pixels.
    int64_t bestRemainder = EndMark;
    for (int j = 0; j < 4; ++j) {
        if (excess[j] == EndMark)
            break;
        const int32_t r = size % count[j];
        if (r < bestRemainder) {
            bestRemainder = r;
            partval = step[j];
            parts = count[j];
            if (r < size / 80.0)
                break;
        }
    }

    size = (size / parts) * parts;
    partval = partval / multiplier;
    range = parts * partval;
    if (!std::isfinite(range)) {
        // A step beyond the largest double: no scale, like a range that is not finite.
        size = 0;
        return Outcome::Empty;
    }
    factor = size / range;
    return Outcome::Scaled;
}

void ClassDiagram::scaleX(double min, double max, int32_t parts)
{
    Outcome outcome = Outcome::Empty;
    double d = max - min;
    if (std::isfinite(min) && std::isfinite(max)) {
        for (;;) {
            // A range widened beyond the doubles ends like an empty one.
            if (!(d > 0) || !std::isfinite(d)) {
                outcome = Outcome::Empty;
                break;
            }
            partsX = parts;
            sizeX = reqwidth;
            maxXVal = d;
            outcome = runScaler(sizeX, partsX, maxXVal, factorX);
            if (outcome != Outcome::Scaled)
                break;
            const double zero = std::ceil((-min * partsX) / maxXVal);
            if (!ChartPixels::Fits(zero)) {
                outcome = Outcome::Empty;
                break;
            }
            ZeroPointX = ToInt32(zero);
            const double top = (maxXVal / partsX) * (double(partsX) - double(ZeroPointX));
            if (top < max) {
                d = d * 1.05;
                continue;
            }
            break;
        }
    }

    // Near-constant data far from 0 put the zero point, or the pixel of value 0, beyond
    // 32 bits: such an axis could not hold its data, so it is left empty like an empty range.
    const double zeroColumn = outcome == Outcome::Scaled ? baseX + (double(sizeX) / partsX) * ZeroPointX : 0;
    if (!ChartPixels::Fits(zeroColumn))
        outcome = Outcome::Empty;
    if (outcome == Outcome::Scaled) {
        minXVal = (-maxXVal / partsX) * ZeroPointX;
        maxXVal = maxXVal + minXVal;
        LBaseX = baseX;
        baseX = ToInt32(zeroColumn);
    } else {
        // Nothing is drawn for this axis: no size, no factor, the zero at the left edge.
        partsX = outcome == Outcome::TooSmall ? parts : 0;
        sizeX = 0;
        factorX = 0;
        ZeroPointX = 0;
        minXVal = 0;
        maxXVal = 0;
        LBaseX = baseX;
    }
    finishX();
}

void ClassDiagram::finishX()
{
    Y0Pos = LBaseX;
    Y1Pos = baseX;
    Y2Pos = ChartPixels::Clamp(int64_t(LBaseX) + sizeX);
    Y3Pos = ChartPixels::Clamp(int64_t(Y2Pos) + 44);
}

void ClassDiagram::scaleY(double min, double max, int32_t parts)
{
    Outcome outcome = Outcome::Empty;
    double d = max - min;
    if (std::isfinite(min) && std::isfinite(max)) {
        for (;;) {
            if (!(d > 0) || !std::isfinite(d)) {
                outcome = Outcome::Empty;
                break;
            }
            partsY = parts;
            sizeY = reqheight;
            maxY1Val = d;
            outcome = runScaler(sizeY, partsY, maxY1Val, factorY1);
            if (outcome != Outcome::Scaled)
                break;
            const double zero = std::ceil((-min * partsY) / maxY1Val);
            if (!ChartPixels::Fits(zero)) {
                outcome = Outcome::Empty;
                break;
            }
            ZeroPointY = ToInt32(zero);
            const double top = maxY1Val * ((double(partsY) - double(ZeroPointY)) / partsY);
            if (top < max) {
                d = d * 1.05;
                continue;
            }
            break;
        }
    }

    const double zeroRow = outcome == Outcome::Scaled ? baseY - (double(sizeY) / partsY) * ZeroPointY : 0;
    if (!ChartPixels::Fits(zeroRow))
        outcome = Outcome::Empty;
    if (outcome == Outcome::Scaled) {
        valY1 = partval;
        minY1Val = -valY1 * ZeroPointY;
        maxY1Val = maxY1Val + minY1Val;
        LBaseY = baseY;
        baseY = ToInt32(zeroRow);
    } else {
        partsY = outcome == Outcome::TooSmall ? parts : 0;
        sizeY = 0;
        factorY1 = 0;
        ZeroPointY = 0;
        valY1 = 0;
        minY1Val = 0;
        maxY1Val = 0;
        LBaseY = baseY;
    }
}

// Without a Y grid no step can be found; where no step can bring the top value up to max, the
// widening would run until the range overflows. Such an axis, like an empty, negative or
// non-finite range, gets all zeros and draws nothing.
void ClassDiagram::SetScaleY(int32_t axis, double min, double max)
{
    const bool usable = partsY > 0 && std::isfinite(min) && std::isfinite(max);
    double d = max - min;
    double multiplier = 1.0;
    bool found = false;
    while (usable) {
        if (!(d > 0) || !std::isfinite(d))
            break;
        // With the zero row at or above the top edge the top value is at most
        // d (partsY - ZeroPointY) / partsY and falls as the range widens: a maximum above 0
        // is never reached, one at or below 0 only while the range is narrow enough.
        if (ZeroPointY >= partsY && d * (double(ZeroPointY) - partsY) > -max * partsY * (1 + 1e-9))
            break;
        multiplier = 1.0;
        double scaled = d;
        bool overflow = false;
        while (scaled < 5.0 * partsY) {
            multiplier = multiplier * 10.0;
            if (!std::isfinite(multiplier)) {
                overflow = true;
                break;
            }
            scaled = d * multiplier;
        }
        if (overflow)
            break;
        while (50.0 * partsY < scaled) {
            multiplier = multiplier / 10.0;
            scaled = d * multiplier;
        }

        // Rounded to a multiple of 10, not 5: on an odd number of parts this may pick a
        // coarser step than the smallest that fits, and the stored diagrams rely on it.
        const double target = std::ceil(scaled / 10) * 10;
        double best = std::numeric_limits<double>::infinity();
        for (const int32_t s : NiceSteps) {
            const double u = double(s) * partsY;
            if (u >= target && u - target < best) {
                best = u - target;
                partval = s;
            }
        }
        const double top = target - partval * ZeroPointY;
        if (top < max * multiplier) {
            d = d * 1.05;
            continue;
        }
        found = true;
        break;
    }

    if (found)
        partval = partval / multiplier;
    if (!found || !std::isfinite(partval) || !std::isfinite(partsY * partval)) {
        setAxis(axis, 0, 0, 0, 0);
        return;
    }
    const double bottom = -partval * ZeroPointY;
    const double factor = (double(sizeY) / partsY) / partval;
    const double top = partsY * partval + bottom;
    setAxis(axis, bottom, factor, top, partval);
}

void ClassDiagram::setAxis(int32_t axis, double bottom, double factor, double top, double perPart)
{
    switch (axis) {
    case 0:
        minY0Val = bottom;
        factorY0 = factor;
        maxY0Val = top;
        valY0 = perPart;
        break;
    case 1:
        minY1Val = bottom;
        factorY1 = factor;
        maxY1Val = top;
        valY1 = perPart;
        break;
    case 2:
        minY2Val = bottom;
        factorY2 = factor;
        maxY2Val = top;
        valY2 = perPart;
        break;
    case 3:
        minY3Val = bottom;
        factorY3 = factor;
        maxY3Val = top;
        valY3 = perPart;
        break;
    default:
        break;
    }
}

double ClassDiagram::YFactor(int32_t axis) const
{
    switch (axis) {
    case 0: return factorY0;
    case 1: return factorY1;
    case 2: return factorY2;
    case 3: return factorY3;
    default: return 0;
    }
}

int32_t ClassDiagram::XStep() const
{
    return partsX > 0 ? ToInt32(double(sizeX) / partsX) : 0;
}

int32_t ClassDiagram::YStep() const
{
    return partsY > 0 ? ToInt32(double(sizeY) / partsY) : 0;
}
