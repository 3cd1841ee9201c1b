// Renders the dialog's kind of text with SDL2_ttf and writes, for each size and string, the
// sizes SDL2_ttf reports and the ARGB pixels, so that two builds of the libraries can be
// compared byte for byte. One line per string on stdout names it with a hash of its pixels.
//   text-pixels FONT OUT
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Two pixel sizes, the second twice the first.
const int kSizes[] = {11, 22};
// The strings cover a menu mnemonic, digits, accented Latin letters, the euro sign, and pairs
// where kerning and ligatures can change the pixels.
const char* const kTexts[] = {
    "&Ignition",
    "Engine Kill",
    "Exit",
    "1234567890 rpm",
    "Zorbo - Mouse",
    "Größe des Motors: übermäßig laut, Straße",
    "Café à la crème, naïve façade — déjà vu, Ça coûte 12,50 €",
    "AVAWAY To Ty fi ffl (x) [y] {z} 0.5% #1 @ ~",
};
const SDL_Color kColor = {0x10, 0x20, 0x80, 0xff};

// FNV-1a over each pixel's four bytes, low byte first, so the hash does not depend on the host's
// byte order.
std::uint64_t fnv1a(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint32_t p : pixels) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (p >> (8 * i)) & 0xff;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: text-pixels FONT OUT\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "text-pixels: TTF_Init: %s\n", TTF_GetError());
        return 1;
    }
    // Binary mode, so the raw pixel words are written without newline translation.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "text-pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    SDL_version linked;
    SDL_GetVersion(&linked);
    const SDL_version* ttf = TTF_Linked_Version();
    // Zeroed so the version line prints defined numbers even if a query fills nothing.
    int ftMajor = 0, ftMinor = 0, ftPatch = 0, hbMajor = 0, hbMinor = 0, hbPatch = 0;
    TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
    TTF_GetHarfBuzzVersion(&hbMajor, &hbMinor, &hbPatch);
    // Versions go to stdout only: the pixels must match even if a patch level differed.
    std::printf("SDL %d.%d.%d, SDL2_ttf %d.%d.%d, FreeType %d.%d.%d, HarfBuzz %d.%d.%d\n",
                linked.major, linked.minor, linked.patch, ttf->major, ttf->minor, ttf->patch,
                ftMajor, ftMinor, ftPatch, hbMajor, hbMinor, hbPatch);

    // A string that fails to render marks the run failed but the rest are still written; a font
    // that fails to open ends the run at once.
    int status = 0;
    for (int size : kSizes) {
        TTF_Font* font = TTF_OpenFont(argv[1], size);
        if (!font) {
            std::fprintf(stderr, "text-pixels: %s at %d px: %s\n", argv[1], size, TTF_GetError());
            std::fclose(out);
            return 1;
        }
        for (const char* text : kTexts) {
            int sizedW = 0, sizedH = 0;
            // Both the size TTF_SizeUTF8 reports and the rendered surface's size are recorded,
            // since either can differ between builds.
            TTF_SizeUTF8(font, text, &sizedW, &sizedH);
            SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text, kColor);
            // The pixels are read below as 32-bit ARGB words, so any other surface format is
            // reported and skipped.
            if (!surface || surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                std::fprintf(stderr, "text-pixels: \"%s\" at %d px: %s\n", text, size,
                             surface ? "not ARGB8888" : TTF_GetError());
                status = 1;
                if (surface) SDL_FreeSurface(surface);
                continue;
            }
            std::vector<std::uint32_t> pixels;
            pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
            for (int y = 0; y < surface->h; ++y) {
                // Rows are stepped by pitch, and only w pixels are taken from each, so any padding
                // at a row's end stays out of both the file and the hash.
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
                pixels.insert(pixels.end(), row, row + surface->w);
            }
            // The same header is the record's line in OUT and the start of its stdout line, so a
            // mismatch in one can be found in the other.
            std::string header = std::to_string(size) + " px \"" + text + "\": " +
                                  std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                                  ", sized " + std::to_string(sizedW) + "x" +
                                  std::to_string(sizedH) + ", ascent " +
                                  std::to_string(TTF_FontAscent(font)) + ", height " +
                                  std::to_string(TTF_FontHeight(font));
            std::fprintf(out, "%s\n", header.c_str());
            // Little-endian on both machines: written as the words are.
            std::fwrite(pixels.data(), sizeof(std::uint32_t), pixels.size(), out);
            std::printf("%s, pixels %016llx\n", header.c_str(),
                        static_cast<unsigned long long>(fnv1a(pixels)));
            SDL_FreeSurface(surface);
        }
        TTF_CloseFont(font);
    }
    // fclose flushes buffered output, so a write failure may surface only here.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "text-pixels: cannot write %s\n", argv[2]);
        status = 1;
    }
    TTF_Quit();
    return status;
}
