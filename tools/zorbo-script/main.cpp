// zorbo-script: runs Zorbo on the headless host from a scenario script (a file, or standard input).

#include "Runner.h"
#include "Script.h"
#include "text/Printable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: zorbo-script [SCRIPT]   (without SCRIPT, the script is read from standard input)\n");
        return 2;
    }
    std::stringstream text;
    if (argc == 2) {
        // A folder opens as a stream but gives nothing: it would pass for an empty script.
        std::error_code ignored;
        std::ifstream file(argv[1]);
        const int err = !file ? errno : std::filesystem::is_directory(argv[1], ignored) ? EISDIR : 0;
        if (err != 0) {
            std::fprintf(stderr, "zorbo-script: cannot read %s: %s\n", text::Printable(argv[1]).c_str(), std::strerror(err));
            return 2;
        }
        text << file.rdbuf();
    } else {
        text << std::cin.rdbuf();
    }
    script::ParseResult parsed = script::Parse(text.str());
    if (!parsed.script) {
        std::fprintf(stderr, "zorbo-script: line %d: %s\n", parsed.errorLine, parsed.error.c_str());
        return 2;
    }
    try {
        return script::Run(*parsed.script);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zorbo-script: %s\n", error.what());
        return 1;
    }
}
