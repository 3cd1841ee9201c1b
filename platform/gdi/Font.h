#pragma once
// Text: DejaVu Sans at a pixel size through SDL2_ttf, the dialog font, dialog base units and
// the line layout behind CDC::DrawText.

#include "gdi/Color.h"
#include "gdi/Icon.h"
#include "gdi/Surface.h"
#include "win/WinTypes.h"

#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// DrawText formats, as the program passes them.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;

struct _TTF_Font;

namespace os {
class MappedFile;
}

namespace gdi {

class Font;

struct FontLoad {
    std::shared_ptr<Font> font;  // null on failure
    std::string error;           // on failure: the file and what went wrong
};

// The dialog font could not be loaded; what() says which file and why.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Font {
public:
    // DejaVu Sans (or DejaVu Sans Bold) with an em of `pixelSize` pixels.
    static FontLoad Open(int pixelSize, bool bold = false);
    // An 8-point font: 11 px at 96 DPI, times the display scale, rounded. The font is installed
    // with the program, so nothing can be drawn without it: failing to load it throws FontError,
    // which ends the program with the reason.
    static const Font& Dialog();
    static int DialogPixelSize();
    static constexpr int kDialogPixelSize = 11;

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int PixelSize() const { return m_pixelSize; }
    bool Bold() const { return m_bold; }
    // The text cell: every line of text is Height() pixels tall, its baseline Ascent() pixels
    // below the cell's top.
    int Height() const { return m_height; }
    int Ascent() const { return m_ascent; }
    int TextWidth(std::string_view utf8) const;

    // The text cell of `utf8` as coverage in `color`: alpha is the glyphs' anti-aliased
    // coverage. Empty for empty text.
    // The result stays valid until the next call.
    const Icon& Render(std::string_view utf8, COLORREF color) const;
    // The same cell already blended over `background`, pixel for pixel what blending Render's
    // icon onto a cell of that colour gives: drawing it is a copy. Empty for empty text.
    // The result stays valid until the next call.
    const Surface& RenderOver(std::string_view utf8, COLORREF color, COLORREF background) const;

private:
    struct Library;
    Font(std::shared_ptr<Library> library, std::unique_ptr<os::MappedFile> file, _TTF_Font* font, int pixelSize,
         bool bold);
    Icon RenderUncached(const std::string& utf8, COLORREF color) const;

    std::shared_ptr<Library> m_library;  // outlives the font: TTF_Quit after the last close
    std::unique_ptr<os::MappedFile> m_file;  // the font file, read by the font where it lies
    _TTF_Font* m_font;
    int m_pixelSize;
    bool m_bold;
    int m_height;
    int m_ascent;
    // Dialogs draw the same few texts over and over (a label repainted on every engine tick):
    // widths and renderings are kept, and forgotten all at once when there are too many.
    static constexpr std::size_t kCacheLimit = 256;
    mutable std::unordered_map<std::string, int> m_widths;
    mutable std::map<std::pair<std::string, COLORREF>, Icon> m_renderings;
    struct Run {
        std::string text;
        COLORREF color;
        COLORREF background;
    };
    struct RunKey {
        std::string_view text;
        COLORREF color;
        COLORREF background;
    };
    // Looks a run up by its text's view, without copying the text.
    struct RunOrder {
        using is_transparent = void;
        static RunKey Key(const Run& r) { return {r.text, r.color, r.background}; }
        static RunKey Key(const RunKey& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            const RunKey l = Key(a);
            const RunKey r = Key(b);
            return std::tie(l.text, l.color, l.background) < std::tie(r.text, r.color, r.background);
        }
    };
    mutable std::map<Run, Surface, RunOrder> m_runs;
};

struct BaseUnits {
    int x;
    int y;
};

// The average width of the 52 Latin letters, rounded, and the cell height: what dialog
// units are measured in.
BaseUnits DialogBaseUnits(const Font& font);

// One line of laid-out text, relative to the rectangle's coordinate space.
struct TextLine {
    std::string text;  // as drawn: prefix '&'s removed
    POINT origin{};    // top-left of the line's text cell
    int width = 0;
    struct Span {
        int left;
        int right;
    };
    std::vector<Span> underlines;  // mnemonic characters, x from left to right-exclusive
};

struct TextLayout {
    std::vector<TextLine> lines;
    RECT bounds{};   // what DT_CALCRECT gives back
    int result = 0;  // what DrawText returns
};

// Where DrawText puts `text` in `rect` (normalised) for `format`: lines broken at '\n'
// unless DT_SINGLELINE, and between words when DT_WORDBREAK and the next word would pass the
// right edge (a word wider than the rectangle overflows). Spaces at a break are dropped.
TextLayout LayoutText(const Font& font, std::string_view text, const RECT& rect, UINT format);

}  // namespace gdi
