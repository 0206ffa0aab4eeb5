#pragma once
// A flat triangle mesh read from the Wavefront OBJ subset the engine uses (v, vn, vt and
// f lines; everything else ignored), scaled to unit radius and centred, with an
// optional GPU copy in vertex buffer objects.
//
// Reading (parseOBJ) and building (buildMesh) touch no GL, so they run in tests and
// fuzzers; MeshBuffer and Mesh::draw need the GL context.

#include "math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace democore {

struct Vertex {
    Vector3 colour{1.0f, 1.0f, 1.0f}; // kept for effects, not sent to GL
    Vector3 position;
    Vector3 normal; // the file's, or made from the faces around it when the file gives none
    float u = 0.0f; // texture coordinate, (0, 0) when none
    float v = 0.0f;
};

struct Triangle {
    int32_t index[3] = {0, 0, 0};
    Vector3 normal; // left at (0, 0, 0)
};

struct TextureCoordinate {
    float u = 0.0f;
    float v = 0.0f;
};

// The corners of one face line: three parallel 1-based index lists (0 = absent),
// already checked against the lists read before the line.
struct Face {
    std::vector<int32_t> positions;
    std::vector<int32_t> textureCoordinates;
    std::vector<int32_t> normals;
};

class Mesh;

// The GPU copy of a mesh: positions, texture coordinates and normals in three static
// array buffers, drawn with one call.
class MeshBuffer {
  public:
    static constexpr uint32_t kNoBuffer = 0xFFFFFFFFu;

    ~MeshBuffer() = default; // buffers live with the context (release() frees them)

    // True when this GL context offers vertex buffer objects.
    static bool available();

    void create(const Mesh& mesh);
    void draw();
    void release();

    bool hasData = false;
    bool hasTextureCoordinates = false;
    bool hasNormals = false;
    int32_t vertexCount = 0;
    uint32_t positionBuffer = kNoBuffer;
    uint32_t textureCoordinateBuffer = kNoBuffer;
    uint32_t normalBuffer = kNoBuffer;
};

class Mesh {
  public:
    static constexpr int kTextured = 1;
    static constexpr int kWireframe = 2;

    Mesh() = default;
    explicit Mesh(std::string name_) : name(std::move(name_)) {}

    // Counts a drawn mesh; draws from the buffer, or in immediate mode for wireframe
    // and for meshes without a buffer.
    void draw(int flags);

    std::string name = "unnamed mesh";
    std::unique_ptr<MeshBuffer> buffer;
    std::vector<Vector3> positions;
    std::vector<TextureCoordinate> textureCoordinates;
    std::vector<Vector3> normals;
    std::vector<Face> faces;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    bool hasTextureCoordinates = false;
    int32_t skippedFaces = 0; // face lines dropped for bad or missing corners
};

// Reads OBJ lines into the mesh's position, texture-coordinate, normal and face lists.
// A UTF-8 byte-order mark at the start of the first line is skipped. Numbers read like a formatted stream read (leading '+' allowed, trailing text
// ignored); a field that cannot be read, or is not finite, is 0. Rules for bad input:
// - v/vn with five words divide by w, unless w is 0 or the quotient is not finite
//   (then the point is kept undivided);
// - a face needs three corners, each with a readable, non-zero position index; a
//   negative index counts back from the last entry read so far; an index outside the
//   entries read so far drops the face (counted in skippedFaces) - except the normal
//   index of the p/t form, which doubles the texture index and is simply absent when
//   no such normal exists.
void parseOBJ(const std::vector<std::string>& lines, Mesh& mesh);

// Turns the faces into vertices and triangles (a face of n corners is a fan of n - 2
// triangles around its first corner), logs "  mesh contains N vertices and M triangles",
// scales the positions to unit radius (skipped when every vertex is at the origin) and
// centres them on their average. A corner without a normal in the file gets the unit
// sum of the normals of the faces around its position, each weighted by its area (its
// own face's normal where they cancel out; (0, 0, 0) for a face without area); normals
// from the file are kept as read.
void buildMesh(Mesh& mesh);

} // namespace democore
