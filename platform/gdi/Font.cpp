/*
 * Loads DejaVu Sans through SDL2_ttf from a memory-mapped file, measures and renders UTF-8 text
 * with bounded caches, and lays DrawText strings out into lines. Open shares one library handle
 * among the fonts, so TTF_Quit runs after the last font closes; Dialog keeps one font per pixel
 * size. LayoutText turns single '&'s into marks, breaks the shown text into ranges, then places
 * each line and its mnemonic underlines. RenderOver builds its pre-blended runs from Render's
 * coverage icons.
 */
#include "gdi/Font.h"

#include "gdi/DisplayScale.h"
#include "gdi/Raster.h"
#include "os/Files.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace gdi {
namespace {

constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";

// Bytes in the UTF-8 sequence that starts with `lead`, so that a mnemonic marks a whole
// character.
std::size_t SequenceLength(unsigned char lead)
{
    // 0xF0 and up starts four bytes, 0xE0 three, 0xC0 two; ASCII and continuation bytes count as
    // one.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

struct Mark {
    std::size_t begin;
    std::size_t end;
};

// The text as drawn, and the characters a single '&' marks ("&&" draws one '&').
std::string StripPrefixes(std::string_view text, std::vector<Mark>& marks)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            shown += text[i];
            continue;
        }
        // A lone '&' at the very end is dropped and draws nothing.
        if (++i == text.size())
            break;
        if (text[i] != '&') {
            // Marks hold offsets into the shown text. The min stops a sequence cut short at the
            // end from marking past the text. Example: "&Open" shows "Open" with a mark over bytes
            // 0 to 1.
            const std::size_t length =
                std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
            marks.push_back({shown.size(), shown.size() + length});
        }
        shown += text[i];
    }
    return shown;
}

struct Range {
    std::size_t begin;
    std::size_t end;
};

void BreakParagraph(const Font& font, std::string_view s, Range paragraph, int maxWidth,
                    std::vector<Range>& lines)
{
    // The line so far is lineBegin..lineEnd. It is measured from lineBegin, so the spaces between
    // its words count toward the width; spaces before the paragraph's first word stay in its first
    // line.
    std::size_t lineBegin = paragraph.begin;
    std::size_t lineEnd = paragraph.begin;
    bool hasWord = false;
    std::size_t i = paragraph.begin;
    while (true) {
        std::size_t wordBegin = i;
        while (wordBegin < paragraph.end && s[wordBegin] == ' ')
            ++wordBegin;
        if (wordBegin == paragraph.end)
            break;
        std::size_t wordEnd = wordBegin;
        while (wordEnd < paragraph.end && s[wordEnd] != ' ')
            ++wordEnd;
        // The line's first word always stays on it, so a word wider than maxWidth overflows
        // instead of moving on.
        if (!hasWord || font.TextWidth(s.substr(lineBegin, wordEnd - lineBegin)) <= maxWidth) {
            lineEnd = wordEnd;
        } else {
            // The spaces between lineEnd and the next word fall between the two lines and are
            // dropped.
            lines.push_back({lineBegin, lineEnd});
            lineBegin = wordBegin;
            lineEnd = wordEnd;
        }
        hasWord = true;
        i = wordEnd;
    }
    // Pushed even for an empty or all-space paragraph, as the empty range {begin, begin}, so a
    // blank line still takes up a line.
    lines.push_back({lineBegin, lineEnd});
}

std::vector<Range> BreakLines(const Font& font, std::string_view s, int maxWidth, UINT format)
{
    std::vector<Range> lines;
    // Empty text has no lines, so its height is 0.
    if (s.empty())
        return lines;
    if (format & DT_SINGLELINE) {
        lines.push_back({0, s.size()});
        return lines;
    }
    std::size_t begin = 0;
    while (true) {
        // Example: "a\n" gives ranges {0,1} and {2,2}: a trailing newline adds an empty last line.
        const std::size_t newline = std::min(s.find('\n', begin), s.size());
        std::size_t end = newline;
        if (end > begin && s[end - 1] == '\r')
            --end;
        if (format & DT_WORDBREAK)
            BreakParagraph(font, s, {begin, end}, maxWidth, lines);
        else
            lines.push_back({begin, end});
        if (newline == s.size())
            break;
        begin = newline + 1;
    }
    return lines;
}

}  // namespace

struct Font::Library {
    Library() = default;
    ~Library() { TTF_Quit(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

FontLoad Font::Open(int pixelSize, bool bold)
{
    const std::string file = os::Utf8(os::FontFile(bold ? kBoldFile : kRegularFile));
    if (pixelSize <= 0)
        return {nullptr, file + ": a font needs a positive pixel size, not " +
                             std::to_string(pixelSize)};

    // The weak_ptr lets the library end when the last font lets go of it; a later Open calls
    // TTF_Init again.
    static std::weak_ptr<Library> shared;
    std::shared_ptr<Library> library = shared.lock();
    if (!library) {
        if (TTF_Init() != 0)
            return {nullptr, file + ": cannot start SDL2_ttf: " + TTF_GetError()};
        library = std::make_shared<Library>();
        shared = library;
    }
    // The font reads the parts it needs from the mapping, without the two thousand seeks and
    // reads a file stream costs.
    std::string why;
    std::unique_ptr<os::MappedFile> mapping = os::MappedFile::Of(file.c_str(), why);
    if (!mapping)
        return {nullptr, file + ": " + why};
    // freesrc=1 hands the stream to the font, which closes it. The memory it reads is the mapping,
    // which the font keeps in m_file for as long as it lives.
    SDL_RWops* stream = SDL_RWFromConstMem(mapping->Data(), static_cast<int>(mapping->Size()));
    TTF_Font* font = stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
    if (!font)
        return {nullptr, file + ": " + TTF_GetError()};
    return {std::shared_ptr<Font>(new Font(std::move(library), std::move(mapping), font, pixelSize, bold)), {}};
}

int Font::DialogPixelSize()
{
    return std::max(1, static_cast<int>(std::lround(kDialogPixelSize * DisplayScale())));
}

const Font& Font::Dialog()
{
    // One font for each size asked for; a test may draw at several scales in one process.
    static std::map<int, std::shared_ptr<Font>> fonts;
    // operator[] first inserts an empty pointer; if loading throws, that entry stays empty and the
    // next call tries again.
    std::shared_ptr<Font>& font = fonts[DialogPixelSize()];
    if (!font) {
        FontLoad load = Open(DialogPixelSize());
        if (!load.font)
            throw FontError("cannot load the dialog font: " + load.error);
        font = std::move(load.font);
    }
    return *font;
}

Font::Font(std::shared_ptr<Library> library, std::unique_ptr<os::MappedFile> file, TTF_Font* font, int pixelSize,
           bool bold)
    : m_library(std::move(library)),
      m_file(std::move(file)),
      m_font(font),
      m_pixelSize(pixelSize),
      m_bold(bold),
      m_height(TTF_FontHeight(font)),
      m_ascent(TTF_FontAscent(font))
{
}

Font::~Font()
{
    TTF_CloseFont(m_font);
}

int Font::TextWidth(std::string_view utf8) const
{
    if (utf8.empty())
        return 0;
    // The NUL-terminated copy serves both as the cache key and for TTF_SizeUTF8.
    std::string key(utf8);
    if (auto known = m_widths.find(key); known != m_widths.end())
        return known->second;
    int width = 0;
    int height = 0;
    // A failed measure is not cached, so it is tried again the next time.
    if (TTF_SizeUTF8(m_font, key.c_str(), &width, &height) != 0)
        return 0;
    if (m_widths.size() >= kCacheLimit)
        m_widths.clear();
    m_widths.emplace(std::move(key), width);
    return width;
}

const Icon& Font::Render(std::string_view utf8, COLORREF color) const
{
    static const Icon kNothing{};
    if (utf8.empty())
        return kNothing;
    auto key = std::make_pair(std::string(utf8), color);
    if (auto known = m_renderings.find(key); known != m_renderings.end())
        return known->second;
    Icon icon = RenderUncached(key.first, color);
    if (icon.argb.empty())
        return kNothing;
    // Clearing the map ends the references handed out before, so a result holds only until the
    // next call.
    if (m_renderings.size() >= kCacheLimit)
        m_renderings.clear();
    return m_renderings.emplace(std::move(key), std::move(icon)).first->second;
}

const Surface& Font::RenderOver(std::string_view utf8, COLORREF color, COLORREF background) const
{
    static const Surface kNothing{};
    // RunOrder is transparent, so a RunKey over the caller's view finds a cached run without
    // building a string.
    if (auto known = m_runs.find(RunKey{utf8, color, background}); known != m_runs.end())
        return known->second;
    const Icon& coverage = Render(utf8, color);
    if (coverage.argb.empty())
        return kNothing;
    Surface run(coverage.width, coverage.height);
    const std::uint32_t under = PixelFromColor(background);
    for (int y = 0; y < run.Height(); ++y)
        for (int x = 0; x < run.Width(); ++x)
            run.Row(y)[x] = BlendPixel(under, coverage.At(x, y));
    if (m_runs.size() >= kCacheLimit)
        m_runs.clear();
    return m_runs.emplace(Run{std::string(utf8), color, background}, std::move(run)).first->second;
}

Icon Font::RenderUncached(const std::string& utf8, COLORREF color) const
{
    const SDL_Color fg{GetRValue(color), GetGValue(color), GetBValue(color), 255};
    SDL_Surface* text = TTF_RenderUTF8_Blended(m_font, utf8.c_str(), fg);
    if (!text) {
        // Only running out of memory gets here; the text goes missing but says why.
        std::fprintf(stderr, "zorbo: cannot render text: %s\n", TTF_GetError());
        return {};
    }
    // Rows are copied one at a time because the surface's pitch may be wider than width × 4 bytes.
    assert(text->format->format == SDL_PIXELFORMAT_ARGB8888);
    Icon icon{text->w, text->h, std::vector<std::uint32_t>(static_cast<std::size_t>(text->w) * text->h)};
    for (int y = 0; y < text->h; ++y)
        std::memcpy(&icon.argb[static_cast<std::size_t>(y) * text->w],
                    static_cast<const unsigned char*>(text->pixels) + static_cast<std::ptrdiff_t>(y) * text->pitch,
                    static_cast<std::size_t>(text->w) * sizeof(std::uint32_t));
    SDL_FreeSurface(text);
    return icon;
}

BaseUnits DialogBaseUnits(const Font& font)
{
    const int width = font.TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // width / 26 is twice the average letter width; (x + 1) / 2 halves it, rounding halves up.
    // Example: 312 gives 12, then 6.
    return {(width / 26 + 1) / 2, font.Height()};
}

TextLayout LayoutText(const Font& font, std::string_view text, const RECT& rect, UINT format)
{
    const RECT box{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                   std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    std::vector<Mark> marks;
    const std::string shown = (format & DT_NOPREFIX) ? std::string(text) : StripPrefixes(text, marks);
    const std::vector<Range> ranges = BreakLines(font, shown, box.right - box.left, format);

    const int height = font.Height();
    const bool single = (format & DT_SINGLELINE) != 0;
    LONG top = box.top;
    // Example: box 10..30 and height 13: DT_VCENTER puts the top at (10 + 30 - 13) / 2 = 13,
    // DT_BOTTOM at 17.
    if (single && (format & DT_VCENTER))
        top = (box.top + box.bottom - height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = box.bottom - height;

    TextLayout layout;
    int widest = 0;
    for (std::size_t n = 0; n < ranges.size(); ++n) {
        const Range r = ranges[n];
        TextLine line;
        line.text = shown.substr(r.begin, r.end - r.begin);
        line.width = font.TextWidth(line.text);
        LONG x = box.left;
        // A line wider than the box gets a negative offset and overhangs both sides by about the
        // same amount.
        if (format & DT_CENTER)
            x = box.left + (box.right - box.left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = box.right - line.width;
        line.origin = {x, static_cast<LONG>(top + static_cast<LONG>(n) * height)};
        for (const Mark& m : marks) {
            // Only a mark lying wholly inside this line's range is underlined; a mark on a space
            // dropped at a break gets no underline.
            if (m.begin < r.begin || m.end > r.end)
                continue;
            const std::string_view s(shown);
            // The span runs from the width of the line's text before the mark to the width up to
            // the mark's end, both measured from x.
            line.underlines.push_back({x + font.TextWidth(s.substr(r.begin, m.begin - r.begin)),
                                       x + font.TextWidth(s.substr(r.begin, m.end - r.begin))});
        }
        widest = std::max(widest, line.width);
        layout.lines.push_back(std::move(line));
    }

    const LONG textHeight = static_cast<LONG>(layout.lines.size()) * height;
    // bounds start at box.left even for centred or right-aligned lines.
    layout.bounds = {box.left, box.top, box.left + widest, box.top + textHeight};
    // Example: one line, DT_VCENTER, box 10..30, height 13: the top is 13 and the result 13 + 13 -
    // 10 = 16; with DT_CALCRECT it is just 13.
    layout.result = (single && (format & (DT_VCENTER | DT_BOTTOM)) && !(format & DT_CALCRECT))
                        ? top + textHeight - box.top
                        : textHeight;
    return layout;
}

}  // namespace gdi
