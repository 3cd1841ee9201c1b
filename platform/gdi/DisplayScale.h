#pragma once
// The display scale: how many screen pixels stand for one pixel of the classic 96-DPI look.
// One value for the whole process, set at start-up before any window is made; the dialog
// font, and through it the dialog units, the look's edges and the icons follow it.

#include <optional>
#include <string>
#include <string_view>

namespace gdi {

inline constexpr double kMinDisplayScale = 1.0;
inline constexpr double kMaxDisplayScale = 4.0;

// 1 until set.
double DisplayScale();
// Clamped to kMinDisplayScale..kMaxDisplayScale.
void SetDisplayScale(double scale);

// A length of the classic look at the display scale, rounded to whole pixels; a length that
// was at least one pixel stays at least one.
int Scaled(int pixels);

// Sets the scale for one scope (tests, the scenario runner) and restores the previous one after it.
class ScopedDisplayScale {
public:
    explicit ScopedDisplayScale(double scale);
    ~ScopedDisplayScale();
    ScopedDisplayScale(const ScopedDisplayScale&) = delete;
    ScopedDisplayScale& operator=(const ScopedDisplayScale&) = delete;

private:
    double m_previous;
};

// A scale as a person writes it: a number from 1 to 4 ("2", "1.5"). Anything else is nothing,
// with `error` saying why.
std::optional<double> ParseDisplayScale(std::string_view text, std::string& error);

// The scale an X server's resources ask for: Xft.dpi / 96, clamped to 1..4; 1 when the
// resources (the RESOURCE_MANAGER text, "name:\tvalue" lines) have no usable Xft.dpi.
double ScaleFromXResources(std::string_view resources);

}  // namespace gdi
