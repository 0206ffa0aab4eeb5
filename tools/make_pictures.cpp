// Draws the intro's pictures into data/graphics/: 61 photographs framed like instant prints
// (001.jpg ... 061.jpg), the title card (title.png), two heart sprites (hearts1.png, hearts2.png)
// and two bacon sprites (bacon.png, bacon2.png). Every run draws exactly the same pictures: all
// randomness comes from generators with fixed starting states.
//
// Usage: make_pictures [output directory]   (default: data/graphics, run from the repository root)
// The picture families and their canvas live in tools/pictures/.

#include "pictures/Pictures.h"

#include <IL/il.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace pictures;

namespace {

const char* const fontDir = "/usr/share/fonts/truetype/dejavu/";

FT_Face loadFace(FT_Library library, const char* file) {
    const std::string path = std::string(fontDir) + file;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "make_pictures: cannot open font %s\n", path.c_str());
        return nullptr;
    }
    return face;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "data/graphics";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "make_pictures: cannot start FreeType\n");
        return 1;
    }
    FT_Face captionFace = loadFace(library, "DejaVuSerif-Italic.ttf");
    FT_Face titleFace = loadFace(library, "DejaVuSans-Bold.ttf");
    FT_Face subtitleFace = loadFace(library, "DejaVuSerif-BoldItalic.ttf");
    if (!captionFace || !titleFace || !subtitleFace) return 1;

    bool ok = true;
    auto write = [&](const Image& im, const std::string& name, bool jpeg) {
        const std::string path = dir + "/" + name;
        if (save(im, path, jpeg))
            std::printf("%s %dx%d\n", path.c_str(), im.w, im.h);
        else
            ok = false;
    };
    const int photoCount = 61;
    const std::vector<Theme> themes = photoThemes(photoCount);
    for (int i = 1; i <= photoCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        write(makePhoto(i, captionFace, themes[static_cast<size_t>(i - 1)]), name, true);
    }
    write(makeTitle(titleFace, subtitleFace), "title.png", false);
    write(makeHeart(false), "hearts1.png", false);
    write(makeHeart(true), "hearts2.png", false);
    write(makeBacon(false), "bacon.png", false);
    write(makeBacon(true), "bacon2.png", false);

    FT_Done_Face(captionFace);
    FT_Done_Face(titleFace);
    FT_Done_Face(subtitleFace);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
