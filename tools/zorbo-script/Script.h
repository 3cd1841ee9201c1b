#pragma once
// Scenario scripts: one command per line, '#' starts a comment. Commands before `start` set up
// the simulated world; `start` runs the application; the commands after it are the user.

#include <optional>
#include <string>
#include <vector>

namespace script {

struct Command {
    int line = 0;
    std::string verb;              // "device", "click", "wait", ...
    std::vector<std::string> args; // the words after it, quotes removed
    long long number = 0;          // the numeric argument, where the verb takes one
};

struct Script {
    std::vector<Command> setup;  // before start
    std::vector<Command> run;    // after start
};

struct ParseResult {
    std::optional<Script> script;
    int errorLine = 0;
    std::string error;
};

ParseResult Parse(const std::string& text);

}  // namespace script
