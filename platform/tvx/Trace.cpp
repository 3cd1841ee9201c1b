/*
 * Trace lines are built and written here. A Line records the milliseconds since the trace's origin
 * and the operation when it is built, then collects key=value words. Its destructor adds the
 * newline and passes the text to Write. A failed write is reported, closes the file so that
 * Enabled turns false, and leaves Failed true.
 */
#include "tvx/Trace.h"

#include "host/Host.h"
#include "text/Printable.h"
#include "tvx/Library.h"

#include "os/Files.h"

namespace tvx {

Trace::Trace(const std::string& path, std::uint64_t originMs) : m_originMs(originMs)
{
    if (path.empty())
        return;
    std::string error;
    m_file = os::AppendFile::Open(path, error);
    if (!m_file)
        Report(error);
}

Trace::~Trace() = default;

void Trace::Write(const std::string& line)
{
    if (std::string why; !m_file->Write(line, why)) {
        Report("writing the trace failed: " + why);
        // Dropping the file makes Enabled false, so the failure is said once and later Lines stay
        // inert.
        m_file.reset();
        m_failed = true;
    }
}

// Whether this line is kept is decided once, here; a Line built while the trace is off writes
// nothing and ignores its words.
Trace::Line::Line(Trace& trace, std::string_view operation) : m_trace(trace.Enabled() ? &trace : nullptr)
{
    if (!m_trace)
        return;
    std::uint64_t now = host::Current().NowMs();
    // A clock behind the origin gives 0 rather than a wrapped unsigned difference.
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
    // Whole: the trace records what the device was told, however long.
    return Word(key, text::Quoted(value, text::kUnlimited));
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

}  // namespace tvx
