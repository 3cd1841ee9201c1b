#pragma once
// One picture in several sizes, as an icon resource holds it; HICON names one.

#include "gdi/Icon.h"
#include "win/WinTypes.h"

#include <cstdlib>
#include <vector>

namespace gdi {

struct IconSet {
    std::vector<Icon> images;  // never empty

    // The image closest to `size` pixels, the larger one on a tie.
    const Icon& ForSize(int size) const
    {
        const Icon* best = &images.front();
        for (const Icon& icon : images) {
            int d = std::abs(icon.width - size);
            int bestD = std::abs(best->width - size);
            if (d < bestD || (d == bestD && icon.width > best->width))
                best = &icon;
        }
        return *best;
    }

    // The largest image no wider than `size` pixels, or the smallest when none is: an icon
    // for a cell of that size, never spilling out of it.
    const Icon& Fitting(int size) const
    {
        const Icon* best = &images.front();
        for (const Icon& icon : images) {
            const bool fits = icon.width <= size;
            const bool bestFits = best->width <= size;
            if (fits ? (!bestFits || icon.width > best->width) : (!bestFits && icon.width < best->width))
                best = &icon;
        }
        return *best;
    }
};

inline HICON ToHandle(const IconSet* icons)
{
    return reinterpret_cast<HICON>(const_cast<IconSet*>(icons));
}

inline const IconSet* FromHandle(HICON icon)
{
    return reinterpret_cast<const IconSet*>(icon);
}

}  // namespace gdi
