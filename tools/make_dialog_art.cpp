// Draws the start-up dialog's artwork: the top picture (plasma with hearts), the
// emblem beside the check boxes and the window icon, written as PNG files into
// data/dialog/ (never data/graphics/, which is loaded as textures).
//
// Usage: make_dialog_art [output directory]   (default: data/dialog)

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Pastes `top` over `base` with its alpha.
Rgba over(const Rgba& base, const Rgba& top) {
    const float a = top.a + base.a * (1.0f - top.a);
    if (a <= 0.0f) return {0, 0, 0, 0};
    auto channel = [&](float t, float b) { return (t * top.a + b * base.a * (1.0f - top.a)) / a; };
    return {channel(top.r, base.r), channel(top.g, base.g), channel(top.b, base.b), a};
}

// Inside test of the classic heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y upwards,
// the shape spans about x -1.14..1.14, y -1..1.25. Returns a signed closeness value.
float heart(float x, float y) {
    const float a = x * x + y * y - 1.0f;
    return a * a * a - x * x * y * y * y;
}

float plasma(float x, float y) {
    const float v = std::sin(x * 9.0f) + std::sin((y * 7.0f + x * 4.0f)) +
                    std::sin(std::sqrt((x - 0.3f) * (x - 0.3f) * 90.0f + (y - 0.6f) * (y - 0.6f) * 90.0f)) +
                    std::sin(std::sqrt(x * x * 40.0f + y * y * 60.0f) + 1.3f);
    return v * 0.25f;
}

// A picture drawn by a function of normalised coordinates (0..1, y downwards),
// 4 x 4 samples per pixel.
using Shader = std::function<Rgba(float u, float v)>;

std::vector<uint8_t> render(int width, int height, const Shader& shader) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    constexpr int grid = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    const float u = (x + (sx + 0.5f) / grid) / width;
                    const float v = (y + (sy + 0.5f) / grid) / height;
                    const Rgba c = shader(u, v);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            const float alpha = sum.a / (grid * grid);
            auto byte = [](float f) {
                return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
            };
            out[0] = byte(sum.a > 0 ? sum.r / sum.a : 0);
            out[1] = byte(sum.a > 0 ? sum.g / sum.a : 0);
            out[2] = byte(sum.a > 0 ? sum.b / sum.a : 0);
            out[3] = byte(alpha);
        }
    }
    return pixels;
}

bool savePng(const std::string& path, int width, int height, std::vector<uint8_t>& pixels) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = ilTexImage(width, height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data()) == IL_TRUE;
    // Our rows are top first; an image with its origin at the lower left needs them reversed.
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) {
        const size_t row = static_cast<size_t>(width) * 4;
        std::vector<uint8_t> flipped(pixels.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(&pixels[(height - 1 - y) * row], row, &flipped[y * row]);
        ok = ilTexImage(width, height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, flipped.data()) == IL_TRUE;
    }
    ok = ok && ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!ok) std::fprintf(stderr, "make_dialog_art: cannot write %s\n", path.c_str());
    return ok;
}

const Rgba deepViolet{0.16f, 0.03f, 0.22f, 1};
const Rgba magenta{0.78f, 0.12f, 0.45f, 1};
const Rgba rose{1.0f, 0.45f, 0.62f, 1};
const Rgba cream{1.0f, 0.93f, 0.85f, 1};
const Rgba heartRed{0.86f, 0.06f, 0.18f, 1};

Rgba plasmaColour(float u, float v) {
    const float p = plasma(u, v) * 0.5f + 0.5f; // 0..1
    return p < 0.5f ? mix(deepViolet, magenta, p * 2.0f) : mix(magenta, rose, (p - 0.5f) * 2.0f);
}

// A heart centred at (cx, cy) with half-width `size` (normalised units, y downwards),
// with a soft glow and a highlight.
Rgba heartLayer(float u, float v, float cx, float cy, float size, float aspect, const Rgba& colour) {
    const float x = (u - cx) / size * aspect * 1.14f;
    const float y = -(v - cy) / size * 1.14f + 0.1f;
    const float h = heart(x, y);
    if (h <= 0.0f) {
        // Lighter towards the upper left, like a rounded sweet.
        const float shade = std::clamp(0.55f - 0.35f * x + 0.3f * y, 0.0f, 1.0f);
        Rgba c = mix(colour, cream, shade * 0.45f);
        const float spot = (x + 0.45f) * (x + 0.45f) + (y - 0.55f) * (y - 0.55f);
        if (spot < 0.03f) c = mix(c, cream, 0.8f);
        return c;
    }
    const float glow = std::exp(-h * 6.0f) * 0.55f;
    return {1.0f, 0.8f, 0.85f, glow};
}

Rgba topPicture(float u, float v) {
    constexpr float aspect = 186.0f / 179.0f;
    Rgba c = plasmaColour(u, v);
    // Small hearts drifting across the plasma.
    const float smallHearts[][3] = {{0.14f, 0.18f, 0.07f}, {0.86f, 0.16f, 0.06f}, {0.10f, 0.80f, 0.05f},
                                    {0.88f, 0.78f, 0.08f}, {0.50f, 0.09f, 0.04f}, {0.30f, 0.92f, 0.04f},
                                    {0.72f, 0.93f, 0.045f}};
    for (const auto& s : smallHearts) {
        Rgba small = heartLayer(u, v, s[0], s[1], s[2], aspect, rose);
        small.a *= 0.8f;
        c = over(c, small);
    }
    c = over(c, heartLayer(u, v, 0.5f, 0.5f, 0.30f, aspect, heartRed));
    // Darker edges frame the picture.
    const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
    const float vignette = std::clamp(edge * 8.0f, 0.0f, 1.0f);
    return mix({0.05f, 0.0f, 0.08f, 1}, c, 0.55f + 0.45f * vignette);
}

// A round medallion with rays and a heart.
Rgba emblem(float u, float v, float heartSize) {
    const float x = u - 0.5f;
    const float y = v - 0.5f;
    const float r = std::sqrt(x * x + y * y);
    Rgba c{0, 0, 0, 0};
    if (r < 0.48f) {
        const float angle = std::atan2(y, x);
        const float rays = 0.5f + 0.5f * std::cos(angle * 12.0f);
        c = mix(deepViolet, magenta, std::clamp(rays * (1.0f - r * 1.6f) + 0.25f, 0.0f, 1.0f));
        if (r > 0.43f) c = cream;
    } else if (r < 0.5f) {
        c = {cream.r, cream.g, cream.b, (0.5f - r) / 0.02f};
    }
    return over(c, heartLayer(u, v, 0.5f, 0.52f, heartSize, 1.0f, heartRed));
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "data/dialog";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);

    struct Output {
        const char* name;
        int width;
        int height;
        Shader shader;
    };
    const Output outputs[] = {
        {"picture.png", 186, 179, topPicture},
        {"emblem.png", 74, 75, [](float u, float v) { return emblem(u, v, 0.27f); }},
        {"icon.png", 48, 48, [](float u, float v) { return emblem(u, v, 0.32f); }},
    };
    bool ok = true;
    for (const Output& out : outputs) {
        std::vector<uint8_t> pixels = render(out.width, out.height, out.shader);
        const std::string path = dir + "/" + out.name;
        if (savePng(path, out.width, out.height, pixels))
            std::printf("%s %dx%d\n", path.c_str(), out.width, out.height);
        else
            ok = false;
    }
    return ok ? 0 : 1;
}
