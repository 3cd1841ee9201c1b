/*
 * Checks how project text becomes a ProjectDefinition, or else a single error line. ParseProject
 * takes the text and a label, and returns a ProjectLoad holding either the parsed project or an
 * error that starts with that label and, where it can, a line and column. MustParse and OnlyEffect
 * unwrap a successful parse, recording a failure and handing back an empty value when the text
 * does not parse or does not hold one effect of the expected type. The tests cover rejected texts
 * and their exact messages, defaults and range ends, every waveform spelling, lookup of compounds
 * by name, the project file shipped in the source tree, and random or deeply nested texts, which
 * must always give either a project or one line.
 */
#include "tvx/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifndef ZORBO_SOURCE_DIR
// Without a defined source directory, the shipped project is looked for relative to the current
// directory.
#define ZORBO_SOURCE_DIR "."
#endif

namespace tvx {
namespace {

namespace fs = std::filesystem;

const std::string kEffect = "[[compound.E.effect]]\n";
const std::string kPeriodic = kEffect + "type = \"periodic\"\nwaveform = \"sine\"\n";  // next line is 4
const std::string kConstant = kEffect + "type = \"constant\"\n";                        // next line is 3

// Builds a table header with the given number of dots, such as "[a.a.a]" for 2.
std::string DottedHeader(int dots) {
    std::string header = "[a";
    for (int i = 0; i < dots; ++i) header += ".a";
    return header + "]\n";
}

// A failed parse is recorded with the text that caused it, and an empty project is returned so the
// caller can go on.
ProjectDefinition MustParse(const std::string& text) {
    ProjectLoad load = ParseProject(text, "t.tvp");
    EXPECT_TRUE(load.project.has_value()) << load.error << "\n--- text ---\n" << text;
    EXPECT_EQ(load.error, "");
    return load.project.value_or(ProjectDefinition{});
}

// The first effect of the first compound, which the caller expects to be of type T.
template <typename T>
T OnlyEffect(const std::string& text) {
    const ProjectDefinition project = MustParse(text);
    if (project.compounds.size() != 1 || project.compounds[0].effects.size() != 1) {
        ADD_FAILURE() << "expected one compound with one effect\n" << text;
        return T{};
    }
    // get_if gives null when the effect holds the other parameter type.
    const T* params = std::get_if<T>(&project.compounds[0].effects[0]);
    if (params == nullptr) {
        ADD_FAILURE() << "wrong effect type\n" << text;
        return T{};
    }
    return *params;
}

TEST(ParseProject, RejectsBadTextsWithOneLineMessages) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string periodicTail = "magnitude = 1\nperiod = 1\n";  // lines 4 and 5 after kPeriodic
    // Each text must be refused with exactly this message; for instance, the unclosed header
    // "[compound.E" is 11 characters, so the newline it meets instead of ']' is at column 12.
    const std::vector<Case> cases = {
        // Syntax and overall shape.
        {"[compound.E\n", "t.tvp:1:12: Error while parsing table header: expected ']', saw '\\n'"},
        {"", "t.tvp: defines no compound effects"},
        {"# nothing here\n", "t.tvp: defines no compound effects"},
        {"[compound]\n", "t.tvp:1:1: defines no compound effects"},
        {"title = \"x\"\n" + kConstant + "magnitude = 1\n", "t.tvp:1:1: unknown key \"title\" at the top level"},
        // Names from the file are quoted escaped: a quote in one cannot end it early, and nothing
        // in one reaches a terminal as a control.
        {"\"a\\nb\" = 1\n", "t.tvp:1:1: unknown key \"a\\nb\" at the top level"},
        {"\"a\\\"b\\u009b2J\\u001b\" = 1\n", "t.tvp:1:1: unknown key \"a\\\"b\\u009B2J\\x1B\" at the top level"},
        {"[compound.\"E\\\\\"]\n", "t.tvp:1:1: compound \"E\\\\\" has no effects"},
        {kEffect + "type = \"\\u001b]0;x\\u0007\"\n",
         "t.tvp:2:8: unknown effect type \"\\x1B]0;x\\x07\" (expected \"periodic\" or \"constant\")"},
        {"compound = 1\n", "t.tvp:1:12: compound must be a table, found an integer"},
        {"compound.E = 1\n", "t.tvp:1:14: compound \"E\" must be a table, found an integer"},
        {"[compound.E]\n", "t.tvp:1:1: compound \"E\" has no effects"},
        {"[compound.E]\neffect = []\n", "t.tvp:2:10: compound \"E\" has no effects"},
        {"[compound.E.effect]\ntype = \"constant\"\n", "t.tvp:1:1: effect must be an array of tables, found a table"},
        {"[compound.E]\neffect = [1]\n", "t.tvp:2:11: each effect must be a table, found an integer"},
        {"[compound.E]\nfx = 1\n", "t.tvp:2:1: unknown key \"fx\" in compound \"E\""},
        {DottedHeader(99), "t.tvp:1:35: keys nest too deeply (more than 16 dots on one line)"},
        {"[.a]\n", "t.tvp:1:2: a table header must begin with a name"},
        {"x = 1\n  [[ =]]\n", "t.tvp:2:6: a table header must begin with a name"},
        {"[\n", "t.tvp:1:2: a table header must begin with a name"},
        {"a = [\n[\n]]\n", "t.tvp:1:1: unknown key \"a\" at the top level"},  // an array in an array
        {"a = [1, [{}, # }\n }]]\n", "t.tvp:2:2: '}' in an array, where a value belongs"},
        {"[[compound.E.effect]]\ntype = [ }\n", "t.tvp:2:10: '}' in an array, where a value belongs"},
        {"a = 1979-05-27TT07:00\n", "t.tvp:1:16: a date's 'T' must be followed by a time"},
        {"a = [1979-05-27t:00]\n", "t.tvp:1:17: a date's 'T' must be followed by a time"},
        {"a = 1979-05-27 0]\n", "t.tvp:1:17: a time after a date needs more than one digit"},
        {"a = 1_979-05-2_7 0\n", "t.tvp:1:19: a time after a date needs more than one digit"},
        // The value starts inside a run that began with a key's digit.
        {"1k=1979-05-27 0\r\n", "t.tvp:1:16: a time after a date needs more than one digit"},
        {"# \xff\n", "t.tvp:1:2: Encountered invalid utf-8 sequence"},
        {kConstant + "magnitude = 1\ntype = \"\xC3\"\n", "t.tvp:4:8: Encountered invalid utf-8 sequence"},
        // Saved in a wide encoding, with or without a byte order mark.
        {std::string("\xff\xfe[\0c\0", 6), "t.tvp: is not UTF-8 text (it looks like UTF-16; save it as UTF-8)"},
        {std::string("\xfe\xff\0[\0c", 6), "t.tvp: is not UTF-8 text (it looks like UTF-16; save it as UTF-8)"},
        {std::string("[\0c\0o\0", 6), "t.tvp: is not UTF-8 text (it looks like UTF-16; save it as UTF-8)"},
        {std::string("\0[\0c\0o", 6), "t.tvp: is not UTF-8 text (it looks like UTF-16; save it as UTF-8)"},
        {std::string("\xff\xfe\0\0[\0\0\0", 8), "t.tvp: is not UTF-8 text (it looks like UTF-32; save it as UTF-8)"},
        {std::string("[\0\0\0c\0\0\0", 8), "t.tvp: is not UTF-8 text (it looks like UTF-32; save it as UTF-8)"},
        {std::string("\0\0\0[\0\0\0c", 8), "t.tvp: is not UTF-8 text (it looks like UTF-32; save it as UTF-8)"},

        // Effect type and required keys.
        {kEffect + "magnitude = 1\n", "t.tvp:1:1: effect is missing required key \"type\""},
        {kEffect + "type = 1\n", "t.tvp:2:8: type must be a string, found an integer"},
        {kEffect + "type = \"ramp\"\n", "t.tvp:2:8: unknown effect type \"ramp\" (expected \"periodic\" or \"constant\")"},
        {kEffect + "type = \"periodic\"\nmagnitude = 1\nperiod = 1\n",
         "t.tvp:1:1: effect is missing required key \"waveform\""},
        {kEffect + "type = \"periodic\"\nwaveform = \"saw\"\n",
         "t.tvp:3:12: unknown waveform \"saw\" (expected sine, square, triangle, sawtooth-up or sawtooth-down)"},
        {kEffect + "type = \"periodic\"\nwaveform = \"Sine\"\n",
         "t.tvp:3:12: unknown waveform \"Sine\" (expected sine, square, triangle, sawtooth-up or sawtooth-down)"},
        {kEffect + "type = \"periodic\"\nwaveform = 2\n", "t.tvp:3:12: waveform must be a string, found an integer"},
        {kPeriodic + "period = 1\n", "t.tvp:1:1: effect is missing required key \"magnitude\""},
        {kPeriodic + "magnitude = 1\n", "t.tvp:1:1: effect is missing required key \"period\""},
        {kConstant + "duration = 1\n", "t.tvp:1:1: effect is missing required key \"magnitude\""},

        // Wrong value types.
        {kPeriodic + "magnitude = \"5\"\nperiod = 1\n", "t.tvp:4:13: magnitude must be an integer, found a string"},
        {kPeriodic + "magnitude = 1\nperiod = 1.5\n", "t.tvp:5:10: period must be an integer, found a float"},
        {kPeriodic + periodicTail + "phase = true\n", "t.tvp:6:9: phase must be an integer, found a boolean"},
        {kPeriodic + periodicTail + "offset = [1]\n", "t.tvp:6:10: offset must be an integer, found an array"},
        {kPeriodic + periodicTail + "duration = 1.5\n",
         "t.tvp:6:12: duration must be an integer or \"infinite\", found a float"},
        {kPeriodic + periodicTail + "duration = \"forever\"\n",
         "t.tvp:6:12: duration must be an integer or \"infinite\", found \"forever\""},
        {kPeriodic + periodicTail + "envelope = 1\n", "t.tvp:6:12: envelope must be a table, found an integer"},

        // Out of range, checked before narrowing.
        {kPeriodic + "magnitude = 20000\nperiod = 1\n", "t.tvp:4:13: magnitude must be 0..10000, found 20000"},
        {kPeriodic + "magnitude = -1\nperiod = 1\n", "t.tvp:4:13: magnitude must be 0..10000, found -1"},
        {kPeriodic + "magnitude = 4294967296\nperiod = 1\n",
         "t.tvp:4:13: magnitude must be 0..10000, found 4294967296"},
        {kPeriodic + periodicTail + "offset = -10001\n", "t.tvp:6:10: offset must be -10000..10000, found -10001"},
        {kPeriodic + periodicTail + "phase = 36000\n", "t.tvp:6:9: phase must be 0..35999, found 36000"},
        {kPeriodic + "magnitude = 1\nperiod = 0\n", "t.tvp:5:10: period must be 1..60000000, found 0"},
        {kPeriodic + "magnitude = 1\nperiod = 60000001\n", "t.tvp:5:10: period must be 1..60000000, found 60000001"},
        {kPeriodic + periodicTail + "duration = 0\n", "t.tvp:6:12: duration must be 1..4294967294, found 0"},
        {kPeriodic + periodicTail + "duration = 4294967295\n",
         "t.tvp:6:12: duration must be 1..4294967294, found 4294967295"},
        {kConstant + "magnitude = -10001\n", "t.tvp:3:13: magnitude must be -10000..10000, found -10001"},
        {kConstant + "magnitude = 1\n[compound.E.effect.envelope]\nattack_level = 10001\n",
         "t.tvp:5:16: attack_level must be 0..10000, found 10001"},
        {kConstant + "magnitude = 1\nenvelope = { fade_time = -1 }\n",
         "t.tvp:4:26: fade_time must be 0..4294967294, found -1"},

        // Unknown keys, including those of the other effect type.
        {kPeriodic + periodicTail + "magnitdue = 2\n", "t.tvp:6:1: unknown key \"magnitdue\" for a periodic effect"},
        {kConstant + "magnitude = 1\nwaveform = \"sine\"\n", "t.tvp:4:1: unknown key \"waveform\" for a constant effect"},
        {kConstant + "magnitude = 1\nperiod = 5\n", "t.tvp:4:1: unknown key \"period\" for a constant effect"},
        {kConstant + "magnitude = 1\nenvelope = { attack = 1 }\n", "t.tvp:4:14: unknown key \"attack\" in envelope"},
    };
    // The trace names the failing text, and no project may come with an error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ProjectLoad load = ParseProject(c.text, "t.tvp");
        EXPECT_FALSE(load.project.has_value());
        EXPECT_EQ(load.error, c.message);
    }
}

// toml++ asks of such characters whether they are whitespace, which it can only answer for ASCII.
TEST(ParseProject, RefusesNonAsciiWhereTomlAsksForWhitespace) {
    // Three cases, each with its own message: outside strings and comments, after a backslash in a
    // multi-line string, and in a string right after a number or date.
    const std::string outside = "non-ASCII character outside a string or comment (write such a name in quotes)";
    const std::string escaped =
        "non-ASCII character after a backslash in a multi-line string (write it as a \\u escape)";
    const std::string afterValue =
        "non-ASCII character in a string straight after a number or date (put a space between)";
    // The columns point at the first byte of the character: "[compound.Caf" is 13 characters, so
    // the é is at column 14.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[compound.Caf\u00e9]\n", "t.tvp:1:14: " + outside},
        {"Caf\u00e9 = 1\n", "t.tvp:1:4: " + outside},
        {kConstant + "magnitude = 1\u00a0\n", "t.tvp:3:14: " + outside},  // a no-break space
        {kConstant + "magnitude = 1\n\x80\n", "t.tvp:4:1: " + outside},
        {"[compound.\"a\"\u00e9]\n", "t.tvp:1:14: " + outside},
        {"[compound.'a\\'\u00e9]\n", "t.tvp:1:15: " + outside},  // a backslash does not escape in '...'
        {"# \"\"\"\n\u00e9", "t.tvp:2:1: " + outside},              // nor do quotes open a string in a comment
        {"\xEF\xBB\xBF\u00e9", "t.tvp:1:1: " + outside},
        {"a = \"\"\"\\\u00e9\"\"\"\n", "t.tvp:1:9: " + escaped},
        {"a = \"\"\"x\\  \u00e9\"\"\"\n", "t.tvp:1:12: " + escaped},
        {"a = \"\"\"x\\\n\n  \u00e9\"\"\"\n", "t.tvp:3:3: " + escaped},
        {"a = \"\"\"\\\"\"\"\u00e9\"\"\"\n\u00e9", "t.tvp:2:1: " + outside},  // \"\"\" is no closing delimiter
        // toml++ reads a number or date on up to what ends a value, through any quotes.
        {"a = 1\"\u00e9\"\n", "t.tvp:1:7: " + afterValue},
        {"a = [-'x\u00e9']\n", "t.tvp:1:9: " + afterValue},
        {"a = 1979-05-27 07\"\u00e9\"\n", "t.tvp:1:19: " + afterValue},
    };
    // Each text must be refused with the message given, at the position given.
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        const ProjectLoad load = ParseProject(text, "t.tvp");
        EXPECT_FALSE(load.project.has_value());
        EXPECT_EQ(load.error, message);
    }
}

TEST(ParseProject, MinimalPeriodicTakesDefaults) {
    // Only waveform, magnitude and period are in the text; offset and phase come out 0, the
    // duration infinite and the envelope absent.
    PeriodicParams expected;
    expected.waveform = Waveform::Square;
    expected.magnitude = 5000;
    expected.offset = 0;
    expected.phase = 0;
    expected.period = 40000;
    expected.duration = kInfinite;
    EXPECT_EQ(OnlyEffect<PeriodicParams>(kEffect +
                                         "type = \"periodic\"\nwaveform = \"square\"\nmagnitude = 5000\nperiod = 40000\n"),
              expected);
}

TEST(ParseProject, ReadsEveryPeriodicField) {
    // Every periodic field at the top of its range, with a full envelope in its own table.
    const std::string text = R"(# full
[compound.E]
[[compound.E.effect]]
type = "periodic"
waveform = "triangle"
magnitude = 10000
offset = -10000
phase = 35999
period = 60000000
duration = 4294967294

[compound.E.effect.envelope]
attack_level = 10000
attack_time = 4294967294
fade_level = 1
fade_time = 2
)";
    PeriodicParams expected;
    expected.waveform = Waveform::Triangle;
    expected.magnitude = 10000;
    expected.offset = -10000;
    expected.phase = 35999;
    expected.period = 60000000;
    expected.duration = 4294967294u;
    expected.envelope = Envelope{10000, 4294967294u, 1, 2};
    EXPECT_EQ(OnlyEffect<PeriodicParams>(text), expected);
}

TEST(ParseProject, ReadsConstantWithPartialEnvelope) {
    // Envelope fields not given read as 0, so only fade_time is set.
    ConstantParams expected;
    expected.magnitude = -10000;
    expected.duration = 1;
    expected.envelope = Envelope{0, 0, 0, 250000};
    EXPECT_EQ(OnlyEffect<ConstantParams>(kConstant +
                                         "magnitude = -10000\nduration = 1\nenvelope = { fade_time = 250000 }\n"),
              expected);

    ConstantParams defaults;
    defaults.magnitude = 10000;
    // "infinite" gives the same duration as leaving the key out.
    EXPECT_EQ(OnlyEffect<ConstantParams>(kConstant + "magnitude = 10000\nduration = \"infinite\"\n"), defaults);
}

TEST(ParseProject, AcceptsRangeEndsAndOtherTomlSpellings) {
    // Each text is valid: range ends, hexadecimal and underscore integers, inline and dotted
    // tables, a leading byte order mark, and non-ASCII text where it is allowed.
    const std::vector<std::string> texts = {
        kPeriodic + "magnitude = 0\nperiod = 1\nduration = 1\noffset = 10000\n",
        kPeriodic + "magnitude = 0x2710\nperiod = 1_000\n",
        "compound.E.effect = [{ type = \"constant\", magnitude = 1, envelope.fade_level = 3 }]\n",
        "[compound]\nE.effect = [\n  { type = \"periodic\", waveform = \"sine\", magnitude = 1, period = 1 },\n]\n",
        // Dots in comments and quoted names are not key nesting.
        "# " + std::string(40, '.') + "\n[compound.\"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r\"]\n" +
            "[[compound.\"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r\".effect]]\ntype = \"constant\"\nmagnitude = 1\n",
        "\xEF\xBB\xBF" + kConstant + "magnitude = 1\n",
        // Beyond ASCII in comments and quoted names, and a line-ending backslash resuming with ASCII.
        "# caf\u00e9 \u2615\n[compound.\"Caf\u00e9 \\\" \u00e9\"]\n[[compound.'Caf\u00e9 \" \u00e9'.effect]]\n"
        "type = \"\"\"con\\\n  \tstant\"\"\"\nmagnitude = 1 # \u00e9\n",
        kConstant + "magnitude = 1#\u00e9\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        MustParse(text);
    }
}

TEST(ParseProject, ReadsEveryWaveformSpelling) {
    const std::vector<std::pair<std::string, Waveform>> spellings = {
        {"sine", Waveform::Sine},
        {"square", Waveform::Square},
        {"triangle", Waveform::Triangle},
        {"sawtooth-up", Waveform::SawtoothUp},
        {"sawtooth-down", Waveform::SawtoothDown},
    };
    // Each spelling parses to its waveform, and WaveformName gives the same spelling back.
    for (const auto& [spelling, waveform] : spellings) {
        SCOPED_TRACE(spelling);
        const auto periodic = OnlyEffect<PeriodicParams>(kEffect + "type = \"periodic\"\nwaveform = \"" + spelling +
                                                         "\"\nmagnitude = 1\nperiod = 1\n");
        EXPECT_EQ(periodic.waveform, waveform);
        EXPECT_EQ(WaveformName(waveform), spelling);
    }
}

TEST(ParseProject, ReadsSeveralCompoundsKeepingEffectOrder) {
    const std::string text = R"(
[compound.Idle]
[[compound.Idle.effect]]
type = "constant"
magnitude = 1

[compound."Big Engine"]
[[compound."Big Engine".effect]]
type = "periodic"
waveform = "sawtooth-down"
magnitude = 2
period = 3
[[compound."Big Engine".effect]]
type = "constant"
magnitude = -4
)";
    // Both compounds are read, and within "Big Engine" the effects keep their file order.
    const ProjectDefinition project = MustParse(text);
    ASSERT_EQ(project.compounds.size(), 2u);

    const CompoundDefinition* big = project.Find("Big Engine");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->effects.size(), 2u);
    EXPECT_EQ(std::get<PeriodicParams>(big->effects[0]).waveform, Waveform::SawtoothDown);
    EXPECT_EQ(std::get<ConstantParams>(big->effects[1]).magnitude, -4);

    const CompoundDefinition* idle = project.Find("Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(std::get<ConstantParams>(idle->effects.at(0)).magnitude, 1);

    // Find needs the exact name: another case, a prefix or an empty name gives null.
    EXPECT_EQ(project.Find("big engine"), nullptr);
    EXPECT_EQ(project.Find("Big"), nullptr);
    EXPECT_EQ(project.Find(""), nullptr);
}

TEST(ProjectFile, ShippedProjectDefinesTheEngine) {
    // The project file kept in the source tree must load and define Engine as one infinite sine
    // effect with magnitude 5000 and period 50000.
    const ProjectLoad load = LoadProjectFile(ZORBO_SOURCE_DIR "/zorbo.tvp");
    ASSERT_TRUE(load.project.has_value()) << load.error;
    ASSERT_EQ(load.project->compounds.size(), 1u);
    const CompoundDefinition* engine = load.project->Find("Engine");
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->effects.size(), 1u);

    PeriodicParams expected;
    expected.waveform = Waveform::Sine;
    expected.magnitude = 5000;
    expected.offset = 0;
    expected.phase = 0;
    expected.period = 50000;
    expected.duration = kInfinite;
    expected.envelope = std::nullopt;
    EXPECT_EQ(std::get<PeriodicParams>(engine->effects[0]), expected);
}

// Arbitrary bytes must give a project or one line. Half the texts are built from fragments with
// stray bytes; the other half are small mutations of a valid project, which reach the checks.
TEST(ParseProject, SurvivesArbitraryBytes) {
    // Pieces of valid syntax mixed with single bytes that break it: zero bytes, invalid UTF-8,
    // numbers at and just beyond 64-bit range, and an over-deep dotted key.
    const std::vector<std::string> fragments = {
        "[compound.E]\n", "[[compound.E.effect]]\n", "type = \"periodic\"\n", "type = \"constant\"\n",
        "waveform = \"sine\"\n", "magnitude = 5000\n", "period = 50000\n", "duration = \"infinite\"\n",
        "[compound.E.effect.envelope]\n", "attack_level = 1\n", "envelope = {", "}", "[", "]", "[[", "]]",
        "\"", "\"\"\"", "'''", "'", "\\", "#", "\n", "=", ".", "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r",
        "compound.E.effect = [{type=\"constant\", magnitude=1}]\n", std::string("\0", 1), "\xff\xfe", "\xc3",
        "9223372036854775807", "-9223372036854775809", "1979-05-27T07:32:00Z", "inf", "nan", "0x", "1e400",
    };
    // A valid text of two effects, both of Engine's compound E, which the odd rounds mutate.
    const std::string valid = kPeriodic + "magnitude = 5000\nperiod = 50000\n" + kConstant +
                              "magnitude = -3\nenvelope = { attack_level = 1, fade_time = 2 }\n";
    // A fixed seed makes every run build the same 4000 texts, so a failing round can be found
    // again by its number.
    std::mt19937 random(20240601);
    // Returns a value from 0 to below - 1; below must be non-zero.
    const auto uniform = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    int projects = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        if (round % 2 == 0) {
            // From 0 to 39 pieces, so some texts are empty; about one piece in eight is a single
            // random byte.
            for (std::size_t piece = uniform(40); piece > 0; --piece) {
                if (uniform(8) == 0) text += static_cast<char>(uniform(256));
                else text += fragments[uniform(fragments.size())];
            }
        } else {
            text = valid;
            // One to three changes: overwrite a byte, insert a fragment or erase up to 7 bytes,
            // which erase cuts off at the end of the text.
            for (std::size_t change = 1 + uniform(3); change > 0; --change) {
                const std::size_t at = uniform(text.size());
                switch (uniform(3)) {
                    case 0: text[at] = static_cast<char>(uniform(256)); break;
                    case 1: text.insert(at, fragments[uniform(fragments.size())]); break;
                    default: text.erase(at, uniform(8)); break;
                }
            }
        }
        const ProjectLoad load = ParseProject(text, "t.tvp");
        // Exactly one of a project and an error must result.
        ASSERT_NE(load.project.has_value(), !load.error.empty()) << "round " << round;
        if (load.project) {
            ++projects;
            // Any project that does result must have at least one compound, and every compound at
            // least one effect.
            ASSERT_FALSE(load.project->compounds.empty()) << "round " << round;
            for (const CompoundDefinition& compound : load.project->compounds)
                ASSERT_FALSE(compound.effects.empty()) << "round " << round;
        } else {
            // Every error starts with the label and holds no line break.
            ASSERT_EQ(load.error.rfind("t.tvp", 0), 0u) << load.error;
            ASSERT_EQ(load.error.find_first_of("\r\n"), std::string::npos) << "round " << round;
        }
    }
    // At least one mutated text must still parse, so the checks on successful projects are
    // reached.
    EXPECT_GT(projects, 0) << "some mutations should leave the text valid";
}

TEST(ParseProject, SurvivesDeepNesting) {
    // 5000 opening brackets and a header with 200000 dots test depth beyond any limit.
    const std::string brackets = "a = " + std::string(5000, '[');
    const std::string header = DottedHeader(200000);
    // The most depth the dot bound still lets through: toml++'s own value limit times a full line of dots.
    std::string allowed = "a = [\n";
    // Each line opens an inline table whose key has 16 dots, as many as one line may hold, and
    // then an array, 120 times over.
    for (int i = 0; i < 120; ++i) allowed += "{b.b.b.b.b.b.b.b.b.b.b.b.b.b.b.b.b = [\n";
    for (int i = 0; i < 120; ++i) allowed += "]}\n";
    allowed += "]\n";

    // Every text is refused with one line that starts with the label and a position.
    for (const std::string& text : {brackets, header, allowed}) {
        const ProjectLoad load = ParseProject(text, "t.tvp");
        EXPECT_FALSE(load.project.has_value());
        EXPECT_EQ(load.error.find('\n'), std::string::npos);
        EXPECT_EQ(load.error.rfind("t.tvp:", 0), 0u) << load.error;
    }
}

}  // namespace
}  // namespace tvx
