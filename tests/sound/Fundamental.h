#pragma once
// The fundamental of a rendered wave, for the sound's tests and the constant force's alike.

#include <cstdint>
#include <vector>

// Per second, for `rate` samples a second, from the rising zero crossings interpolated between
// samples.
inline double Fundamental(const std::vector<std::int16_t>& s, double rate)
{
    std::vector<double> crossings;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) + -s[i - 1] / static_cast<double>(s[i] - s[i - 1]));
    }
    if (crossings.size() < 2)
        return 0;
    return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}
