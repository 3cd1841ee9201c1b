#pragma once
// The process's surroundings, on every system: each system's folder implements this.

#include <string>
#include <string_view>

namespace os {

// Makes standard input, output and error usable before anything is printed or opened: on Linux
// a closed one is opened on /dev/null (a launcher may start the program with one closed, and
// the next file opened would take its number); on Windows a program without a console writes
// to its parent's, and every stream is binary, so lines end in "\n" as on Linux.
void PrepareStandardStreams();

// `text` written to standard output and flushed: false, with the system's words, when not all
// of it arrived (a full disk, a closed pipe), so that the program can say so and fail.
bool WriteStandardOutput(std::string_view text, std::string& why);

// Sets the variable for this process and the programs it starts, or removes it.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// This process's number.
unsigned long ProcessId();

// The system this build runs on, for the few texts that speak of its ways (--help).
enum class System { Linux, Windows };
extern const System kThisSystem;

}  // namespace os
