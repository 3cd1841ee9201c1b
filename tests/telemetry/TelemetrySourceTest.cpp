// --telemetry's and --redline's texts, and the throttle a reading stands for.

#include "telemetry/TelemetryListener.h"
#include "telemetry/TelemetrySource.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using telemetry::Format;
using telemetry::Source;

TEST(TelemetrySourceTest, AcceptsAFormatWithAnOptionalPortAndAddress)
{
    struct Case {
        const char* text;
        Source source;
        const char* shown;
    };
    const Case cases[] = {
        {"outgauge", {Format::OutGauge, "127.0.0.1", 4444}, "OutGauge on 127.0.0.1:4444"},
        {"FORZA", {Format::Forza, "127.0.0.1", 5300}, "Forza on 127.0.0.1:5300"},
        {"CodeMasters", {Format::Codemasters, "127.0.0.1", 20777}, "Codemasters on 127.0.0.1:20777"},
        {"outgauge:4445", {Format::OutGauge, "127.0.0.1", 4445}, "OutGauge on 127.0.0.1:4445"},
        {"outgauge:1", {Format::OutGauge, "127.0.0.1", 1}, "OutGauge on 127.0.0.1:1"},
        {"outgauge:065535", {Format::OutGauge, "127.0.0.1", 65535}, "OutGauge on 127.0.0.1:65535"},
        {"forza:0.0.0.0:5300", {Format::Forza, "0.0.0.0", 5300}, "Forza on 0.0.0.0:5300"},
        {"codemasters:[::1]:20777", {Format::Codemasters, "::1", 20777}, "Codemasters on [::1]:20777"},
        {"forza:[::]:5301", {Format::Forza, "::", 5301}, "Forza on [::]:5301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<Source> source = telemetry::ParseSource(c.text, error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(*source, c.source);
        EXPECT_EQ(telemetry::SourceText(*source), c.shown);
    }
}

TEST(TelemetrySourceTest, RefusesAnythingElseInOneLineThatNamesTheForms)
{
    // Refused among others: ports 0 and 65536, signs and hex in the port, host names and short
    // IPv4 forms such as 127.1, and IPv6 addresses that are unbracketed, empty, scoped, bracketed
    // IPv4 or lack a port.
    const char* const cases[] = {
        "", "xyz", "out", " outgauge", "outgauge ", "outgauge:", "outgauge:0", "outgauge:65536",
        "outgauge:+4444", "outgauge:-1", "outgauge:44a4", "outgauge:0x10", "outgauge:99999999999999999999999",
        "outgauge:4444:", "outgauge::4444", "forza:localhost:5300", "forza:127.0.0.1", "forza:127.1:5300",
        "forza:::1:5300", "forza:::1", "forza:[::1]", "forza:[::1]5300", "forza:[::1:5300", "forza:[]:5300",
        "forza:[127.0.0.1]:5300", "forza:[fe80::1%eth0]:5300", "forza:[::1]:",
    };
    const std::string forms = " is not a telemetry source (outgauge, forza or codemasters, then :PORT or :ADDRESS:PORT)";
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(telemetry::ParseSource(text, error));
        // rfind with a start of 0 only tests that the message begins with the quoted text and the
        // forms, so a further reason may follow.
        EXPECT_EQ(error.rfind(std::string("--telemetry: \"") + text + "\"" + forms, 0), 0u) << error;
    }

    // The reason, where there is one more to give than the forms.
    std::string error;
    telemetry::ParseSource("xyz", error);
    // With no further reason the message ends right after the forms.
    EXPECT_EQ(error, "--telemetry: \"xyz\"" + forms);
    telemetry::ParseSource("outgauge:70000", error);
    // A further reason follows a semicolon, here for 70000 being above 65535.
    EXPECT_NE(error.find("; the port is a number from 1 to 65535"), std::string::npos) << error;
    telemetry::ParseSource("forza:localhost:5300", error);
    EXPECT_NE(error.find("; the address is a numeric one"), std::string::npos) << error;

    // What the user typed comes back escaped and cut short.
    telemetry::ParseSource("\x1b[2Jforza\n:\"" + std::string(500, '9'), error);
    // The escape character, the newline and the quote come back as the texts \x1B, \n and \", and
    // the 500 nines are cut so the whole message stays under 250 characters.
    EXPECT_EQ(error.find_first_of("\x1b\n"), std::string::npos);
    EXPECT_NE(error.find("\"\\x1B[2Jforza\\n:\\\"999"), std::string::npos) << error;
    EXPECT_LT(error.size(), 250u);
}

TEST(TelemetrySourceTest, ARedlineIsAPlainNumberFrom100To100000)
{
    // Digits with an optional fraction that has digits on both sides of the point; 100 and 100000
    // are both included, and a leading zero is allowed.
    const std::pair<const char*, double> good[] = {
        {"100", 100}, {"7500", 7500}, {"7500.5", 7500.5}, {"100000", 100000}, {"0100", 100}, {"100000.0", 100000},
    };
    for (const auto& [text, rpm] : good) {
        std::string error;
        EXPECT_EQ(telemetry::ParseRedline(text, error), rpm) << text << ": " << error;
    }
    const char* const bad[] = {
        "", "99", "99.99", "100000.01", "0", "abc", "-7500", "+7500", "7500.", ".5", "1e4", "7,500",
        " 7500", "7500 ", "nan", "inf", "0x1F40", "99999999999999999999999999", "7500.5.5",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(telemetry::ParseRedline(text, error)) << text;
        // Every refusal gives the same message, whatever was wrong with the text.
        EXPECT_EQ(error, std::string("--redline: \"") + text + "\" is not a number of RPM from 100 to 100000");
    }
    std::string error;
    // The literal is split so that \x07 is not read together with the following 500 as one longer
    // hex escape.
    telemetry::ParseRedline("7\x07" "500", error);
    EXPECT_EQ(error, "--redline: \"7\\x07500\" is not a number of RPM from 100 to 100000");
}

TEST(TelemetrySourceTest, TheThrottleIsTheTruncatedShareOfTheRedlineHeldTo0To100)
{
    struct Case {
        double rpm, redline;
        int throttle;
    };
    // The throttle is rpm over redline times 100, truncated, then held to 0..100: 7999 of 8000 is
    // 99.9875 and so 99, 3450 of 7000 is 49.3 and so 49, 79.99 of 8000 is 0 and 80 is 1; a
    // negative rpm gives 0 and the huge ratio over a tiny redline gives 100.
    const Case cases[] = {
        {0, 8000, 0},     {4000, 8000, 50},  {7999, 8000, 99},          {8000, 8000, 100},
        {12000, 8000, 100}, {-50, 8000, 0}, {3450, 7000, 49},          {79.99, 8000, 0},
        {80, 8000, 1},    {100000, 100, 100}, {5000, std::numeric_limits<double>::denorm_min(), 100},
    };
    // The failing pair is printed, since this loop has no SCOPED_TRACE.
    for (const Case& c : cases)
        EXPECT_EQ(telemetry::ThrottleFor(c.rpm, c.redline), c.throttle) << c.rpm << " of " << c.redline;
}

}  // namespace
