// Makes the data of the feedback flow scene: the meshes in data/meshes/ (a puffy heart
// and a cube, triangles with texture coordinates and normals), and in data/graphics/
// the flow test picture (flowtest.png), a seamless 32-frame loop of tileable caustics
// (cau_001.jpg ... cau_032.jpg) and three grain pictures (kohina1.png ... kohina3.png).
// Every run writes exactly the same bytes: all randomness comes from fixed seeds.
//
// Usage: make_flow_data [data directory]   (default: data, run from the repository root)

#include <IL/il.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSize = 256;

struct Picture {
    int w = kSize;
    int h = kSize;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(static_cast<size_t>(kSize) * kSize * 4, 255);
    void set(int x, int y, double r, double g, double b, double a = 1.0) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        auto byte = [](double v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        };
        p[0] = byte(r);
        p[1] = byte(g);
        p[2] = byte(b);
        p[3] = byte(a);
    }
};

bool save(const Picture& picture, const std::string& path, bool jpeg) {
    const int channels = jpeg ? 3 : 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(picture.w) * picture.h * channels);
    for (size_t i = 0, n = static_cast<size_t>(picture.w) * picture.h; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            bytes[i * channels + c] = picture.rgba[i * 4 + c];
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const ILenum format = jpeg ? IL_RGB : IL_RGBA;
    bool ok = ilTexImage(picture.w, picture.h, 1, static_cast<ILubyte>(channels), format, IL_UNSIGNED_BYTE,
                         bytes.data()) == IL_TRUE;
    // Our rows are top first; an image whose origin is the lower left needs them reversed.
    if (ok && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) {
        const size_t row = static_cast<size_t>(picture.w) * channels;
        std::vector<uint8_t> flipped(bytes.size());
        for (int y = 0; y < picture.h; ++y)
            std::copy_n(&bytes[(picture.h - 1 - y) * row], row, &flipped[y * row]);
        ok = ilTexImage(picture.w, picture.h, 1, static_cast<ILubyte>(channels), format, IL_UNSIGNED_BYTE,
                        flipped.data()) == IL_TRUE;
    }
    if (jpeg) ilSetInteger(IL_JPG_QUALITY, 85);
    ok = ok && ilSave(jpeg ? IL_JPG : IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (ok)
        std::printf("%s %dx%d\n", path.c_str(), picture.w, picture.h);
    else
        std::fprintf(stderr, "make_flow_data: cannot write %s\n", path.c_str());
    return ok;
}

uint32_t hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

double unitHash(uint32_t x) {
    return static_cast<double>(hash(x) >> 8) / 16777216.0;
}

// Swirls of colour with sharp bands: something for the flow to smear.
Picture flowTest() {
    Picture picture;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = 2.0 * kPi * x / kSize;
            const double v = 2.0 * kPi * y / kSize;
            const double a = std::sin(3.0 * u + 2.0 * std::sin(2.0 * v));
            const double b = std::sin(4.0 * v + 2.0 * std::cos(u));
            const double band = 0.5 + 0.5 * std::sin(6.0 * (a + b));
            picture.set(x, y, 0.5 + 0.45 * a, 0.35 + 0.3 * band, 0.5 + 0.45 * b);
        }
    return picture;
}

// Light focused by a rippling water surface: bright thin lines where several waves
// meet. Every wave has a whole number of periods across the picture (it tiles) and
// turns a whole number of times over the 32 frames (the loop is seamless).
Picture caustics(int frame) {
    struct Wave {
        int kx, ky, turns;
        double phase;
    };
    static const std::array<Wave, 6> waves{{{3, 1, 1, 0.3},
                                            {-1, 3, -1, 1.7},
                                            {2, -3, 2, 4.1},
                                            {-3, -2, 1, 2.2},
                                            {4, 2, -1, 5.3},
                                            {1, -4, 1, 0.9}}};
    Picture picture;
    const double time = 2.0 * kPi * frame / 32.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double u = 2.0 * kPi * x / kSize;
            const double v = 2.0 * kPi * y / kSize;
            double light = 0.0;
            for (size_t i = 0; i + 1 < waves.size(); i += 2) {
                double s = 0.0;
                for (size_t j = i; j < i + 2; ++j) {
                    const Wave& w = waves[j];
                    s += std::sin(w.kx * u + w.ky * v + w.turns * time + w.phase);
                }
                light += std::pow(1.0 - std::abs(s) * 0.5, 6.0);
            }
            light = std::min(1.0, light * 0.8);
            picture.set(x, y, 0.05 + 0.7 * light, 0.25 + 0.7 * light, 0.35 + 0.65 * light);
        }
    return picture;
}

// Film grain: independent values per pixel and channel, around middle grey.
Picture grain(uint32_t salt) {
    Picture picture;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t i = static_cast<uint32_t>(y * kSize + x) * 3u + salt * 0x9E3779B9u;
            picture.set(x, y, unitHash(i), unitHash(i + 1), unitHash(i + 2));
        }
    return picture;
}

struct P3 {
    double x = 0, y = 0, z = 0;
    P3 operator+(const P3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    P3 operator-(const P3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    P3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const P3& o) const { return x * o.x + y * o.y + z * o.z; }
    P3 cross(const P3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    P3 unit() const {
        const double l = std::sqrt(dot(*this));
        return l > 0 ? *this * (1.0 / l) : P3{0, 0, 1};
    }
};

// A grid mesh of (columns + 1) x (rows + 1) points: positions, smooth normals from the
// faces around each point, texture coordinates over the grid, two triangles per cell.
bool writeGrid(const std::string& path, const std::string& comment, const std::vector<P3>& points,
               int columns, int rows, const P3& inside) {
    const int stride = columns + 1;
    std::vector<P3> normals(points.size());
    auto at = [&](int c, int r) { return static_cast<size_t>(r * stride + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const P3 n =
                (points[at(c + 1, r)] - points[at(c, r)]).cross(points[at(c, r + 1)] - points[at(c, r)]);
            for (size_t k : {at(c, r), at(c + 1, r), at(c, r + 1), at(c + 1, r + 1)})
                normals[k] = normals[k] + n;
        }
    // Points on a seam or pole share a position: give them the same normal.
    for (size_t i = 0; i < points.size(); ++i) {
        P3 sum;
        for (size_t j = 0; j < points.size(); ++j)
            if ((points[j] - points[i]).dot(points[j] - points[i]) < 1e-12) sum = sum + normals[j];
        P3 n = sum.unit();
        if (n.dot(points[i] - inside) < 0) n = n * -1.0;
        normals[i] = n;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "make_flow_data: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "# %s\n", comment.c_str());
    for (const P3& p : points)
        std::fprintf(out, "v %.5f %.5f %.5f\n", p.x, p.y, p.z);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            std::fprintf(out, "vt %.5f %.5f\n", static_cast<double>(c) / columns,
                         static_cast<double>(r) / rows);
    for (const P3& n : normals)
        std::fprintf(out, "vn %.5f %.5f %.5f\n", n.x, n.y, n.z);
    int faces = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const size_t a = at(c, r) + 1, b = at(c + 1, r) + 1, d = at(c, r + 1) + 1,
                         e = at(c + 1, r + 1) + 1;
            std::fprintf(out, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", a, a, a, b, b, b, e, e, e);
            std::fprintf(out, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", a, a, a, e, e, e, d, d, d);
            faces += 2;
        }
    std::fclose(out);
    std::printf("%s %zu vertices %d triangles\n", path.c_str(), points.size(), faces);
    return true;
}

// The classic heart outline, inflated: every outline point moves towards the middle as
// the surface turns from the rim to the front and back.
bool heart(const std::string& path) {
    const int columns = 48, rows = 20;
    auto outline = [](double t) {
        const double s = std::sin(t);
        return P3{16.0 * s * s * s,
                  13.0 * std::cos(t) - 5.0 * std::cos(2 * t) - 2.0 * std::cos(3 * t) - std::cos(4 * t), 0.0};
    };
    const P3 middle{0.0, 1.5, 0.0};
    std::vector<P3> points;
    for (int r = 0; r <= rows; ++r) {
        const double lat = -kPi / 2 + kPi * r / rows;
        for (int c = 0; c <= columns; ++c) {
            const P3 rim = outline(2.0 * kPi * c / columns);
            const double shrink = std::cos(lat);
            P3 p = middle + (rim - middle) * std::pow(shrink, 0.6);
            p.z = 6.0 * std::sin(lat);
            points.push_back(p);
        }
    }
    return writeGrid(path, "A puffy heart, made by tools/make_flow_data.", points, columns, rows, middle);
}

bool cube(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "# A cube of twelve triangles, made by tools/make_flow_data.\n");
    const int corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (const auto& c : corners)
        std::fprintf(out, "v %d %d %d\n", c[0], c[1], c[2]);
    std::fprintf(out, "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n");
    // Each side: its normal and its corners counter-clockwise seen from outside.
    const int sides[6][7] = {{0, 0, 1, 5, 6, 7, 8},  {0, 0, -1, 2, 1, 4, 3}, {1, 0, 0, 6, 2, 3, 7},
                             {-1, 0, 0, 1, 5, 8, 4}, {0, 1, 0, 8, 7, 3, 4},  {0, -1, 0, 1, 2, 6, 5}};
    for (const auto& s : sides)
        std::fprintf(out, "vn %d %d %d\n", s[0], s[1], s[2]);
    for (int i = 0; i < 6; ++i) {
        const int* q = &sides[i][3];
        std::fprintf(out, "f %d/1/%d %d/2/%d %d/3/%d\n", q[0], i + 1, q[1], i + 1, q[2], i + 1);
        std::fprintf(out, "f %d/1/%d %d/3/%d %d/4/%d\n", q[0], i + 1, q[2], i + 1, q[3], i + 1);
    }
    std::fclose(out);
    std::printf("%s 8 vertices 12 triangles\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "data";
    const std::string graphics = data + "/graphics";
    const std::string meshes = data + "/meshes";
    std::filesystem::create_directories(graphics);
    std::filesystem::create_directories(meshes);
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);

    bool ok = heart(meshes + "/heart.obj") && cube(meshes + "/cube.obj");
    ok = save(flowTest(), graphics + "/flowtest.png", false) && ok;
    for (int frame = 1; frame <= 32; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/cau_%03d.jpg", frame);
        ok = save(caustics(frame - 1), graphics + name, true) && ok;
    }
    for (uint32_t i = 1; i <= 3; ++i)
        ok = save(grain(i), graphics + "/kohina" + std::to_string(i) + ".png", false) && ok;
    return ok ? 0 : 1;
}
