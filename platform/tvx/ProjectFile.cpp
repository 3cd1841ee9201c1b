/*
 * Finds an effect project file, reads it with a size bound, and turns its TOML into a
 * ProjectDefinition or one line of error. LoadProjectFile calls Load, which walks
 * ProjectCandidates in order and hands the first file that is there to ParseProject. ParseProject
 * screens the raw text with WideEncoding and FindUnsafeText before toml++ sees it; ReadProject
 * then descends through compounds, effects and envelopes. Every content check throws ContentError
 * through Fail, and ParseProject catches it, along with toml++'s own parse errors, and turns it
 * into a label:line:column message flattened by OneLine.
 */
#include "tvx/ProjectFile.h"

#include "os/Files.h"
#include "text/Printable.h"
#include "tvx/TomlGuard.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <system_error>
#include <utility>

#ifndef ZORBO_DATA_DIR
// The last place a bare project name is looked for; a build may define it as another directory.
#define ZORBO_DATA_DIR "/usr/local/share/zorbo"
#endif

namespace tvx {
namespace {

namespace fs = std::filesystem;

// Bound for levels and magnitudes; offsets and constant magnitudes use its negation as their lower
// bound, so they run -10000..10000.
constexpr std::int64_t kMaxLevel = 10000;
// Phase runs 0..35999, the range TACTRA_PERIODIC gives in hundredths of a degree, so 36000 is
// rejected.
constexpr std::int64_t kMaxPhase = 35999;
// Upper bound on a periodic effect's period; ReadPeriodic sets the lower bound to 1, so a zero
// period never gets through.
constexpr std::int64_t kMaxPeriod = 60'000'000;
// kInfinite itself is reserved for "until stopped", so a finite time stops one short of it.
constexpr std::int64_t kMaxTime = std::int64_t{kInfinite} - 1;

// The waveforms a file may name, in the order ReadWaveform tries them and WaveformChoices lists
// them.
constexpr std::array kWaveforms = {Waveform::Sine, Waveform::Square, Waveform::Triangle,
                                   Waveform::SawtoothUp, Waveform::SawtoothDown};

// A fault in what the file says. The checks run several tables deep; throwing lets each stay a
// plain function returning its value, and ParseProject turns it into the message.
struct ContentError {
    // The message without the file name; Located adds that.
    std::string what;
    // A default position tests false, and Located then leaves out line and column, as for a
    // missing top-level compound.
    toml::source_position where;
};

// Reports at the start of the given region, the node or key the fault is about.
[[noreturn]] void Fail(std::string what, const toml::source_region& at) {
    throw ContentError{std::move(what), at.begin};
}

// Names a node's kind for "found ..." messages; node_type::none falls through to "nothing".
std::string Found(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a float";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        case toml::node_type::none: break;
    }
    return "nothing";
}

// Puts ", " between names and " or " before the last: with five names, i = 1, 2 and 3 add ", " and
// i = 4 adds " or ", giving "A, B, C, D or E".
std::string WaveformChoices() {
    std::string list;
    for (std::size_t i = 0; i < kWaveforms.size(); ++i) {
        if (i > 0) list += i + 1 == kWaveforms.size() ? " or " : ", ";
        list += WaveformName(kWaveforms[i]);
    }
    return list;
}

// Keys, file names and toml++'s own descriptions can all carry line breaks; a message stays one line.
std::string OneLine(std::string text) {
    // Every control byte, tab and newline included, and DEL become a space; bytes from 0x80 up are
    // kept, so UTF-8 text survives unchanged.
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) c = ' ';
    }
    return text;
}

// Builds "label:line:column: what", for example "p.toml:4:9: magnitude must be 0..10000, found
// 12000", or "label: what" when the position is unknown.
std::string Located(const std::string& label, toml::source_position where, std::string_view what) {
    std::string line = label;
    if (where) line += ':' + std::to_string(where.line) + ':' + std::to_string(where.column);
    line += ": ";
    line += what;
    return OneLine(std::move(line));
}

// A file saved as UTF-16 or UTF-32 (as some Windows editors do) would otherwise be reported as a
// stray character on line 1. Known by its byte order mark, or by ASCII text whose first character
// comes with zero bytes beside it.
const char* WideEncoding(std::string_view text) {
    // The literals use sv so that their embedded zero bytes count toward the compared length.
    const auto startsWith = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    using namespace std::string_view_literals;
    // The UTF-32 little-endian mark begins with the UTF-16 one, so it must be tested first or a
    // UTF-32 file would be called UTF-16.
    if (startsWith("\xff\xfe\0\0"sv) || startsWith("\0\0\xfe\xff"sv)) return "UTF-32";
    if (startsWith("\xff\xfe"sv) || startsWith("\xfe\xff"sv)) return "UTF-16";
    // With no mark, the first four bytes decide; a shorter text cannot be judged and goes on to
    // the later checks.
    if (text.size() < 4) return nullptr;
    unsigned zeros = 0;  // bit i set when byte i is zero
    for (unsigned i = 0; i < 4; ++i) zeros |= (text[i] == '\0' ? 1u : 0u) << i;
    // In UTF-32, ASCII text has three zeros beside each character: "a\0\0\0" sets bits 1, 2 and 3
    // (0b1110), and "\0\0\0a" sets bits 0, 1 and 2 (0b0111).
    if (zeros == 0b1110 || zeros == 0b0111) return "UTF-32";
    // UTF-16 alternates: "a\0b\0" gives 0b1010 and "\0a\0b" gives 0b0101; any other pattern is
    // taken for UTF-8.
    if (zeros == 0b1010 || zeros == 0b0101) return "UTF-16";
    return nullptr;
}

ProjectLoad Failure(std::string line) {
    return ProjectLoad{std::nullopt, std::move(line)};
}

// Unknown keys are nearly always typos of optional ones, which would otherwise be silently defaulted.
void RejectUnknownKeys(const toml::table& table, std::initializer_list<std::string_view> known,
                       std::string_view context) {
    // The fault is placed at the offending key, and `context` says which table held it, such as
    // "in envelope".
    for (auto&& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) == known.end())
            Fail("unknown key " + text::Quoted(key.str()) + ' ' + std::string(context), key.source());
    }
}

// A missing key has no node of its own, so the fault is placed at the start of the table that
// lacks it.
const toml::node& Required(const toml::table& table, std::string_view key) {
    const toml::node* node = table.get(key);
    if (node == nullptr) Fail("effect is missing required key " + text::Quoted(key), table.source());
    return *node;
}

// Ranges are checked on the full 64-bit value so that nothing wraps on the way to the field.
std::int64_t IntIn(const toml::node& node, std::string_view key, std::int64_t low, std::int64_t high) {
    // A float such as 5000.0 is not taken for an integer; it fails here with "found a float".
    const auto* value = node.as_integer();
    if (value == nullptr) Fail(std::string(key) + " must be an integer, found " + Found(node), node.source());
    const std::int64_t number = value->get();
    // Both bounds are inclusive: with 0..10000, 10000 passes and 10001 fails.
    if (number < low || number > high) {
        Fail(std::string(key) + " must be " + std::to_string(low) + ".." + std::to_string(high) + ", found " +
                 std::to_string(number),
             node.source());
    }
    return number;
}

std::int64_t OptionalIntIn(const toml::table& table, std::string_view key, std::int64_t low, std::int64_t high,
                           std::int64_t fallback) {
    // An absent key gives the fallback without a range check; a present one must meet the range
    // like a required key.
    const toml::node* node = table.get(key);
    return node == nullptr ? fallback : IntIn(*node, key, low, high);
}

std::uint32_t ReadDuration(const toml::table& effect) {
    const toml::node* node = effect.get("duration");
    // A missing duration means play until stopped, the same as the word "infinite".
    if (node == nullptr) return kInfinite;
    if (const auto* word = node->as_string()) {
        if (word->get() == "infinite") return kInfinite;
        // Any other word fails here rather than at the integer check, so the message quotes the
        // word itself.
        Fail("duration must be an integer or \"infinite\", found " + text::Quoted(word->get()), node->source());
    }
    if (!node->is_integer()) Fail("duration must be an integer or \"infinite\", found " + Found(*node), node->source());
    // Zero is refused by the lower bound, and the upper bound stops one short of kInfinite,
    // leaving that value to the word "infinite" and a missing key.
    return static_cast<std::uint32_t>(IntIn(*node, "duration", 1, kMaxTime));
}

// The envelope table is optional, and so is each of its four keys; each defaults to 0.
std::optional<Envelope> ReadEnvelope(const toml::table& effect) {
    const toml::node* node = effect.get("envelope");
    if (node == nullptr) return std::nullopt;
    const auto* table = node->as_table();
    if (table == nullptr) Fail("envelope must be a table, found " + Found(*node), node->source());
    RejectUnknownKeys(*table, {"attack_level", "attack_time", "fade_level", "fade_time"}, "in envelope");
    Envelope envelope;
    envelope.attackLevel = static_cast<std::uint32_t>(OptionalIntIn(*table, "attack_level", 0, kMaxLevel, 0));
    envelope.attackTime = static_cast<std::uint32_t>(OptionalIntIn(*table, "attack_time", 0, kMaxTime, 0));
    envelope.fadeLevel = static_cast<std::uint32_t>(OptionalIntIn(*table, "fade_level", 0, kMaxLevel, 0));
    envelope.fadeTime = static_cast<std::uint32_t>(OptionalIntIn(*table, "fade_time", 0, kMaxTime, 0));
    return envelope;
}

// Matching is exact and case-sensitive against WaveformName of each entry in kWaveforms.
Waveform ReadWaveform(const toml::node& node) {
    const auto* name = node.as_string();
    if (name == nullptr) Fail("waveform must be a string, found " + Found(node), node.source());
    for (const Waveform waveform : kWaveforms) {
        if (name->get() == WaveformName(waveform)) return waveform;
    }
    // Fail never returns, so no return statement follows; the same holds in ReadEffect.
    Fail("unknown waveform " + text::Quoted(name->get()) + " (expected " + WaveformChoices() + ")", node.source());
}

PeriodicParams ReadPeriodic(const toml::table& effect) {
    // The unknown-key check runs before any value is read, so a typo is reported even when a
    // required key is also missing.
    RejectUnknownKeys(effect, {"type", "waveform", "magnitude", "offset", "phase", "period", "duration", "envelope"},
                      "for a periodic effect");
    PeriodicParams periodic;
    // The fields are read in this order, so when several are wrong, the first of waveform,
    // magnitude, offset, phase, period, duration and envelope is reported.
    periodic.waveform = ReadWaveform(Required(effect, "waveform"));
    periodic.magnitude = static_cast<std::uint32_t>(IntIn(Required(effect, "magnitude"), "magnitude", 0, kMaxLevel));
    // Offset is signed, -10000..10000, defaulting to 0; the magnitude above is 0..10000 only.
    periodic.offset = static_cast<std::int32_t>(OptionalIntIn(effect, "offset", -kMaxLevel, kMaxLevel, 0));
    periodic.phase = static_cast<std::uint32_t>(OptionalIntIn(effect, "phase", 0, kMaxPhase, 0));
    periodic.period = static_cast<std::uint32_t>(IntIn(Required(effect, "period"), "period", 1, kMaxPeriod));
    periodic.duration = ReadDuration(effect);
    periodic.envelope = ReadEnvelope(effect);
    return periodic;
}

ConstantParams ReadConstant(const toml::table& effect) {
    // A constant effect has no waveform, phase or period, so those keys count as unknown here.
    RejectUnknownKeys(effect, {"type", "magnitude", "duration", "envelope"}, "for a constant effect");
    ConstantParams constant;
    constant.magnitude =
        static_cast<std::int32_t>(IntIn(Required(effect, "magnitude"), "magnitude", -kMaxLevel, kMaxLevel));
    constant.duration = ReadDuration(effect);
    constant.envelope = ReadEnvelope(effect);
    return constant;
}

EffectParams ReadEffect(const toml::table& effect) {
    // The type is read first because it decides which key set the unknown-key check uses.
    const toml::node& typeNode = Required(effect, "type");
    const auto* type = typeNode.as_string();
    if (type == nullptr) Fail("type must be a string, found " + Found(typeNode), typeNode.source());
    if (type->get() == "periodic") return ReadPeriodic(effect);
    if (type->get() == "constant") return ReadConstant(effect);
    Fail("unknown effect type " + text::Quoted(type->get()) + " (expected \"periodic\" or \"constant\")",
         typeNode.source());
}

// Expects one table per effect in an array under the compound's "effect" key; the effects keep the
// array's order.
CompoundDefinition ReadCompound(const std::string& name, const toml::node& node) {
    const auto* table = node.as_table();
    if (table == nullptr)
        Fail("compound " + text::Quoted(name) + " must be a table, found " + Found(node), node.source());
    RejectUnknownKeys(*table, {"effect"}, "in compound " + text::Quoted(name));
    const toml::node* list = table->get("effect");
    // A missing "effect" key and an empty array give the same message, placed at the compound's
    // table and at the array respectively.
    if (list == nullptr) Fail("compound " + text::Quoted(name) + " has no effects", table->source());
    const auto* effects = list->as_array();
    if (effects == nullptr) Fail("effect must be an array of tables, found " + Found(*list), list->source());
    if (effects->empty()) Fail("compound " + text::Quoted(name) + " has no effects", list->source());

    CompoundDefinition compound{name, {}};
    for (const toml::node& element : *effects) {
        const auto* effect = element.as_table();
        // An array holding anything but tables fails at its first such element.
        if (effect == nullptr) Fail("each effect must be a table, found " + Found(element), element.source());
        compound.effects.push_back(ReadEffect(*effect));
    }
    return compound;
}

ProjectDefinition ReadProject(const toml::table& root) {
    RejectUnknownKeys(root, {"compound"}, "at the top level");
    const toml::node* node = root.get("compound");
    // The key is absent, so there is no node to point at; the default position makes the message
    // name just the file.
    if (node == nullptr) throw ContentError{"defines no compound effects", {}};
    const auto* compounds = node->as_table();
    if (compounds == nullptr) Fail("compound must be a table, found " + Found(*node), node->source());
    if (compounds->empty()) Fail("defines no compound effects", node->source());

    ProjectDefinition project;
    // Each entry's key becomes the compound's name; the first faulty compound ends the whole load.
    for (auto&& [name, value] : *compounds) project.compounds.push_back(ReadCompound(std::string(name.str()), value));
    return project;
}

struct FileText {
    std::string text;
    std::string error;  // set when the file could not be read
};

// Read bounded: a project is at most kMaxProjectFileBytes.
FileText ReadBounded(const fs::path& path) {
    // The byte limit is also handed to the reader; the check below turns a text longer than the
    // limit into an error.
    os::FileText read = os::ReadRegularFile(path, kMaxProjectFileBytes);
    FileText file{std::move(read.text), std::move(read.error)};
    // The message spells out kMaxProjectFileBytes, which is 1024 * 1024 bytes.
    if (file.error.empty() && file.text.size() > kMaxProjectFileBytes) file.error = "is larger than 1 MiB";
    return file;
}

// Lists the parent directory of each candidate, as in "p.toml: not found (looked in /home/me,
// /opt/app/bin)"; a name with a '/' was only looked for as given, so it gets no list.
std::string NotFound(const std::string& name, const std::vector<fs::path>& candidates) {
    std::string line = name + ": not found";
    if (name.find('/') != std::string::npos) return line;
    line += " (looked in ";
    // TVX_PROJECT_PATH may name any number of places, named anyhow: each is escaped, and the
    // list ends after about a kilobyte.
    constexpr std::size_t kListedBytes = 1024;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0) line += ", ";
        // Checked before each entry, so the list stops after the entry that crossed 1024 bytes,
        // and the ellipsis follows a separator.
        if (line.size() > kListedBytes) {
            line += "…";
            break;
        }
        // A relative place (the current directory when it cannot be named) has no parent to show.
        const fs::path directory = candidates[i].parent_path();
        line += directory.empty() ? "." : text::Printable(directory.string());
    }
    return line + ")";
}

ProjectLoad Load(const std::string& name) {
    // An empty name has no candidates, so it is caught here with its own message.
    if (name.empty()) return Failure("no file name given");
    const std::vector<fs::path> candidates = ProjectCandidates(name);
    for (const fs::path& candidate : candidates) {
        // Only a place that plainly has no such file is passed over. One whose file cannot be
        // looked at (a symbolic-link loop, a folder that cannot be searched) is reported: the
        // next place's file would not be the one the user put first.
        std::error_code looked;
        // The error_code form does not throw; only not_found skips a place, and every other
        // outcome goes on to the read, which reports any problem.
        if (fs::status(candidate, looked).type() == fs::file_type::not_found) continue;
        const std::string label = text::Printable(candidate.string());  // for messages only
        FileText file = ReadBounded(candidate);
        // A read error or a parse failure ends the search here; the next place is not tried.
        if (!file.error.empty()) return Failure(OneLine(label + ": " + file.error));
        return ParseProject(file.text, label);
    }
    // Reached only when every candidate was not_found, or when there were none.
    return Failure(OneLine(NotFound(name, candidates)));
}

}  // namespace

// The checks run in this order: wide encodings, then FindUnsafeText, then the TOML grammar, then
// the content rules. As a result, toml++ parses only text the scanner has let through.
ProjectLoad ParseProject(std::string_view text, const std::string& fileLabel) {
    try {
        if (const char* encoding = WideEncoding(text))
            return Failure(Located(fileLabel, {}, std::string("is not UTF-8 text (it looks like ") + encoding +
                                                      "; save it as UTF-8)"));
        if (const auto unsafe = FindUnsafeText(text))
            return Failure(Located(fileLabel, {unsafe->line, unsafe->column}, unsafe->what));
        // toml::parse throws toml::parse_error on bad syntax, which is caught below with the
        // position toml++ reports.
        const toml::table root = toml::parse(text);
        return ProjectLoad{ReadProject(root), {}};
    } catch (const toml::parse_error& error) {
        return Failure(Located(fileLabel, error.source().begin, error.description()));
    } catch (const ContentError& error) {
        return Failure(Located(fileLabel, error.where, error.what));
    } catch (const std::exception& error) {
        // Anything else thrown on the way, std::bad_alloc for one, still yields a line naming the
        // file, without a position.
        return Failure(Located(fileLabel, {}, error.what()));
    } catch (...) {
        return Failure(Located(fileLabel, {}, "cannot be parsed"));
    }
}

std::vector<fs::path> ProjectCandidates(const std::string& name) {
    if (name.empty()) return {};
    // A name with any directory part, such as "./p.toml", is used as given and never searched for.
    if (fs::path(name).has_parent_path()) return {fs::path(name)};

    std::vector<fs::path> directories;
    // TVX_PROJECT_PATH, a list of directories (separated as the system's PATH is), replaces the
    // usual places.
    if (const char* path = std::getenv("TVX_PROJECT_PATH"); path && *path) {
        std::string list = path;
        // Splits on the separator and drops empty items: "/a::/b:" yields /a and /b. The loop runs
        // once past the last separator so that a final item with no separator after it is kept.
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(os::kPathListSeparator, start);
            if (end == std::string::npos) end = list.size();
            if (end > start) directories.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    std::error_code error;
    // A set TVX_PROJECT_PATH replaces all the default places, in its own order and without
    // de-duplication; a value made only of separators lists nothing and falls back to the
    // defaults.
    if (!directories.empty()) {
        std::vector<fs::path> candidates;
        for (const fs::path& directory : directories) candidates.push_back((directory / name).lexically_normal());
        return candidates;
    }
    const fs::path current = fs::current_path(error);
    // When the current directory cannot be named, the relative path "." is used, and NotFound
    // shows it as ".".
    directories.push_back(error ? fs::path(".") : current);
    // When the executable's path is unknown, neither of the two places beside it is added.
    if (const fs::path executable = os::ExecutablePath(); !executable.empty()) {
        directories.push_back(executable.parent_path());
        // The data directory of an installation moved elsewhere as a whole (bin/ next to share/).
        directories.push_back(executable.parent_path().parent_path() / "share" / "zorbo");
    }
    directories.emplace_back(ZORBO_DATA_DIR);

    std::vector<fs::path> candidates;
    // lexically_normal makes different spellings of one place compare equal, so a place listed
    // twice, such as a current directory that is also the executable's, is tried once, at its
    // first position.
    for (const fs::path& directory : directories) {
        fs::path candidate = (directory / name).lexically_normal();
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// Load reports failures as values; this turns any exception escaping it into a failure line that
// names the file as the caller gave it.
ProjectLoad LoadProjectFile(const std::string& name) {
    try {
        return Load(name);
    } catch (const std::exception& error) {
        return Failure(OneLine(name + ": " + error.what()));
    } catch (...) {
        return Failure(OneLine(name + ": cannot be read"));
    }
}

}  // namespace tvx
