// Writes the C++ source that holds icon 128's images as drawn by RenderZorboIconImages, and the
// desktop's full-colour images at each size given, so that the program starts without drawing them.

#include "resources/ZorboIcon.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

template <class Values>
void WriteArray(std::ostream& out, const char* type, const std::string& name, const Values& values, bool hex)
{
    out << "constexpr " << type << " " << name << "[] = {";
    std::size_t i = 0;
    for (const auto value : values) {
        out << (i++ % 16 == 0 ? "\n    " : " ");
        if (hex)
            out << "0x" << std::hex << static_cast<unsigned long>(value) << std::dec << ",";
        else
            out << static_cast<unsigned>(value) << ",";
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: write-icon-data FILE.cpp [DESKTOP-SIZE...]\n");
        return 2;
    }
    std::vector<gdi::Icon> desktop;
    for (int arg = 2; arg < argc; ++arg)
        desktop.push_back(resources::RenderZorboIconArgb(std::atoi(argv[arg])));
    const std::vector<resources::PalettedImage> images = resources::RenderZorboIconImages();
    std::ostringstream out;
    out << "// Made by write-icon-data from resources/ZorboIcon.cpp at build time; do not edit.\n\n"
           "#include \"resources/ZorboIcon.h\"\n\n#include <algorithm>\n\n"
           "namespace resources {\nnamespace {\n\n";
    for (std::size_t n = 0; n < images.size(); ++n) {
        const resources::PalettedImage& image = images[n];
        const std::string suffix = std::to_string(n);
        WriteArray(out, "std::uint32_t", "kPalette" + suffix, image.palette, true);
        WriteArray(out, "std::uint8_t", "kIndices" + suffix, image.indices, false);
        WriteArray(out, "bool", "kTransparent" + suffix, image.transparent, false);
        out << "\n";
    }
    for (std::size_t n = 0; n < desktop.size(); ++n)
        WriteArray(out, "std::uint32_t", "kDesktop" + std::to_string(n), desktop[n].argb, true);
    out << "template <std::size_t N, std::size_t P>\n"
           "PalettedImage Image(int size, const std::uint32_t (&palette)[256], const std::uint8_t (&indices)[N],\n"
           "                    const bool (&transparent)[P])\n"
           "{\n"
           "    PalettedImage image;\n"
           "    image.width = image.height = size;\n"
           "    std::copy(palette, palette + 256, image.palette.begin());\n"
           "    image.indices.assign(indices, indices + N);\n"
           "    image.transparent.assign(transparent, transparent + P);\n"
           "    return image;\n"
           "}\n\n"
           "}  // namespace\n\n"
           "const std::vector<PalettedImage>& ZorboIconImages()\n"
           "{\n"
           "    static const std::vector<PalettedImage> images{\n";
    for (std::size_t n = 0; n < images.size(); ++n) {
        const std::string suffix = std::to_string(n);
        out << "        Image(" << images[n].width << ", kPalette" << suffix << ", kIndices" << suffix
            << ", kTransparent" << suffix << "),\n";
    }
    out << "    };\n    return images;\n}\n\n";
    out << "std::vector<afx::DesktopIconImage> ZorboDesktopIconImages()\n"
           "{\n"
           "    return {\n";
    for (std::size_t n = 0; n < desktop.size(); ++n)
        out << "        {" << desktop[n].width << ", " << desktop[n].height << ", kDesktop" << n << "},\n";
    out << "    };\n}\n\n}  // namespace resources\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "write-icon-data: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
