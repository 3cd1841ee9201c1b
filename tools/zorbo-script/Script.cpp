/*
 * Turns scenario script text into the setup and run command lists. Parse reads the text line by
 * line, Words splits each line into words, and Check validates a command's verb, its place
 * relative to start and its arguments, filling Command::number where the verb takes one. Errors
 * are thrown as a Failure and caught in Parse, which stops at the first bad line and reports its
 * number.
 */
#include "Script.h"

#include "gdi/DisplayScale.h"
#include "text/Printable.h"

#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

namespace script {
namespace {

// Carried by exception from any depth of checking up to Parse, which turns it into the error
// message.
struct Failure {
    std::string what;
};

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Spaces, tabs and carriage returns separate words, so lines ending in CRLF parse like LF
        // ones.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // '#' starts a comment only where a word would start, so "a#b" stays one word.
        if (c == '#')
            break;
        std::string word;
        // A quote opens a quoted word only at a word's start. Inside it, a backslash takes the
        // next character literally, so "My \"Pad\"" gives My "Pad". "" gives an empty word, and
        // text right after the closing quote starts a new word.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash that is the last character of the line is kept as it is.
                if (d == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed)
                throw Failure{"a quoted text is not closed"};
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

long long Number(const std::string& word, long long min, long long max, const std::string& what)
{
    long long value = 0;
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    int base = 10;
    // A "0x" or "0X" prefix selects base 16, so "0x1F" gives 31. A bare "0x" falls through to base
    // 10 and fails at the 'x'.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    // from_chars accepts no leading '+' or spaces. A value beyond long long fails as not a number,
    // before the range check.
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (ec != std::errc() || ptr != end || begin == end)
        throw Failure{what + " must be a number, not " + text::Quoted(word)};
    if (value < min || value > max)
        throw Failure{what + " must be " + std::to_string(min) + ".." + std::to_string(max) + ", not " + word};
    return value;
}

void Expect(const Command& c, std::size_t count, const std::string& usage)
{
    // The argument count must match exactly. Extra words are an error too.
    if (c.args.size() != count)
        throw Failure{"usage: " + usage};
}

void OneOf(const Command& c, const std::set<std::string>& words, const std::string& usage)
{
    Expect(c, 1, usage);
    if (!words.contains(c.args[0]))
        throw Failure{"usage: " + usage};
}

// shift+ is accepted only before Tab.
const std::set<std::string> kKeys = {"Return", "Escape", "Tab", "shift+Tab", "space", "Left", "Right", "Up", "Down",
                                     "Home", "End", "PageUp", "PageDown", "alt+space", "F1"};

bool IsKey(const std::string& name)
{
    if (kKeys.contains(name))
        return true;
    // Besides the names above, a single letter or digit is accepted, with or without "alt+".
    // "alt+Tab" is rejected.
    bool alt = name.rfind("alt+", 0) == 0;
    std::string rest = alt ? name.substr(4) : name;
    return rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]));
}

// Checks a command and fills its number; `started` says which side of `start` it is on.
void Check(Command& c, bool started)
{
    const std::string& v = c.verb;
    // "fault" and "start" are in neither set. fault takes different words on each side, and Parse
    // rejects a second start.
    static const std::set<std::string> setupOnly = {"device", "project", "screen", "scale"};
    static const std::set<std::string> runOnly = {"pointer", "stick", "click", "key", "slider", "wait", "syscommand",
                                                  "minimize", "restore", "paint", "snapshot", "print"};
    if (setupOnly.contains(v) && started)
        throw Failure{"\"" + v + "\" belongs before start"};
    if (runOnly.contains(v) && !started)
        throw Failure{"\"" + v + "\" belongs after start"};

    if (v == "device") {
        if (c.args.empty())
            throw Failure{"usage: device mouse | device joystick \"NAME\" | device none | device kind N"};
        if (c.args[0] == "mouse" || c.args[0] == "none")
            Expect(c, 1, "device " + c.args[0]);
        else if (c.args[0] == "joystick")
            Expect(c, 2, "device joystick \"NAME\"");
        else if (c.args[0] == "kind") {
            Expect(c, 2, "device kind N");
            // The full 32-bit signed range.
            c.number = Number(c.args[1], -2147483647LL - 1, 2147483647LL, "the kind");
        } else
            throw Failure{"usage: device mouse | device joystick \"NAME\" | device none | device kind N"};
    } else if (v == "fault") {
        // Before start, faults describe the device. After it, they describe the input state, and
        // "clear" is accepted.
        if (started)
            OneOf(c, {"state-lost", "state-error", "clear"}, "fault state-lost|state-error|clear");
        else
            OneOf(c, {"axis-x", "axis-y", "effect-create", "effect-start"}, "fault axis-x|axis-y|effect-create|effect-start");
    } else if (v == "project") {
        Expect(c, 1, "project FILE | project missing");
    } else if (v == "screen") {
        Expect(c, 1, "screen H");
        c.number = Number(c.args[0], 1, 100000, "the screen height");
    } else if (v == "scale") {
        Expect(c, 1, "scale S");
        // The parsed scale is discarded here. Setup parses it again.
        if (std::string error; !gdi::ParseDisplayScale(c.args[0], error))
            throw Failure{error};
    } else if (v == "start" || v == "minimize" || v == "restore" || v == "paint" || v == "print") {
        Expect(c, 0, v);
    } else if (v == "pointer") {
        Expect(c, 1, "pointer Y");
        c.number = Number(c.args[0], -100000, 100000, "the pointer's row");
    } else if (v == "stick") {
        Expect(c, 1, "stick Y");
        c.number = Number(c.args[0], -100, 100, "the stick's Y");
    } else if (v == "click") {
        OneOf(c, {"ignition", "kill", "exit"}, "click ignition|kill|exit");
    } else if (v == "key") {
        Expect(c, 1, "key NAME");
        if (!IsKey(c.args[0]))
            throw Failure{"unknown key " + text::Quoted(c.args[0])};
    } else if (v == "slider") {
        Expect(c, 1, "slider P");
        c.number = Number(c.args[0], 0, 500, "the slider position");
    } else if (v == "wait") {
        Expect(c, 1, "wait MS");
        c.number = Number(c.args[0], 0, 86400000, "the wait");
    } else if (v == "syscommand") {
        Expect(c, 1, "syscommand N");
        c.number = Number(c.args[0], 0, 0xFFFF, "the system command");
    } else if (v == "snapshot") {
        Expect(c, 1, "snapshot FILE.png");
    } else {
        throw Failure{"unknown command " + text::Quoted(v)};
    }
}

}  // namespace

// Lines are counted from 1, including blank and comment-only lines. The first failing line ends
// parsing, and the error carries its number.
ParseResult Parse(const std::string& text)
{
    Script parsed;
    bool started = false;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        try {
            std::vector<std::string> words = Words(line);
            if (words.empty())
                continue;
            Command c{number, words[0], {words.begin() + 1, words.end()}, 0};
            // Checked before Check, which accepts start on either side.
            if (c.verb == "start" && started)
                throw Failure{"the application is already started"};
            Check(c, started);
            // start is not stored. It only switches later commands from the setup list to the run
            // list.
            if (c.verb == "start") {
                started = true;
                continue;
            }
            (started ? parsed.run : parsed.setup).push_back(c);
        } catch (const Failure& failure) {
            return {std::nullopt, number, failure.what};
        }
    }
    // Here number is the count of lines read, which is 0 for empty text.
    if (!started)
        return {std::nullopt, number, "the script never starts the application (no \"start\")"};
    // An errorLine of 0 and an empty error mark success.
    return {parsed, 0, {}};
}

}  // namespace script
