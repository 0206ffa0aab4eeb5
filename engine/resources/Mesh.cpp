#include "resources/Mesh.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/NumberChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace democore {

namespace {

// The number at the start of the text, as a formatted stream read takes it: an
// optional sign, digits, trailing text ignored. Unreadable, out of range or not finite:
// 0.
float readFloat(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    float value = 0.0f;
    const auto result = numberFromChars(first, last, value);
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return value;
}

int32_t readInt(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    int32_t value = 0;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() ? value : 0;
}

float wordAt(const std::vector<std::string>& words, size_t i) {
    return i < words.size() ? readFloat(words[i]) : 0.0f;
}

// x, y, z from words 1 to 3, divided by w when the line has exactly five words.
Vector3 readPoint(const std::vector<std::string>& words) {
    const Vector3 p(wordAt(words, 1), wordAt(words, 2), wordAt(words, 3));
    if (words.size() != 5) return p;
    const float w = readFloat(words[4]);
    if (w == 0.0f) return p;
    const Vector3 divided(p.x / w, p.y / w, p.z / w);
    if (!std::isfinite(divided.x) || !std::isfinite(divided.y) || !std::isfinite(divided.z)) return p;
    return divided;
}

constexpr int32_t kBadIndex = std::numeric_limits<int32_t>::min();

// A 1-based index into a list of `count` entries read so far: 0 stays 0 (absent),
// negative counts back from the end; outside the list: kBadIndex.
int32_t resolveIndex(int32_t index, size_t count) {
    if (index == 0) return 0;
    const int64_t resolved = index < 0 ? static_cast<int64_t>(count) + index + 1 : index;
    if (resolved < 1 || resolved > static_cast<int64_t>(count)) return kBadIndex;
    return static_cast<int32_t>(resolved);
}

// One face line into a face; false when the face cannot be drawn.
bool readFace(const std::vector<std::string>& words, const Mesh& mesh, Face& face) {
    if (words.size() < 4) return false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& corner = words[i];
        const size_t slash = corner.find('/');
        int32_t p = readInt(corner.substr(0, slash));
        int32_t t = 0;
        int32_t n = 0;
        bool normalFromTexture = false;
        if (slash != std::string::npos) {
            const std::string rest = corner.substr(slash + 1);
            const size_t second = rest.find('/');
            if (second == std::string::npos) {
                t = n = readInt(rest);
                normalFromTexture = true;
            } else {
                t = readInt(rest.substr(0, second));
                n = readInt(rest.substr(second + 1));
            }
        }
        p = resolveIndex(p, mesh.positions.size());
        t = resolveIndex(t, mesh.textureCoordinates.size());
        n = resolveIndex(n, mesh.normals.size());
        if (n == kBadIndex && normalFromTexture) n = 0;
        if (p == 0 || p == kBadIndex || t == kBadIndex || n == kBadIndex) return false;
        face.positions.push_back(p);
        face.textureCoordinates.push_back(t);
        face.normals.push_back(n);
    }
    return true;
}

} // namespace

void parseOBJ(const std::vector<std::string>& lines, Mesh& mesh) {
    std::vector<std::string> words;
    bool first = true;
    for (const std::string& line : lines) {
        words.clear();
        // Editors on Windows may start the file with a UTF-8 byte-order mark: glued to the
        // first word it would hide a "v" line and shift every face's corners.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            splitWords(line.substr(3), words);
        else
            splitWords(line, words);
        first = false;
        if (words.empty()) continue;
        const std::string& kind = words[0];
        if (kind == "v") {
            mesh.positions.push_back(readPoint(words));
        } else if (kind == "vn") {
            mesh.normals.push_back(readPoint(words));
        } else if (kind == "vt") {
            mesh.textureCoordinates.push_back({wordAt(words, 1), wordAt(words, 2)});
        } else if (kind == "f") {
            Face face;
            if (readFace(words, mesh, face))
                mesh.faces.push_back(std::move(face));
            else
                ++mesh.skippedFaces;
        }
    }
}

namespace {

// Twice the polygon's area along its normal (Newell's method), in double: the products of
// large finite coordinates overflow a float. For a triangle it is the cross product.
struct Direction {
    double x = 0.0, y = 0.0, z = 0.0;
    Direction& operator+=(const Direction& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // Unit length as a Vector3; false when there is no direction to take.
    bool unit(Vector3& out) const {
        const double length = std::sqrt(x * x + y * y + z * z);
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        out = Vector3(float(x / length), float(y / length), float(z / length));
        return true;
    }
};

Direction polygonNormal(const Mesh& mesh, const Face& face, size_t corners) {
    Direction n;
    for (size_t i = 0; i < corners; ++i) {
        const Vector3& a = mesh.positions[static_cast<size_t>(face.positions[i] - 1)];
        const Vector3& b = mesh.positions[static_cast<size_t>(face.positions[(i + 1) % corners] - 1)];
        n.x += (double(a.y) - b.y) * (double(a.z) + b.z);
        n.y += (double(a.z) - b.z) * (double(a.x) + b.x);
        n.z += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    return n;
}

} // namespace

void buildMesh(Mesh& mesh) {
    mesh.vertices.clear();
    mesh.triangles.clear();
    // Corners the file gives no normal for get one made from the faces around their
    // position: the sum of those faces' normals, each as long as twice its area, so that
    // corners the file shares are shaded smoothly. Per built vertex: the position index
    // (0 when the file gave the normal) and the face it came from.
    std::vector<Direction> positionNormals;
    std::vector<Direction> faceNormals;
    std::vector<int32_t> vertexPosition;
    std::vector<size_t> vertexFace;
    for (const Face& face : mesh.faces) {
        // parseOBJ only keeps faces of three or more corners in range; a face filled in
        // by other code is checked again here rather than trusted.
        const size_t corners =
            std::min({face.positions.size(), face.textureCoordinates.size(), face.normals.size()});
        if (corners < 3) continue;
        bool valid = true;
        bool computeNormals = false;
        for (size_t c = 0; c < corners && valid; ++c) {
            const int32_t p = face.positions[c];
            const int32_t t = face.textureCoordinates[c];
            const int32_t n = face.normals[c];
            valid = p >= 1 && static_cast<size_t>(p) <= mesh.positions.size() && t >= 0 &&
                    static_cast<size_t>(t) <= mesh.textureCoordinates.size() && n >= 0 &&
                    static_cast<size_t>(n) <= mesh.normals.size();
            if (n == 0) computeNormals = true;
        }
        if (!valid) continue;
        const size_t faceIndex = faceNormals.size();
        faceNormals.push_back(computeNormals ? polygonNormal(mesh, face, corners) : Direction{});
        if (computeNormals && positionNormals.empty()) positionNormals.resize(mesh.positions.size());

        auto corner = [&](size_t c) {
            const int32_t p = face.positions[c];
            const int32_t t = face.textureCoordinates[c];
            const int32_t n = face.normals[c];
            Vertex vertex;
            vertex.position = mesh.positions[static_cast<size_t>(p - 1)];
            if (n > 0) vertex.normal = mesh.normals[static_cast<size_t>(n - 1)];
            if (t > 0) {
                vertex.u = mesh.textureCoordinates[static_cast<size_t>(t - 1)].u;
                vertex.v = mesh.textureCoordinates[static_cast<size_t>(t - 1)].v;
                mesh.hasTextureCoordinates = true;
            }
            vertexPosition.push_back(n > 0 ? 0 : p);
            vertexFace.push_back(faceIndex);
            const int32_t index = static_cast<int32_t>(mesh.vertices.size());
            mesh.vertices.push_back(vertex);
            return index;
        };
        // A face of more corners is a fan around its first corner (convex polygons, as
        // modelling tools write them, come out whole).
        for (size_t c = 1; c + 1 < corners; ++c) {
            Triangle triangle;
            triangle.index[0] = corner(0);
            triangle.index[1] = corner(c);
            triangle.index[2] = corner(c + 1);
            mesh.triangles.push_back(triangle);
        }
        if (computeNormals)
            for (size_t c = 0; c < corners; ++c)
                if (face.normals[c] == 0)
                    positionNormals[static_cast<size_t>(face.positions[c] - 1)] += faceNormals[faceIndex];
    }
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const int32_t p = vertexPosition[i];
        if (p == 0) continue;
        // Faces around a corner can cancel out (the two sides of a sheet): then the
        // vertex takes its own face's normal, or none for a face without area.
        Vector3& normal = mesh.vertices[i].normal;
        if (!positionNormals[static_cast<size_t>(p - 1)].unit(normal)) faceNormals[vertexFace[i]].unit(normal);
    }
    logMessage("  mesh contains " + std::to_string(mesh.vertices.size()) + " vertices and " +
               std::to_string(mesh.triangles.size()) + " triangles");
    if (mesh.vertices.empty()) return;

    // Radius and average in double: the squares of large finite floats overflow a float.
    double radius = 0.0;
    for (const Vertex& vertex : mesh.vertices) {
        const Vector3& p = vertex.position;
        radius = std::max(radius, std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
    }
    if (radius > 0.0) {
        const double scale = 1.0 / radius;
        for (Vertex& vertex : mesh.vertices) {
            Vector3& p = vertex.position;
            p = Vector3(float(p.x * scale), float(p.y * scale), float(p.z * scale));
        }
    }
    double sum[3] = {0.0, 0.0, 0.0};
    for (const Vertex& vertex : mesh.vertices) {
        sum[0] += vertex.position.x;
        sum[1] += vertex.position.y;
        sum[2] += vertex.position.z;
    }
    const double count = static_cast<double>(mesh.vertices.size());
    const Vector3 centre(float(sum[0] / count), float(sum[1] / count), float(sum[2] / count));
    for (Vertex& vertex : mesh.vertices)
        vertex.position -= centre;
}

} // namespace democore
