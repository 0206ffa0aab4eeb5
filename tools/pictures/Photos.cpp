// The photographs: a scene developed like a print and framed like an instant picture.
#include "Pictures.h"

namespace pictures {

namespace {

// Draws a scene into a blank picture, tones it in place, then copies it into a larger paper frame
// with an optional caption. makePhoto runs these steps in that order, so the tint, vignette and
// grain reach the picture but not the paper. Size, toning, caption and frame draw in turn from one
// generator seeded with the photo number, so adding or moving a draw changes those after it. The
// scene gets a generator of its own, so the amount of randomness it uses does not disturb the
// later steps. photoThemes is separate: it settles which theme goes with which position.
void drawScene(Theme theme, Image& im, Rng& rng) {
    switch (theme) {
    case Sunset:
        sceneSunset(im, rng);
        break;
    case Mountains:
        sceneMountains(im, rng);
        break;
    case Night:
        sceneNight(im, rng);
        break;
    case Flowers:
        sceneFlowers(im, rng);
        break;
    case City:
        sceneCity(im, rng);
        break;
    case Abstract:
        sceneAbstract(im, rng);
        break;
    case Smiley:
        sceneSmiley(im, rng);
        break;
    case Hearts:
        sceneHearts(im, rng);
        break;
    case Balloons:
        sceneBalloons(im, rng);
        break;
    case Rainbow:
        sceneRainbow(im, rng);
        break;
    case Beach:
        scenePalmBeach(im, rng);
        break;
    case Cake:
        sceneCake(im, rng);
        break;
    case Aurora:
        sceneAurora(im, rng);
        break;
    case Waves:
        sceneWaves(im, rng);
        break;
    case Winter:
        sceneWinter(im, rng);
        break;
    // Cat has no case of its own, so it lands here.
    default:
        sceneCat(im, rng);
        break;
    }
}

// Indexed by the Theme value, so the rows must keep the order of the enum: Sunset is row 0 and Cat
// is row 15. Rows may differ in length, but none may be empty, because makePhoto picks an entry
// from the row's size.
const std::vector<std::vector<const char*>> captions = {
    {"sunset <3", "golden hour", "evening by the sea"},
    {"the view!", "we made it to the top", "mountain air"},
    {"good night", "starry night", "stargazing"},
    {"spring!", "for you", "picked these for you"},
    {"city lights", "night out", "downtown"},
    {"art class", "my painting :)", "modern art"},
    {"smile!", ":)", "happy face"},
    {"love you", "xoxo", "hearts!"},
    {"up up and away", "balloon day"},
    {"after the rain", "somewhere over..."},
    {"summer!", "beach day", "wish you were here"},
    {"happy birthday!", "party time", "cake!!"},
    {"northern lights", "revontulet", "cold but worth it"},
    {"good vibes", "waves", "calm"},
    {"let it snow", "winter walk", "brrr!"},
    {"meow", "the boss", "our furry friend"},
};

// Slight print look: lifted blacks, a warm or cool cast, a vignette and fine grain.
void developPrint(Image& im, Rng& rng) {
    const float fade = rng.range(0.02f, 0.07f);
    const Rgb cast = rng.chance(0.7f) ? Rgb{1.0f, 0.97f, 0.9f} : Rgb{0.96f, 0.98f, 1.0f};
    const float vignette = rng.range(0.12f, 0.25f);
    // Drawn once for the whole picture; the grain then depends on this key and the pixel's
    // position, and the loop takes nothing more from rng.
    const uint32_t key = rng.next();
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            // Offsets from the centre as fractions of the size, taken at the pixel's middle, so
            // the vignette follows the picture's proportions. In a corner the squares sum to about
            // 0.5 and the doubling makes that 1: a vignette of 0.2 leaves 0.8 there and 0.9
            // halfway along an edge.
            const float dx = (x + 0.5f) / im.w - 0.5f, dy = (y + 0.5f) / im.h - 0.5f;
            const float v = 1.0f - vignette * (dx * dx + dy * dy) * 2.0f;
            const float grain = (lattice(x, y, key) - 0.5f) * 0.035f;
            Pixel& p = im.at(x, y);
            // Clamped before toning, or an overbright highlight would swallow the tint: 1.5 times
            // 0.9 is still above full.
            Rgb c{clamp01(p.c.r), clamp01(p.c.g), clamp01(p.c.b)};
            c = (c * cast) * v;
            // Black rises to the fade while full red stays put: with a fade of 0.05, red 0 becomes
            // 0.05 and red 1 gives 0.95 + 0.05 = 1.
            c = c * (1.0f - fade) + Rgb{fade, fade * 0.95f, fade * 0.9f};
            p.c = c + Rgb{grain, grain, grain};
        }
}

// The photograph's content with a paper border, thicker at the bottom like an instant print.
Image framePrint(const Image& content, int side, int bottom, Rng& rng, FT_Face captionFace,
                 const char* caption) {
    const Rgb paper = mix(hex(0xfdfcf8), hex(0xf3ead8), rng.unit());
    // The side width also serves as the top border, so the picture starts at (side, side). A 400
    // by 300 picture with side 16 and bottom 48 gives 432 by 364.
    Image out(content.w + 2 * side, content.h + side + bottom, paper, 1.0f);
    const uint32_t key = rng.next();
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            const float n = (fbm(x * 0.05f, y * 0.05f, key, 3) - 0.5f) * 0.04f;
            out.at(x, y).c = paper + Rgb{n, n, n};
        }
    // A faint groove where the picture meets the paper.
    for (int y = side - 1; y <= side + content.h; ++y)
        for (int x = side - 1; x <= side + content.w; ++x)
            out.at(x, y).c = out.at(x, y).c * 0.82f;
    // Covers the darkened rectangle except for its one-pixel rim, which remains as the groove.
    // This copy must therefore come after it.
    for (int y = 0; y < content.h; ++y)
        for (int x = 0; x < content.w; ++x)
            out.at(side + x, side + y).c = content.at(x, y).c;
    // Without a caption or a face the bottom border stays blank.
    if (caption && captionFace) {
        const int size = std::max(13, static_cast<int>(bottom * 0.4f));
        const Mask text = renderText(captionFace, size, caption, 2);
        const Rgb ink = rng.chance(0.6f) ? hex(0x23336e) : hex(0x3a3a3a);
        const int ox = rng.chance(0.5f) ? side + static_cast<int>(bottom * 0.15f) : (out.w - text.w) / 2;
        const int oy = side + content.h + (bottom - text.h) / 2;
        stamp(out, text, ox, oy, flat(ink), 0.85f);
    }
    return out;
}

} // namespace

Image makePhoto(int number, FT_Face captionFace, Theme theme) {
    // Widened to 64 bits before multiplying, so a large photo number does not overflow int. Photo
    // 1 gets seed 7936.
    Rng rng(static_cast<uint64_t>(number) * 7919u + 17u);
    int cw, ch;
    const float shape = rng.unit();
    // Below 0.45 the picture is landscape, up to 0.75 portrait, otherwise square. The longer side
    // is drawn first and the shorter derived from it: a width of 400 at ratio 1.25 gives a height
    // of 320.
    if (shape < 0.45f) {
        cw = static_cast<int>(rng.range(380, 500));
        ch = static_cast<int>(cw / rng.range(1.25f, 1.6f));
    } else if (shape < 0.75f) {
        ch = static_cast<int>(rng.range(380, 450));
        cw = static_cast<int>(ch * rng.range(0.68f, 0.8f));
    } else {
        cw = ch = static_cast<int>(rng.range(330, 430));
    }
    Image content(cw, ch, black, 1.0f);
    Rng sceneRng(rng.next());
    drawScene(theme, content, sceneRng);
    developPrint(content, rng);
    const int side = std::max(12, static_cast<int>(std::min(cw, ch) * 0.055f));
    const int bottom = static_cast<int>(side * rng.range(2.6f, 3.4f));
    const auto& options = captions[static_cast<size_t>(theme)];
    // A null caption tells framePrint to leave the border empty.
    const char* caption = rng.chance(0.4f)
                              ? options[static_cast<size_t>(rng.below(static_cast<int>(options.size())))]
                              : nullptr;
    return framePrint(content, side, bottom, rng, captionFace, caption);
}

// Deals the themes out in turn, shuffles them with a fixed seed so the order repeats from run to
// run, then breaks up equal neighbours. With a count of 70 the first six themes come five times
// and the other ten four times. A count of zero gives an empty list.
std::vector<Theme> photoThemes(int count) {
    std::vector<Theme> themes;
    for (int i = 0; i < count; ++i)
        themes.push_back(static_cast<Theme>(i % ThemeCount));
    Rng rng(20261215);
    for (int i = count - 1; i > 0; --i)
        std::swap(themes[static_cast<size_t>(i)], themes[static_cast<size_t>(rng.below(i + 1))]);
    // A clash is swapped with the entry five places on, wrapping at the end. That can create a new
    // clash at a position this pass has already left: with 20 themes, index 18 swaps with index 3.
    // Later passes look for those.
    for (int pass = 0; pass < 8; ++pass)
        for (size_t i = 1; i < themes.size(); ++i)
            if (themes[i] == themes[i - 1]) std::swap(themes[i], themes[(i + 5) % themes.size()]);
    return themes;
}

} // namespace pictures
