/*
 * Converts recordings to and from their text form. WriteRecording emits the format line, then for
 * each entry its comment lines, its time through Decimal and its bytes in hex. ReadRecording
 * parses that text line by line: it requires the format line before any packet and stops at the
 * first bad line, reporting its number.
 */
#include "Recording.h"
#include "text/Printable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace replay {

std::string Decimal(double ms)
{
    char text[32];
    // Three decimals, then trailing zeros dropped, then a bare point: 16.6667 prints 16.667, while
    // 50 prints 50.000, then 50., then 50. The point from %.3f is always present, so zero
    // stripping stops there at the latest.
    std::snprintf(text, sizeof text, "%.3f", ms);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string WriteRecording(const Recording& recording)
{
    std::string text = "format ";
    text += FormatWord(recording.format);
    text += '\n';
    for (const Entry& e : recording.entries) {
        // Each line of the entry's comment block becomes its own "# " line, so a multi-line block
        // stays comments when read back.
        std::istringstream above(e.above);
        for (std::string line; std::getline(above, line);)
            text += "# " + line + '\n';
        text += Decimal(e.ms) + ' ' + Hex(e.bytes);
        if (!e.comment.empty())
            text += "  # " + e.comment;
        text += '\n';
    }
    return text;
}

std::optional<Recording> ReadRecording(const std::string& text, std::string& error)
{
    Recording recording;
    bool haveFormat = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        std::string comment;
        // Everything after the first '#' is cut off and kept as the entry's trailing comment; a
        // line that is only a comment has no words and is skipped, its text dropped.
        if (auto hash = line.find('#'); hash != std::string::npos) {
            comment = line.substr(hash + 1);
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string first, second, more;
        if (!(words >> first))
            continue;
        words >> second;
        if (words >> more)
            return fail("more than two words: " + text::Quoted(more));
        // The first line with words must be the format line; blank and comment-only lines may
        // precede it.
        if (!haveFormat) {
            auto format = ParseFormat(second);
            if (first != "format" || !format)
                return fail("a recording starts with \"format outgauge|forza|codemasters\"");
            recording.format = *format;
            haveFormat = true;
            continue;
        }
        char* end = nullptr;
        double ms = std::strtod(first.c_str(), &end);
        // A non-null *end means trailing text, as in "12ms"; negative, infinite and NaN times are
        // refused too.
        if (*end || !std::isfinite(ms) || ms < 0)
            return fail(text::Quoted(first) + " is no time in ms");
        // Equal times are allowed; only a time earlier than the packet above is refused.
        if (!recording.entries.empty() && ms < recording.entries.back().ms)
            return fail("the time " + first + " ms is before the packet above");
        auto bytes = FromHex(second);
        if (!bytes)
            return fail(second.empty() ? "no packet after the time" : "the packet is not hex bytes");
        // 65507 is the largest UDP payload over IPv4: 65535 less the 20-byte IP header and the
        // 8-byte UDP header.
        if (bytes->size() > 65507)
            return fail("a packet of " + std::to_string(bytes->size()) + " bytes does not fit a datagram");
        // Comment-only lines are not kept, so the entry's above block stays empty when read.
        recording.entries.push_back({ms, std::move(*bytes), comment, {}});
    }
    if (!haveFormat) {
        error = "empty: a recording starts with \"format outgauge|forza|codemasters\"";
        return std::nullopt;
    }
    return recording;
}

}  // namespace replay
