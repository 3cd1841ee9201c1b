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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBareKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-';
}

// What ends a bare value for toml++: whitespace, a closing bracket or brace, a comma, a comment.
bool EndsValue(char c) {
    return IsBlank(c) || c == ']' || c == '}' || c == ',' || c == '#';
}

// "YYYY-MM-DDT", the start of a date-time.
bool IsDateAndT(std::string_view text) {
    constexpr std::string_view kShape = "0000-00-00T";
    if (text.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char c = text[i];
        const bool fits = kShape[i] == '0' ? IsDigit(c) : kShape[i] == 'T' ? (c == 'T' || c == 't') : c == kShape[i];
        if (!fits) return false;
    }
    return true;
}

bool IsKeyStart(char c) {
    return IsBareKeyCharacter(c) || c == '"' || c == '\'';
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
                if (m_lookaheadFault) return m_lookaheadFault;
                m_lineStart = false;
            } else {
                // Between tokens toml++ asks of every character whether it is whitespace.
                if (!IsAscii(c))
                    return Unsafe("non-ASCII character outside a string or comment (write such a name in quotes)");
                if (c == '.' && ++m_dots > kMaxDotsPerLine) {
                    return Unsafe("keys nest too deeply (more than " + std::to_string(kMaxDotsPerLine) +
                                  " dots on one line)");
                }
                if ((IsDigit(c) || c == '+' || c == '-') && (m_at == 0 || !IsBareKeyCharacter(m_text[m_at - 1]))) {
                    if (auto unsafe = StartValueLookahead()) return unsafe;
                }
                if (c == '[') {
                    // A '[' that opens a line at the top level, and one straight after it, open a table header.
                    const bool header = (m_lineStart && m_open.empty()) ||
                                        (m_open == "h" && m_text[m_at - 1] == '[');
                    if (header && m_open.empty()) {
                        if (auto unsafe = CheckTableHeader()) return unsafe;
                    }
                    m_open += header ? 'h' : '[';
                } else if (c == '{') {
                    m_open += '{';
                } else if (c == ']' || c == '}') {
                    // toml++ takes anything in an array that is not ',' or ']' for a value and
                    // asserts that it does not end one, as '}' does.
                    if (c == '}' && !m_open.empty() && m_open.back() == '[')
                        return Unsafe("'}' in an array, where a value belongs");
                    if (!m_open.empty()) m_open.pop_back();
                }
                if (c != ' ' && c != '\t') m_lineStart = false;
                Next();
            }
        }
        return std::nullopt;
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return m_text[m_at]; }

    void Next() {
        if (m_inLookahead && !m_lookaheadFault) {
            const char c = m_text[m_at];
            if (!IsAscii(c)) {
                m_lookaheadFault = Unsafe("non-ASCII character in a string straight after a number or date (put a "
                                          "space between)");
            } else if (EndsValue(c) && m_at != m_lookaheadGoesOnAt) {
                m_inLookahead = false;
            }
        }
        const auto byte = static_cast<unsigned char>(m_text[m_at++]);
        if (byte == '\n') {
            ++m_line;
            m_column = 1;
            m_dots = 0;
            m_lineStart = true;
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

    // At `at`, further on the current line with only ASCII between.
    UnsafeText UnsafeAhead(std::size_t at, std::string what) const {
        return UnsafeText{m_line, m_column + static_cast<std::uint32_t>(at - m_at), std::move(what)};
    }

    // toml++ takes what follows a table header's brackets and blanks for the start of a key
    // without looking; anything else breaks its own assertions.
    std::optional<UnsafeText> CheckTableHeader() const {
        std::size_t at = m_at + 1;
        const auto skipBlanks = [&] {
            const std::size_t from = at;
            while (at < m_text.size() && (m_text[at] == ' ' || m_text[at] == '\t')) ++at;
            return at > from;
        };
        const bool blanks = skipBlanks();
        if (at < m_text.size() && m_text[at] == '[') {
            if (blanks) return std::nullopt;  // "[ [": toml++ stops at that itself
            ++at;
            skipBlanks();
        }
        if (at >= m_text.size() || m_text[at] == ']' || IsKeyStart(m_text[at]) || !IsAscii(m_text[at]))
            return std::nullopt;
        return UnsafeAhead(at, "a table header must begin with a name");
    }

    // To tell a number from a date or a time, toml++ reads on from a value's first digit or sign
    // up to the next character that ends a value, quotes and all, asking of each whether it is
    // whitespace; after what looks like a date, a space and a digit, it reads on for a time.
    // Next watches that stretch, as strings in it would hide non-ASCII from the rest of the scan.
    // Keys that start alike are watched too: that rarely matters, as a bare key is not followed
    // by a string, or by a space and a digit.
    std::optional<UnsafeText> StartValueLookahead() {
        const std::string_view rest = m_text.substr(m_at);
        // After a date and its 'T', toml++ reads a time it asserts begins with a digit.
        if (IsDateAndT(rest) && rest.size() > 11 && !IsDigit(rest[11]))
            return UnsafeAhead(m_at + 11, "a date's 'T' must be followed by a time");

        m_inLookahead = true;
        m_lookaheadGoesOnAt = std::string_view::npos;
        // toml++ keeps all but underscores of the run; ten of them may be a date.
        std::size_t at = 0;
        std::size_t kept = 0;
        for (; at < rest.size() && IsAscii(rest[at]) && !EndsValue(rest[at]) && kept <= 10; ++at) {
            if (rest[at] != '_') ++kept;
        }
        if (kept != 10 || at + 1 >= rest.size() || rest[at] != ' ' || !IsDigit(rest[at + 1])) return std::nullopt;
        std::string date;
        for (const char c : rest.substr(0, at)) {
            if (c != '_') date += c;
        }
        if (!IsDigit(date[0]) || date[4] != '-' || date[7] != '-' || date.find_first_of("+.:") != std::string::npos)
            return std::nullopt;
        // ... it asserts that the time goes on past its first digit.
        if (at + 2 < rest.size() && (EndsValue(rest[at + 2]) || !IsAscii(rest[at + 2])))
            return UnsafeAhead(m_at + at + 2, "a time after a date needs more than one digit");
        m_lookaheadGoesOnAt = m_at + at;
        return std::nullopt;
    }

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
    int m_dots = 0;         // on the current line, outside strings and comments
    bool m_inLookahead = false;  // within what toml++ reads ahead of a value
    std::size_t m_lookaheadGoesOnAt = std::string_view::npos;  // the space between a date and a time
    std::optional<UnsafeText> m_lookaheadFault;
    std::string m_open;     // the brackets open here: 'h' a table header's, '[' an array's, '{' an inline table's
    bool m_lineStart = true;  // nothing but blanks yet on the current line
};

}  // namespace

std::optional<UnsafeText> FindUnsafeText(std::string_view text) {
    return Scanner(text).Run();
}

}  // namespace tvx
