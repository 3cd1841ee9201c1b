#pragma once
// The call trace: with TVX_TRACE=FILE every call the library carries out is appended to FILE as
// one line, "<ms> <operation> key=value ...", flushed at once. <ms> counts whole milliseconds
// on the host's clock since the library's first call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace os {
class AppendFile;
}

namespace tvx {

class Trace {
public:
    // Builds one line; it is written when the builder goes out of scope.
    class Line {
    public:
        Line(Trace& trace, std::string_view operation);
        ~Line();
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

        Line& Number(std::string_view key, std::int64_t value);
        Line& Text(std::string_view key, std::string_view value);  // quoted and escaped
        Line& Word(std::string_view key, std::string_view value);  // as it is

    private:
        Trace* m_trace;
        std::string m_text;
    };

    // Opens FILE for appending when `path` is not empty ("-" is standard output); the clock
    // starts at `originMs`. A FIFO nobody reads, or whose reader stops reading for a second,
    // turns the trace off with a message rather than holding the program up. So does a line that
    // cannot be written (a full disk): it is said once, and the trace has then failed.
    Trace(const std::string& path, std::uint64_t originMs);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Enabled() const { return m_file != nullptr; }
    // A line was lost: the trace does not hold all that the device was told.
    bool Failed() const { return m_failed; }

private:
    void Write(const std::string& line);

    std::unique_ptr<os::AppendFile> m_file;
    std::uint64_t m_originMs;
    bool m_failed = false;
};

// The trace of this process (opened from TVX_TRACE at the library's first call).
Trace& TheTrace();
// Whether this process's trace, if it was opened, lost a line; a program ends with a failing
// code then. False again after ResetLibrary.
bool TraceFailed();

}  // namespace tvx
