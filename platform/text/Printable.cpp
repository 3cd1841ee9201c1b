/*
 * Turns arbitrary bytes into one line of visible text. CharacterLength checks each UTF-8
 * character, and Shown maps it, or a lone byte that is not UTF-8, to itself or to an escape.
 * Escaped adds these pieces up within a byte budget and cuts only between whole pieces. Printable
 * and Quoted differ only in whether '"' and '\' are escaped. CutAtCharacter uses CharacterLength
 * alone and never escapes.
 */
#include "text/Printable.h"

#include <cstdio>

namespace text {
namespace {

constexpr std::string_view kCutMarker = "…";

// Reading past the end counts as no continuation, so a sequence cut short at the end of `s` gets
// length 0.
bool Continuation(std::string_view s, std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    if (i >= s.size())
        return false;
    const auto byte = static_cast<unsigned char>(s[i]);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 character at `i`, or 0 when the byte there starts none
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF, cut short).
std::size_t CharacterLength(std::string_view s, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return Continuation(s, i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The narrowed second-byte ranges reject the cases listed above: E0 below A0 is overlong,
        // ED from A0 up is a surrogate, F0 below 90 is overlong and F4 from 90 up lies beyond
        // U+10FFFF.
        const bool second = lead == 0xE0   ? Continuation(s, i + 1, 0xA0, 0xBF)
                            : lead == 0xED ? Continuation(s, i + 1, 0x80, 0x9F)
                                           : Continuation(s, i + 1);
        return second && Continuation(s, i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const bool second = lead == 0xF0   ? Continuation(s, i + 1, 0x90, 0xBF)
                            : lead == 0xF4 ? Continuation(s, i + 1, 0x80, 0x8F)
                                           : Continuation(s, i + 1);
        return second && Continuation(s, i + 2) && Continuation(s, i + 3) ? 4 : 0;
    }
    return 0;
}

std::string Hex(const char* format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// What stands for the character of `length` bytes at `i` (0: the single byte there, not UTF-8).
std::string Shown(std::string_view s, std::size_t i, std::size_t length, bool quoting)
{
    const auto byte = static_cast<unsigned char>(s[i]);
    if (length == 0)
        return Hex("\\x%02X", byte);
    if (length == 1) {
        switch (byte) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '"':
        case '\\': return quoting ? std::string{'\\', static_cast<char>(byte)} : std::string(1, static_cast<char>(byte));
        default: break;
        }
        if (byte < 0x20 || byte == 0x7F)
            return Hex("\\x%02X", byte);
    }
    const auto next = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (length == 2 && byte == 0xC2 && next(1) <= 0x9F)
        return Hex("\\u%04X", next(1));  // the C1 controls, U+0080..U+009F
    if (length == 3 && byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9))
        return Hex("\\u%04X", 0x2000u + next(2) - 0x80u);  // U+2028, U+2029
    return std::string(s.substr(i, length));
}

std::string Escaped(std::string_view value, std::size_t maxBytes, bool quoting)
{
    std::string out;
    // For example, with maxBytes 5, "abcdef" and a 3-byte marker, `fits` stops growing at 2. 'f'
    // no longer fits after "abcde", so the result is "ab" plus the marker, 5 bytes. With maxBytes
    // below the marker's size, `fits` stays 0 and the result is empty.
    std::size_t fits = 0;  // the length after which "…" still fits within maxBytes
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t length = CharacterLength(value, i);
        const std::string shown = Shown(value, i, length, quoting);
        // `out` never grows past maxBytes, so this subtraction cannot wrap. With kUnlimited the
        // room is effectively endless.
        if (shown.size() > maxBytes - out.size()) {
            out.resize(fits);
            if (maxBytes >= kCutMarker.size())
                out += kCutMarker;
            return out;
        }
        out += shown;
        if (out.size() + kCutMarker.size() <= maxBytes)
            fits = out.size();
        // A byte that starts no character was shown as one \xHH escape and is passed over alone.
        i += length ? length : 1;
    }
    return out;
}

}  // namespace

std::string Printable(std::string_view value, std::size_t maxBytes)
{
    return Escaped(value, maxBytes, false);
}

std::string Quoted(std::string_view value, std::size_t maxBytes)
{
    return '"' + Escaped(value, maxBytes, true) + '"';
}

std::string_view CutAtCharacter(std::string_view value, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < value.size()) {
        const std::size_t length = CharacterLength(value, end);
        // A stray byte counts as one unit, so the cut can fall just after it. For example, "a" C3
        // A9 with maxBytes 2 stops at 1 and gives "a".
        const std::size_t next = end + (length ? length : 1);
        if (next > maxBytes)
            break;
        end = next;
    }
    return value.substr(0, end);
}

}  // namespace text
