#include "tvx/TomlGuard.h"

namespace tvx {
namespace {

// toml++ walks and frees nested tables recursively with no depth limit, and each dot in a key
// opens one more level; bracket nesting it limits itself. No sensible line needs many dots.
constexpr int kMaxDotsPerLine = 16;

bool IsAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the text as toml++ does as far as telling strings and comments from the rest goes.
// Where the two could part ways (an unclosed string, say), toml++ stops at an error before
// reaching anything this scanner lets through.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    std::optional<UnsafeText> Run() {
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;  // toml++ skips a byte order mark, uncounted
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '#') {
                while (!AtEnd() && Peek() != '\n') Next();
            } else if (c == '"' || c == '\'') {
                if (auto unsafe = SkipString()) return unsafe;
            } else {
                // Between tokens toml++ asks of every character whether it is whitespace.
                if (!IsAscii(c))
                    return Unsafe("non-ASCII character outside a string or comment (write such a name in quotes)");
                if (c == '.' && ++m_dots > kMaxDotsPerLine) {
                    return Unsafe("keys nest too deeply (more than " + std::to_string(kMaxDotsPerLine) +
                                  " dots on one line)");
                }
                Next();
            }
        }
        return std::nullopt;
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return m_text[m_at]; }

    void Next() {
        const auto byte = static_cast<unsigned char>(m_text[m_at++]);
        if (byte == '\n') {
            ++m_line;
            m_column = 1;
            m_dots = 0;
        } else if ((byte & 0xC0) != 0x80) {
            ++m_column;  // columns count characters, not UTF-8 continuation bytes
        }
    }

    void Skip(std::size_t count) {
        for (; count > 0 && !AtEnd(); --count) Next();
    }

    std::size_t QuoteRun(char quote) const {
        std::size_t end = m_at;
        while (end < m_text.size() && m_text[end] == quote) ++end;
        return end - m_at;
    }

    UnsafeText Unsafe(std::string what) const { return UnsafeText{m_line, m_column, std::move(what)}; }

    // From an opening quote to just past the closing one; a single-line string left open ends
    // with its line.
    std::optional<UnsafeText> SkipString() {
        const char quote = Peek();
        const bool multiLine = QuoteRun(quote) >= 3;
        Skip(multiLine ? 3 : 1);
        while (!AtEnd()) {
            const char c = Peek();
            if (c == quote) {
                if (!multiLine) {
                    Next();
                    return std::nullopt;
                }
                // A closing delimiter may carry up to two quotes of content before it.
                const std::size_t run = QuoteRun(quote);
                Skip(run);
                if (run >= 3) return std::nullopt;
            } else if (c == '\n' && !multiLine) {
                return std::nullopt;
            } else if (c == '\\' && quote == '"') {
                Next();
                if (multiLine) {
                    if (auto unsafe = SkipMultiLineEscape()) return unsafe;
                } else if (!AtEnd() && Peek() != '\n') {
                    Next();
                }
            } else {
                Next();
            }
        }
        return std::nullopt;
    }

    // After a backslash in a multi-line basic string toml++ asks whether the next character is
    // whitespace; after a line-ending backslash it goes on asking, across lines, up to the first
    // character that is not.
    std::optional<UnsafeText> SkipMultiLineEscape() {
        const bool lineEnding = !AtEnd() && IsBlank(Peek());
        while (!AtEnd() && IsBlank(Peek())) Next();
        if (AtEnd()) return std::nullopt;
        if (!IsAscii(Peek()))
            return Unsafe("non-ASCII character after a backslash in a multi-line string (write it as a \\u escape)");
        if (!lineEnding) Next();  // the escaped character, which may be a quote or a backslash
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::uint32_t m_line = 1;
    std::uint32_t m_column = 1;
    int m_dots = 0;  // on the current line, outside strings and comments
};

}  // namespace

std::optional<UnsafeText> FindUnsafeText(std::string_view text) {
    return Scanner(text).Run();
}

}  // namespace tvx
