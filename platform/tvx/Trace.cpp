#include "tvx/Trace.h"

#include "host/Host.h"
#include "text/Printable.h"
#include "tvx/Library.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {
namespace {

constexpr int kReaderPatienceMs = 1000;

}  // namespace

Trace::Trace(const std::string& path, std::uint64_t originMs) : m_originMs(originMs)
{
    if (path.empty())
        return;
    if (path == "-") {
        // Standard output itself, sharing its file position with the program's own lines.
        m_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_fd < 0)
            Report(std::string("cannot trace to standard output: ") + std::strerror(errno));
        return;
    }
    // Non-blocking, so that a FIFO with no reader fails at once (ENXIO) instead of waiting for
    // one, and a reader that stops reading cannot hold up the program's thread (see Write).
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (m_fd < 0) {
        const int error = errno;
        struct stat info {};
        const bool fifo = error == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
        Report("cannot open the trace file " + text::Printable(path) + ": " +
               (fifo ? "nothing reads from this FIFO" : std::strerror(error)));
    }
}

Trace::~Trace()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Trace::Write(const std::string& line)
{
    // One write per line on an O_APPEND descriptor: the line reaches the file whole and at once.
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, data, left);
        if (n > 0) {
            data += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : 0;
        std::string why = n < 0 ? std::strerror(error) : "nothing was written";
        if (error == EAGAIN) {
            // A full pipe: its reader gets a while to catch up, after which the trace stops.
            pollfd ready{m_fd, POLLOUT, 0};
            if (::poll(&ready, 1, kReaderPatienceMs) > 0)
                continue;
            why = "its reader has stopped reading";
        }
        Report("writing the trace failed: " + why);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
}

Trace::Line::Line(Trace& trace, std::string_view operation) : m_trace(trace.Enabled() ? &trace : nullptr)
{
    if (!m_trace)
        return;
    std::uint64_t now = host::Current().NowMs();
    std::uint64_t ms = now >= trace.m_originMs ? now - trace.m_originMs : 0;
    m_text = std::to_string(ms);
    m_text += ' ';
    m_text += operation;
}

Trace::Line::~Line()
{
    if (!m_trace)
        return;
    m_text += '\n';
    m_trace->Write(m_text);
}

Trace::Line& Trace::Line::Number(std::string_view key, std::int64_t value)
{
    return Word(key, std::to_string(value));
}

Trace::Line& Trace::Line::Text(std::string_view key, std::string_view value)
{
    return Word(key, Quote(value));
}

Trace::Line& Trace::Line::Word(std::string_view key, std::string_view value)
{
    if (m_trace) {
        m_text += ' ';
        m_text += key;
        m_text += '=';
        m_text += value;
    }
    return *this;
}

std::string Quote(std::string_view value)
{
    // Whole: the trace records what the device was told, however long.
    return text::Quoted(value, text::kUnlimited);
}

}  // namespace tvx
