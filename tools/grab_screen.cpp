// Grabs the X screen (or one rectangle of it) and prints what it holds; optionally
// writes it as a PNG. Used by the end-to-end tests to check that a running production
// draws a real picture, and to take the README's screenshots from real runs.
//
// Usage: grab_screen [--region X Y W H] [--near R G B TOLERANCE] [--png FILE]
// Prints one line: "size W H mean R G B luma L stddev S colours N near M"
// (N = distinct colours after dropping the two low bits of each channel; M = pixels whose
// every channel lies within TOLERANCE of the --near colour, 0 without one).
// Exit code 1 when the display cannot be opened or the grab fails.

#include <IL/il.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

int channelShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

bool writePng(const std::string& path, int width, int height, std::vector<uint8_t>& rgba) {
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // DevIL stores rows bottom first by default; the grab is top first.
    std::vector<uint8_t> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * row], &rgba[static_cast<size_t>(y) * row],
                    row);
    ilTexImage(width, height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, flipped.data());
    ilEnable(IL_FILE_OVERWRITE);
    const bool ok = ilSaveImage(path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    int rx = 0, ry = 0, rw = -1, rh = -1;
    int nearColour[3] = {0, 0, 0}, tolerance = -1;
    std::string png;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--region" && i + 4 < argc) {
            rx = std::atoi(argv[i + 1]);
            ry = std::atoi(argv[i + 2]);
            rw = std::atoi(argv[i + 3]);
            rh = std::atoi(argv[i + 4]);
            i += 4;
        } else if (arg == "--near" && i + 4 < argc) {
            for (int c = 0; c < 3; ++c)
                nearColour[c] = std::atoi(argv[i + 1 + c]);
            tolerance = std::atoi(argv[i + 4]);
            i += 4;
        } else if (arg == "--png" && i + 1 < argc) {
            png = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: grab_screen [--region X Y W H] [--near R G B TOLERANCE] [--png FILE]\n");
            return 2;
        }
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "grab_screen: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    if (rw < 0) rw = attributes.width - rx;
    if (rh < 0) rh = attributes.height - ry;
    if (rx < 0 || ry < 0 || rw < 1 || rh < 1 || rx + rw > attributes.width || ry + rh > attributes.height) {
        std::fprintf(stderr, "grab_screen: region outside the %dx%d screen\n", attributes.width,
                     attributes.height);
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, root, rx, ry, static_cast<unsigned>(rw), static_cast<unsigned>(rh),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "grab_screen: the grab failed\n");
        XCloseDisplay(display);
        return 1;
    }

    const int rs = channelShift(image->red_mask), gs = channelShift(image->green_mask),
              bs = channelShift(image->blue_mask);
    std::vector<uint8_t> rgba(static_cast<size_t>(rw) * rh * 4);
    std::unordered_set<uint32_t> colours;
    double sum[3] = {0, 0, 0}, lumaSum = 0, lumaSquares = 0;
    size_t near = 0;
    for (int y = 0; y < rh; ++y) {
        for (int x = 0; x < rw; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const uint8_t r = static_cast<uint8_t>((p & image->red_mask) >> rs);
            const uint8_t g = static_cast<uint8_t>((p & image->green_mask) >> gs);
            const uint8_t b = static_cast<uint8_t>((p & image->blue_mask) >> bs);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * rw + x) * 4];
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = 255;
            sum[0] += r;
            sum[1] += g;
            sum[2] += b;
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            lumaSum += luma;
            lumaSquares += luma * luma;
            if (tolerance >= 0 && std::abs(r - nearColour[0]) <= tolerance &&
                std::abs(g - nearColour[1]) <= tolerance && std::abs(b - nearColour[2]) <= tolerance)
                ++near;
            colours.insert((uint32_t(r >> 2) << 12) | (uint32_t(g >> 2) << 6) | uint32_t(b >> 2));
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);

    const double n = static_cast<double>(rw) * rh;
    const double mean = lumaSum / n;
    const double stddev = std::sqrt(std::max(0.0, lumaSquares / n - mean * mean));
    std::printf("size %d %d mean %.1f %.1f %.1f luma %.1f stddev %.1f colours %zu near %zu\n", rw, rh,
                sum[0] / n, sum[1] / n, sum[2] / n, mean, stddev, colours.size(), near);
    if (!png.empty() && !writePng(png, rw, rh, rgba)) {
        std::fprintf(stderr, "grab_screen: cannot write %s\n", png.c_str());
        return 1;
    }
    return 0;
}
