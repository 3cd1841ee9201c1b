/*
 * Parses the --telemetry and --redline options and names the formats. ParseSource takes a
 * case-insensitive format name, optionally followed by :PORT, :IPv4:PORT or :[IPv6]:PORT, and
 * otherwise leaves the format's default port. SourceText writes a Source back in that form. On
 * failure each parser writes one line into `error`, quoting at most kShownBytes of the input, and
 * returns nullopt.
 */
#include "telemetry/TelemetrySource.h"

#include "os/UdpSocket.h"
#include "text/Printable.h"

#include <array>
#include <charconv>

namespace telemetry {
namespace {

constexpr std::size_t kShownBytes = 60;

struct Known {
    std::string_view name;  // as --telemetry takes it, in lower case
    Format format;
};
constexpr std::array<Known, 3> kFormats{{
    {"outgauge", Format::OutGauge},
    {"forza", Format::Forza},
    {"codemasters", Format::Codemasters},
}};

// Only the ASCII letters of `text` are folded, so `lower` must already be lower case: "OutGauge"
// matches "outgauge".
bool SameLetters(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i])
            return false;
    }
    return true;
}

bool AllDigits(std::string_view text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// The bound is checked after each digit, so a long run of digits stops early. "0080" gives 80,
// while "70000" and "0" are refused.
std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    if (!AllDigits(text))
        return std::nullopt;
    unsigned long value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace

const char* FormatName(Format format)
{
    switch (format) {
    case Format::OutGauge:
        return "OutGauge";
    case Format::Forza:
        return "Forza";
    case Format::Codemasters:
        return "Codemasters";
    }
    return "?";
}

std::uint16_t DefaultPort(Format format)
{
    switch (format) {
    case Format::OutGauge:
        return 4444;
    case Format::Forza:
        return 5300;
    case Format::Codemasters:
        return 20777;
    }
    return 0;
}

std::optional<Source> ParseSource(std::string_view text, std::string& error)
{
    const auto fail = [&](std::string_view why) -> std::optional<Source> {
        error = "--telemetry: " + text::Quoted(text, kShownBytes) +
                " is not a telemetry source (outgauge, forza or codemasters, then :PORT or :ADDRESS:PORT)";
        if (!why.empty())
            error += std::string("; ") + std::string(why);
        return std::nullopt;
    };
    constexpr std::string_view kPortWhy = "the port is a number from 1 to 65535";
    constexpr std::string_view kAddressWhy = "the address is a numeric one of this machine, such as 127.0.0.1 or [::1]";

    // Without a colon, npos makes the whole text the name.
    const std::size_t colon = text.find(':');
    Source source;
    const std::string_view name = text.substr(0, colon);
    bool known = false;
    // The names are distinct, so at most one entry matches.
    for (const Known& k : kFormats)
        if (SameLetters(name, k.name)) {
            source.format = k.format;
            known = true;
        }
    if (!known)
        return fail("");
    // The default is set before the rest is read, so "forza" alone listens on 5300 at Source's
    // default address.
    source.port = DefaultPort(source.format);
    if (colon == std::string_view::npos)
        return source;

    std::string_view rest = text.substr(colon + 1);
    std::string_view port = rest;
    // For "[::1]:5300", close is 4, the address is "::1" and the port is "5300". "[::1]" with
    // nothing after it fails with the port message.
    if (rest.starts_with('[')) {
        // Only a bracketed IPv6 address may hold colons of its own.
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return fail(kAddressWhy);
        source.address = std::string(rest.substr(1, close - 1));
        if (os::UdpSocket::AddressVersion(source.address) != 6)
            return fail(kAddressWhy);
        if (rest.substr(close + 1, 1) != ":")
            return fail(kPortWhy);
        port = rest.substr(close + 2);
    } else if (const std::size_t split = rest.find(':'); split != std::string_view::npos) {
        source.address = std::string(rest.substr(0, split));
        if (os::UdpSocket::AddressVersion(source.address) != 4)
            return fail(kAddressWhy);
        port = rest.substr(split + 1);
    }
    const std::optional<std::uint16_t> number = ParsePort(port);
    if (!number)
        return fail(kPortWhy);
    source.port = *number;
    return source;
}

std::string SourceText(const Source& source)
{
    // A colon marks an IPv6 address, which gets its brackets back: "::1" is written "[::1]:4444".
    const bool v6 = source.address.find(':') != std::string::npos;
    return std::string(FormatName(source.format)) + " on " + (v6 ? "[" + source.address + "]" : source.address) +
           ":" + std::to_string(source.port);
}

std::optional<double> ParseRedline(std::string_view text, std::string& error)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // With no point, only the whole part is checked for digits.
    const std::string_view fraction = point == std::string_view::npos ? "1" : text.substr(point + 1);
    double value = 0;
    // The digit checks come before from_chars, so signs, exponents and spaces are refused. "7000"
    // and "7000.5" pass, while "7000." and ".5" fail on an empty part.
    if (AllDigits(whole) && AllDigits(fraction)) {
        const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars must consume the whole text, and the value must fall between 100 and 100000.
        if (failed == std::errc() && end == text.data() + text.size() && value >= 100 && value <= 100000)
            return value;
    }
    error = "--redline: " + text::Quoted(text, kShownBytes) + " is not a number of RPM from 100 to 100000";
    return std::nullopt;
}

}  // namespace telemetry
