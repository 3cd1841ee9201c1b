// telemetry-replay: a racing game's UDP telemetry without the game. `record` makes a recording
// from a sweep (Sweep.h has its grammar), `play` sends one on time, `rpm` prints a single packet.

#include "Player.h"
#include "Recording.h"
#include "Sweep.h"
#include "os/Files.h"
#include "text/Printable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: telemetry-replay record FORMAT SWEEP OUT\n"
    "       telemetry-replay play RECORDING [ADDRESS:]PORT [--speed X] [--log FILE]\n"
    "       telemetry-replay rpm FORMAT RPM [REDLINE]\n"
    "A racing game's UDP telemetry, without the game.\n"
    "\n"
    "  record  makes the recording OUT from the sweep file SWEEP: one packet a line, its time in ms\n"
    "          from the start and its bytes in hex\n"
    "  play    sends each packet at its time from the start (divided by X), to 127.0.0.1 unless an\n"
    "          address is given ([::1]:PORT for IPv6); --log FILE writes a line a packet:\n"
    "          <CLOCK_MONOTONIC ns> <rpm, or - for a packet a reader drops> <size>\n"
    "  rpm     prints one packet in hex\n"
    "\n"
    "FORMAT: outgauge (92 bytes), forza (the 232-byte Sled) or codemasters (extradata=3, 264 bytes).\n"
    "\n"
    "A sweep has one step a line; # starts a comment; TIME is such as 2s, 1.5s or 250ms:\n"
    "  rate N                  packets a second (1 to 1000; 60 until set)\n"
    "  redline RPM             carried where the format has a field for it (none until set)\n"
    "  idle RPM for TIME       idling in neutral\n"
    "  hold RPM for TIME       steady revs in gear\n"
    "  pull FROM TO over TIME  the revs from FROM to TO, in a straight line, in gear\n"
    "  shift RPM               up a gear, the revs dropped to RPM at once\n"
    "  pause TIME              nothing sent: the game paused\n"
    "  bad KIND COUNT          packets to drop: short (half a packet), other (another game's),\n"
    "                          nan, negative or huge (the RPM field NaN, below 0, or 1e9)\n";

// Reports a usage or input error on stderr and gives exit status 2; a failure while sending in
// play exits with 1 instead.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "telemetry-replay: %s\n", message.c_str());
    return 2;
}

std::optional<std::string> ReadFile(const std::string& path, std::string& error)
{
    // Binary mode keeps the file's bytes unchanged; the whole file is read through its stream
    // buffer in one step.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot read " + text::Printable(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return text.str();
}

std::optional<replay::Format> Format(const std::string& word, std::string& error)
{
    auto format = replay::ParseFormat(word);
    if (!format)
        error = "unknown format " + text::Quoted(word) + " (outgauge, forza or codemasters)";
    return format;
}

// Accepts only text that is wholly one finite number above 0 and at most `most`: Positive("2",
// 1000) gives 2, while "0", "2x" and an empty string give null.
std::optional<double> Positive(const char* text, double most)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    return *text && !*end && std::isfinite(v) && v > 0 && v <= most ? std::optional<double>(v) : std::nullopt;
}

int Record(const std::vector<std::string>& args)
{
    // Exactly FORMAT, SWEEP and OUT must follow the command word.
    if (args.size() != 3)
        return Fail("record takes FORMAT SWEEP OUT (telemetry-replay --help)");
    std::string error;
    auto format = Format(args[0], error);
    if (!format)
        return Fail(error);
    auto sweep = ReadFile(args[1], error);
    if (!sweep)
        return Fail(error);
    auto recording = replay::MakeRecording(*format, *sweep, error);
    // Sweep errors already begin with "line N: ", so the sweep file's name is put before them.
    if (!recording)
        return Fail(text::Printable(args[1]) + ": " + error);
    // Written beside the old recording and put in its place only when whole.
    auto out = os::FileReplacement::Begin(args[2], error);
    if (!out)
        return Fail("cannot write " + text::Printable(args[2]) + ": " + error);
    // The "# made by" line comes before the format line; ReadRecording skips comment-only lines
    // while looking for format, so the file still reads back.
    const std::string contents =
        "# made by telemetry-replay from " + text::Printable(args[1], text::kUnlimited) + '\n' + replay::WriteRecording(*recording);
    // A short write fails the command before Commit, so an existing recording at OUT stays in
    // place.
    if (std::fwrite(contents.data(), 1, contents.size(), out->Stream()) != contents.size())
        return Fail("cannot write " + text::Printable(args[2]) + ": " + std::strerror(errno));
    if (!out->Commit(error))
        return Fail("cannot write " + text::Printable(args[2]) + ": " + error);
    return 0;
}

int Play(const std::vector<std::string>& args)
{
    std::vector<std::string> places;
    double speed = 1;
    std::string logPath;
    // Options may come before, between or after the two positional words, and a repeated option's
    // last value wins; any other word starting with -- is refused rather than taken as a path.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--speed" || args[i] == "--log") {
            if (i + 1 == args.size())
                return Fail(args[i] + " needs a value");
            if (args[i] == "--log") {
                logPath = args[++i];
                continue;
            }
            // Speed must be above 0 and at most 1000; Schedule divides every packet's time by it.
            auto v = Positive(args[++i].c_str(), 1000);
            if (!v)
                return Fail("--speed takes a number above 0, up to 1000, not " + text::Quoted(args[i]));
            speed = *v;
        } else if (args[i].starts_with("--")) {
            return Fail("unknown option " + text::Quoted(args[i]) + " (--speed X, --log FILE)");
        } else {
            places.push_back(args[i]);
        }
    }
    if (places.size() != 2)
        return Fail("play takes RECORDING [ADDRESS:]PORT [--speed X] [--log FILE] (telemetry-replay --help)");
    std::string error;
    // Every check on the input runs before the log is opened, so a bad recording, target or
    // schedule never creates or empties the log file.
    auto contents = ReadFile(places[0], error);
    if (!contents)
        return Fail(error);
    auto recording = replay::ReadRecording(*contents, error);
    if (!recording)
        return Fail(text::Printable(places[0]) + ": " + error);
    auto target = replay::ParseTarget(places[1], error);
    if (!target)
        return Fail(error);
    const auto dueNs = replay::Schedule(*recording, speed, error);
    if (!dueNs)
        return Fail(text::Printable(places[0]) + ": " + error);
    std::FILE* log = nullptr;
    // Mode "w" truncates an existing log.
    if (!logPath.empty() && !(log = std::fopen(logPath.c_str(), "w")))
        return Fail("cannot write " + text::Printable(logPath) + ": " + std::strerror(errno));
    replay::Played played;
    bool sent = replay::Play(*recording, *dueNs, *target, log, played, error);
    // A failed close can lose buffered log lines, so it fails an otherwise good run; after a
    // failed send, the send's reason is kept instead.
    if (log && std::fclose(log) != 0 && sent) {
        sent = false;
        error = "cannot write " + text::Printable(logPath) + ": " + std::strerror(errno);
    }
    if (!sent) {
        std::fprintf(stderr, "telemetry-replay: %s\n", error.c_str());
        // Exit 1 marks a failure during sending, apart from the 2 for bad input.
        return 1;
    }
    // played.seconds runs from the start to the last send, so it is close to the last packet's due
    // time divided by the speed.
    std::printf("sent %zu %s packets, %zu of them bad, in %.1f s\n", played.sent, telemetry::FormatName(recording->format),
                played.bad, played.seconds);
    return 0;
}

int Rpm(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3)
        return Fail("rpm takes FORMAT RPM [REDLINE] (telemetry-replay --help)");
    std::string error;
    auto format = Format(args[0], error);
    if (!format)
        return Fail(error);
    // Only rpm and redline are set below; every other frame field keeps its default.
    replay::Frame frame;
    auto rpm = Positive(args[1].c_str(), replay::kMostRpm);
    // Positive refuses 0, so the exact word "0" is let through here; other spellings of zero such
    // as "0.0" are still refused.
    if (args[1] == "0")
        rpm = 0;
    // Without a REDLINE the frame's redline is 0.
    auto redline = args.size() == 3 ? Positive(args[2].c_str(), replay::kMostRpm) : std::optional<double>(0);
    if (!rpm || !redline)
        return Fail("an RPM or a redline is a number from 0 to 100000");
    frame.rpm = *rpm;
    frame.redline = *redline;
    std::printf("%s\n", replay::Hex(replay::Encode(*format, frame)).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program name is dropped, so args[0] is the command word and rest holds its arguments.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Fail("no command (record, play or rpm; telemetry-replay --help)");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // --help and -h are recognized only as the first word.
    if (args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args[0] == "record")
        return Record(rest);
    if (args[0] == "play")
        return Play(rest);
    if (args[0] == "rpm")
        return Rpm(rest);
    return Fail("unknown command " + text::Quoted(args[0]) + " (record, play or rpm; telemetry-replay --help)");
}
