#pragma once
// The picture families of make_pictures: the photographs' scenes (landscapes in
// Landscapes.cpp, keepsakes in Keepsakes.cpp), the photographs themselves (Photos.cpp) and
// the title card and sprites (Sprites.cpp).

#include "Canvas.h"

#include <vector>

namespace pictures {

// ---- the photographs' scenes (each fills the whole picture) -----------------------------------

enum Theme {
    Sunset,
    Mountains,
    Night,
    Flowers,
    City,
    Abstract,
    Smiley,
    Hearts,
    Balloons,
    Rainbow,
    Beach,
    Cake,
    Aurora,
    Waves,
    Winter,
    Cat,
    ThemeCount
};

// Landscapes.cpp
void sceneSunset(Image& im, Rng& rng);
void sceneMountains(Image& im, Rng& rng);
void sceneNight(Image& im, Rng& rng);
void sceneCity(Image& im, Rng& rng);
void sceneRainbow(Image& im, Rng& rng);
void scenePalmBeach(Image& im, Rng& rng);
void sceneAurora(Image& im, Rng& rng);
void sceneWaves(Image& im, Rng& rng);
void sceneWinter(Image& im, Rng& rng);

// Keepsakes.cpp
void sceneFlowers(Image& im, Rng& rng);
void sceneAbstract(Image& im, Rng& rng);
void sceneSmiley(Image& im, Rng& rng);
void sceneHearts(Image& im, Rng& rng);
void sceneBalloons(Image& im, Rng& rng);
void sceneCake(Image& im, Rng& rng);
void sceneCat(Image& im, Rng& rng);

// ---- the photographs -------------------------------------------------------------------------

// A photograph of the theme, framed like an instant print, drawn from its number.
Image makePhoto(int number, FT_Face captionFace, Theme theme);
// Each theme appears four or five times; neighbours in number never share a theme.
std::vector<Theme> photoThemes(int count);

// ---- title card and sprites ------------------------------------------------------------------

Image makeTitle(FT_Face titleFace, FT_Face subtitleFace);
Image makeHeart(bool sticker);
Image makeBacon(bool face);

} // namespace pictures
