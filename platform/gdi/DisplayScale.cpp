/*
 * Holds the process-wide display scale in one global, scales classic pixel lengths by it, and
 * reads a scale from typed text or X resources. SetDisplayScale clamps to 1..4, and
 * ScopedDisplayScale saves the global and writes it straight back on destruction.
 */
#include "gdi/DisplayScale.h"

#include "text/Printable.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gdi {
namespace {

double g_scale = 1.0;

// The whole of `text` as a finite decimal number.
std::optional<double> Number(std::string_view text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format rejects exponents, and from_chars accepts neither a leading '+' nor leading
    // blanks, so "+2" and " 2" are not numbers.
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // The whole text must be consumed, so "2x" fails even though "2" parses.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string_view Trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

double DisplayScale()
{
    return g_scale;
}

void SetDisplayScale(double scale)
{
    g_scale = std::clamp(scale, kMinDisplayScale, kMaxDisplayScale);
}

int Scaled(int pixels)
{
    const int scaled = static_cast<int>(std::lround(pixels * g_scale));
    // lround rounds halves away from zero: at scale 1.5, 3 gives 4.5 and then 5. Zero and negative
    // lengths are only rounded.
    return pixels >= 1 ? std::max(scaled, 1) : scaled;
}

ScopedDisplayScale::ScopedDisplayScale(double scale) : m_previous(g_scale)
{
    SetDisplayScale(scale);
}

ScopedDisplayScale::~ScopedDisplayScale()
{
    g_scale = m_previous;
}

std::optional<double> ParseDisplayScale(std::string_view text, std::string& error)
{
    const std::optional<double> value = Number(text);
    if (!value || *value < kMinDisplayScale || *value > kMaxDisplayScale) {
        error = text::Quoted(text) + " is no scale: give a number from 1 to 4, such as 2 or 1.5";
        return std::nullopt;
    }
    return value;
}

double ScaleFromXResources(std::string_view resources)
{
    constexpr std::string_view kName = "Xft.dpi:";
    while (!resources.empty()) {
        // find gives npos when there is no newline; the min makes the last line run to the end.
        const std::size_t newline = std::min(resources.find('\n'), resources.size());
        const std::string_view line = Trimmed(resources.substr(0, newline));
        resources.remove_prefix(std::min(newline + 1, resources.size()));
        if (line.substr(0, kName.size()) != kName)
            continue;
        const std::optional<double> dpi = Number(Trimmed(line.substr(kName.size())));
        // The first Xft.dpi line decides: a missing, unreadable or non-positive value gives 1
        // without looking at later lines.
        if (!dpi || *dpi <= 0)
            return 1.0;
        // Example: 144 dpi gives 1.5; 72 dpi gives 0.75, which is clamped to 1.
        return std::clamp(*dpi / 96.0, kMinDisplayScale, kMaxDisplayScale);
    }
    return 1.0;
}

}  // namespace gdi
