#include "resources/Light.h"
#include "resources/Mesh.h"
#include "resources/MeshManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace democore;
using testsupport::LogCapture;

namespace {

const std::string kFixtures = std::string(TEST_SOURCE_DIR) + "/tests/fixtures/meshes/";

Mesh parsed(const std::vector<std::string>& lines) {
    Mesh mesh("test");
    parseOBJ(lines, mesh);
    return mesh;
}

void expectVector(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Six positions, texture coordinates and normals for the face cases.
std::vector<std::string> sixOfEach() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        lines.push_back("v " + n + " 0 0");
        lines.push_back("vt 0." + n + " 0");
        lines.push_back("vn 0 " + n + " 0");
    }
    return lines;
}

} // namespace

TEST(MeshParseTest, PointLines) {
    struct Case {
        std::string line;
        Vector3 expected;
    };
    const Case cases[] = {
        {"v 2 4 6 2", {1, 2, 3}},            // five words: divided by w
        {"v 2 4 6", {2, 4, 6}},              // four words: w is 1
        {"v 2 4 6 2 9", {2, 4, 6}},          // six words: w is 1
        {"v 1 2 3 0", {1, 2, 3}},            // w = 0: kept undivided
        {"v 3e38 1 1 1e-38", {3e38f, 1, 1}}, // quotient not finite: kept undivided
        {"v 1 2", {1, 2, 0}},                // missing numbers are 0
        {"v", {0, 0, 0}},                    //
        {"v +1.5abc -2 x", {1.5f, -2, 0}},   // trailing text ignored, unreadable is 0
        {"v 1e39 nan inf", {0, 0, 0}},       // out of range and not finite are 0
        {"  v\t7 8 9  ", {7, 8, 9}},         // white space around words
    };
    for (const Case& c : cases) {
        const Mesh mesh = parsed({c.line});
        ASSERT_EQ(mesh.positions.size(), 1u) << c.line;
        expectVector(mesh.positions[0], c.expected, c.line);
        const Mesh normals = parsed({"vn" + c.line.substr(c.line.find('v') + 1)});
        ASSERT_EQ(normals.normals.size(), 1u) << c.line;
        expectVector(normals.normals[0], c.expected, "vn: " + c.line);
    }
    const Mesh texture = parsed({"vt 0.25 0.75 0.5", "vt 0.5", "# v 1 1 1", "g group", "", "usemtl red"});
    ASSERT_EQ(texture.textureCoordinates.size(), 2u);
    EXPECT_FLOAT_EQ(texture.textureCoordinates[0].u, 0.25f);
    EXPECT_FLOAT_EQ(texture.textureCoordinates[0].v, 0.75f);
    EXPECT_FLOAT_EQ(texture.textureCoordinates[1].v, 0.0f);
    EXPECT_TRUE(texture.positions.empty());
}

// A byte-order mark before the first line is not part of its first word.
TEST(MeshParseTest, ByteOrderMarkIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::vector<std::string> lines;
        size_t positions;
        Vector3 first;
    };
    const Case cases[] = {
        {{bom + "v 1 2 3", "v 4 5 6", "v 7 8 9", "f 1 2 3"}, 3, {1, 2, 3}},
        {{bom + "# exported", "v 1 2 3", "v 4 5 6", "v 7 8 9", "f 1 2 3"}, 3, {1, 2, 3}},
        {{bom, "v 1 2 3", "v 4 5 6", "v 7 8 9", "f 1 2 3"}, 3, {1, 2, 3}},
        // Only at the start of the file: elsewhere the marked word is unknown.
        {{"v 1 2 3", bom + "v 4 5 6", "v 7 8 9", "v 1 1 1", "f 1 2 3"}, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const Mesh mesh = parsed(c.lines);
        ASSERT_EQ(mesh.positions.size(), c.positions) << c.lines[0];
        expectVector(mesh.positions[0], c.first, c.lines[0]);
        ASSERT_EQ(mesh.faces.size(), 1u) << c.lines[0];
        EXPECT_EQ(mesh.faces[0].positions, (std::vector<int32_t>{1, 2, 3})) << c.lines[0];
    }
}

TEST(MeshParseTest, FaceLines) {
    struct Case {
        std::string line;
        bool kept;
        std::vector<int32_t> p, t, n;
    };
    const Case cases[] = {
        {"f 1 2 3", true, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
        {"f 1/2 3/4 5/6", true, {1, 3, 5}, {2, 4, 6}, {2, 4, 6}}, // p/t: t doubles as n
        {"f 1/2/3 2/3/4 3/4/5 4/5/6", true, {1, 2, 3, 4}, {2, 3, 4, 5}, {3, 4, 5, 6}},
        {"f 1//6 2//5 3//4", true, {1, 2, 3}, {0, 0, 0}, {6, 5, 4}},
        {"f 1/x/2 2//2 3/3/", true, {1, 2, 3}, {0, 0, 3}, {2, 2, 0}},
        {"f -1 -2 -6", true, {6, 5, 1}, {0, 0, 0}, {0, 0, 0}}, // relative to the last read
        {"f -1/-1/-1 1 2", true, {6, 1, 2}, {6, 0, 0}, {6, 0, 0}},
        {"f +1 2abc 3", true, {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
        {"f 1 2", false, {}, {}, {}},             // fewer than three corners
        {"f", false, {}, {}, {}},                 //
        {"f 0 1 2", false, {}, {}, {}},           // position 0
        {"f a 1 2", false, {}, {}, {}},           // unreadable position
        {"f /1 2 3", false, {}, {}, {}},          // empty position
        {"f 1 2 7", false, {}, {}, {}},           // out of range
        {"f -7 1 2", false, {}, {}, {}},          // relative, before the first
        {"f 1/7/1 2 3", false, {}, {}, {}},       // texture index out of range
        {"f 1//7 2 3", false, {}, {}, {}},        // normal index out of range
        {"f 99999999999 1 2", false, {}, {}, {}}, // does not fit: unreadable
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = sixOfEach();
        lines.push_back(c.line);
        const Mesh mesh = parsed(lines);
        ASSERT_EQ(mesh.faces.size(), c.kept ? 1u : 0u) << c.line;
        EXPECT_EQ(mesh.skippedFaces, c.kept ? 0 : 1) << c.line;
        if (!c.kept) continue;
        EXPECT_EQ(mesh.faces[0].positions, c.p) << c.line;
        EXPECT_EQ(mesh.faces[0].textureCoordinates, c.t) << c.line;
        EXPECT_EQ(mesh.faces[0].normals, c.n) << c.line;
    }

    // The p/t form with no normal of that number: the texture index stands, no normal.
    const Mesh noNormals =
        parsed({"v 0 0 0", "v 1 0 0", "v 0 1 0", "vt 0 0", "vt 1 0", "vt 0 1", "vn 0 0 1", "f 1/1 2/2 3/3"});
    ASSERT_EQ(noNormals.faces.size(), 1u);
    EXPECT_EQ(noNormals.faces[0].textureCoordinates, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(noNormals.faces[0].normals, (std::vector<int32_t>{1, 0, 0}));

    // Indices refer to what was read before the face line.
    const Mesh forward = parsed({"v 0 0 0", "f 1 2 3", "v 1 0 0", "v 0 1 0", "f 1 2 3"});
    EXPECT_EQ(forward.faces.size(), 1u);
    EXPECT_EQ(forward.skippedFaces, 1);
}

TEST(MeshBuildTest, QuadCubeIsTwoTrianglesPerFace) {
    LogCapture log;
    auto mesh = MeshManager::loadOBJ(kFixtures + "Teapot.OBJ");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, kFixtures + "Teapot.OBJ");
    EXPECT_EQ(mesh->triangles.size(), 12u);
    EXPECT_EQ(mesh->vertices.size(), 36u);
    EXPECT_TRUE(mesh->hasTextureCoordinates);
    for (size_t k = 0; k < mesh->triangles.size(); ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mesh->triangles[k].index[c], int32_t(3 * k + c));
    // First face: corners 1, 4, 3, 2 of the cube, normal (0, 0, -1), texture 1, 4, 3, 2;
    // its triangles are 1, 4, 3 and 1, 3, 2.
    const Vertex& corner = mesh->vertices[1];
    expectVector(corner.normal, {0, 0, -1}, "normal as read, not normalised or generated");
    EXPECT_FLOAT_EQ(corner.u, 0.0f);
    EXPECT_FLOAT_EQ(corner.v, 1.0f);
    expectVector(corner.colour, {1, 1, 1}, "colour");
    expectVector(mesh->vertices[3].position, mesh->vertices[0].position, "second triangle starts at corner 1");
    expectVector(mesh->vertices[4].position, mesh->vertices[2].position, "then corner 3");
    EXPECT_FLOAT_EQ(mesh->vertices[5].u, 1.0f); // corner 2 has texture coordinate (1, 0)
    EXPECT_FLOAT_EQ(mesh->vertices[5].v, 0.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Parsing mesh " + kFixtures + "Teapot.OBJ",
                                                   "  mesh contains 36 vertices and 12 triangles"}));
    // No GL here: no buffer.
    EXPECT_EQ(mesh->buffer, nullptr);
}

// A face of n corners is a fan of n - 2 triangles around its first corner.
TEST(MeshBuildTest, FacesAreFansOverAllTheirCorners) {
    struct Case {
        std::string face;
        std::vector<int> corners; // position numbers of the built vertices, in order
    };
    const Case cases[] = {
        {"f 1 2 3", {1, 2, 3}},
        {"f 1 2 3 4", {1, 2, 3, 1, 3, 4}},
        {"f 2 3 4 5 6", {2, 3, 4, 2, 4, 5, 2, 5, 6}},
        {"f 6/6/6 5/5/5 4/4/4 3/3/3 2/2/2 1/1/1", {6, 5, 4, 6, 4, 3, 6, 3, 2, 6, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = sixOfEach();
        lines.push_back(c.face);
        Mesh mesh = parsed(lines);
        buildMesh(mesh);
        ASSERT_EQ(mesh.vertices.size(), c.corners.size()) << c.face;
        EXPECT_EQ(mesh.triangles.size(), c.corners.size() / 3) << c.face;
        // Position i is (i, 0, 0), scaled by 1 / the farthest used and centred on the
        // average: the built x differ from each other as the numbers do.
        const float scale = 1.0f / float(*std::max_element(c.corners.begin(), c.corners.end()));
        const float origin = mesh.vertices[0].position.x - float(c.corners[0]) * scale;
        for (size_t i = 0; i < c.corners.size(); ++i)
            EXPECT_NEAR(mesh.vertices[i].position.x - origin, float(c.corners[i]) * scale, 1e-5f)
                << c.face << " vertex " << i;
        // Texture coordinates and normals follow their corners into every triangle.
        if (c.face.find('/') != std::string::npos)
            for (size_t i = 0; i < c.corners.size(); ++i) {
                EXPECT_NEAR(mesh.vertices[i].u, 0.1f * float(c.corners[i]), 1e-5f) << c.face << " vertex " << i;
                EXPECT_EQ(mesh.vertices[i].normal.y, float(c.corners[i])) << c.face << " vertex " << i;
            }
    }
}

// Corners without a normal in the file get one from the faces around their position.
TEST(MeshBuildTest, NormalsAreMadeWhereTheFileHasNone) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<Vector3> expected; // per built vertex
    };
    const float a = 1.0f / std::sqrt(17.0f); // (0, 1, 4) normalised
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"one triangle, counter-clockwise", {"v 0 0 0", "v 1 0 0", "v 0 1 0", "f 1 2 3"}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
        {"clockwise faces away", {"v 0 0 0", "v 1 0 0", "v 0 1 0", "f 1 3 2"}, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
        // A large triangle facing +z and a small one facing +y share corner 1: weighted
        // by area, (0, 0, 4) + (0, 1, 0).
        {"weighted by area",
         {"v 0 0 0", "v 2 0 0", "v 0 2 0", "v 0 0 1", "v 1 0 0", "f 1 2 3", "f 1 4 5"},
         {{0, a, 4 * a}, {0, 0, 1}, {0, 0, 1}, {0, a, 4 * a}, {0, 1, 0}, {0, 1, 0}}},
        // Two faces of a fold at a right angle: the shared edge is between them.
        {"shared edge",
         {"v 0 0 0", "v 1 0 0", "v 0 1 0", "v 0 0 1", "f 1 2 3", "f 1 4 2"},
         {{0, s, s}, {0, s, s}, {0, 0, 1}, {0, s, s}, {0, 1, 0}, {0, s, s}}},
        // Both sides of one sheet cancel out at every corner: each keeps its face's.
        {"two sides of a sheet",
         {"v 0 0 0", "v 1 0 0", "v 0 1 0", "f 1 2 3", "f 1 3 2"},
         {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
        {"a face without area has none", {"v 0 0 0", "v 1 0 0", "v 2 0 0", "f 1 2 3"}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        // The file's normals stay as read (not normalised); only the corner without one
        // is made, from the whole face.
        {"file normals are kept",
         {"v 0 0 0", "v 1 0 0", "v 0 1 0", "vn 0 0 2", "vn 1 0 0", "f 1//1 2//2 3"},
         {{0, 0, 2}, {1, 0, 0}, {0, 0, 1}}},
        // Coordinates whose products overflow a float still give a direction.
        {"huge coordinates", {"v 0 0 0", "v 3e38 0 0", "v 0 3e38 0", "f 1 2 3"}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        Mesh mesh = parsed(c.lines);
        buildMesh(mesh);
        ASSERT_EQ(mesh.vertices.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            expectVector(mesh.vertices[i].normal, c.expected[i], std::string(c.what) + " vertex " + std::to_string(i));
    }
}

// A cube written with quads and without normals, as modelling tools export one, comes
// out whole and smoothly shaded: every corner's normal points away from the middle.
TEST(MeshBuildTest, QuadCubeWithoutNormalsIsWholeAndShaded) {
    LogCapture log;
    const std::string path = std::string(TEST_SOURCE_DIR) + "/tests/fixtures/quadcube.obj";
    auto mesh = MeshManager::loadOBJ(path);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Parsing mesh " + path,
                                                   "  mesh contains 36 vertices and 12 triangles"}));
    ASSERT_EQ(mesh->triangles.size(), 12u);
    EXPECT_TRUE(mesh->normals.empty());
    const float corner = 1.0f / std::sqrt(3.0f);
    for (const Vertex& v : mesh->vertices) {
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
        expectVector(v.normal, v.position.normalised(), "corner normal along the diagonal");
        EXPECT_NEAR(std::fabs(v.position.x), corner, 1e-5f); // on the unit sphere, centred
    }
    // Every side is covered: each of the six outward directions has two triangles whose
    // corners all lie on that side, together covering its whole area (2 x 2 scaled).
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            int triangles = 0;
            float area = 0.0f;
            for (const Triangle& t : mesh->triangles) {
                const Vector3 p[3] = {mesh->vertices[t.index[0]].position, mesh->vertices[t.index[1]].position,
                                      mesh->vertices[t.index[2]].position};
                auto along = [axis](const Vector3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
                if (std::fabs(along(p[0]) - sign * corner) > 1e-5f || std::fabs(along(p[1]) - sign * corner) > 1e-5f ||
                    std::fabs(along(p[2]) - sign * corner) > 1e-5f)
                    continue;
                ++triangles;
                const Vector3 n = (p[1] - p[0]).cross(p[2] - p[0]);
                EXPECT_GT(along(n) * sign, 0.0f) << "a triangle of side " << axis << " faces inwards";
                area += n.length() / 2.0f;
            }
            EXPECT_EQ(triangles, 2) << "side " << axis << " " << sign;
            EXPECT_NEAR(area, 4.0f * corner * corner, 1e-4f) << "side " << axis << " " << sign;
        }
}

TEST(MeshBuildTest, ScaleThenCentre) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<Vector3> expected;
        const char* what;
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        // Radius 10: scaled to (1, 0, 0), (0, 0.5, 0), (0, 0, 0.2), then centred.
        {{"v 10 0 0", "v 0 5 0", "v 0 0 2", "f 1 2 3"},
         {{1 - third, -0.5f * third, -0.2f * third},
          {-third, 0.5f - 0.5f * third, -0.2f * third},
          {-third, -0.5f * third, 0.2f - 0.2f * third}},
         "radius 10"},
        // Every vertex at the origin: radius 0, nothing divided.
        {{"v 0 0 0", "f 1 1 1"}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, "radius 0"},
        // Coordinates whose squares overflow a float still scale to unit radius.
        {{"v 3e38 3e38 3e38", "v -3e38 -3e38 -3e38", "v 0 0 0", "f 1 2 3"},
         {{0.57735f, 0.57735f, 0.57735f}, {-0.57735f, -0.57735f, -0.57735f}, {0, 0, 0}},
         "huge radius"},
        // A quad is two triangles, and all six corners count for the average.
        {{"v 1 0 0", "v 0 1 0", "v -1 0 0", "v 0 -1 0", "f 1 2 3 4"},
         {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}},
         "a quad"},
    };
    for (const Case& c : cases) {
        Mesh mesh = parsed(c.lines);
        buildMesh(mesh);
        ASSERT_EQ(mesh.vertices.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            expectVector(mesh.vertices[i].position, c.expected[i], c.what);
        EXPECT_FALSE(mesh.hasTextureCoordinates) << c.what;
    }
}

TEST(MeshBuildTest, BadRecordsAreNotTrusted) {
    // Faces filled in by hand with corners outside the lists are left out.
    Mesh mesh;
    mesh.positions = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.faces.push_back({{1, 2, 4}, {0, 0, 0}, {0, 0, 0}});
    mesh.faces.push_back({{1, 2, 3}, {0, 1, 0}, {0, 0, 0}});
    mesh.faces.push_back({{1, 2, 3}, {0, 0, 0}, {0, -1, 0}});
    mesh.faces.push_back({{1, 2}, {0, 0}, {0, 0}});
    mesh.faces.push_back({{3, 2, 1}, {0, 0, 0}, {0, 0, 0}});
    LogCapture log;
    buildMesh(mesh);
    EXPECT_EQ(mesh.triangles.size(), 1u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"  mesh contains 3 vertices and 1 triangles"}));

    // An empty mesh: nothing to scale or centre, the buffer says why it has no data.
    Mesh empty;
    log.clear();
    buildMesh(empty);
    MeshBuffer buffer;
    buffer.create(empty);
    EXPECT_FALSE(buffer.hasData);
    EXPECT_EQ(buffer.positionBuffer, MeshBuffer::kNoBuffer);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"  mesh contains 0 vertices and 0 triangles",
                                        "    Trying to create a VBO with no data for mesh unnamed mesh!"}));
}

TEST(MeshManagerTest, LoadMeshesRegistersEveryKindOfFile) {
    MeshManager& meshes = MeshManager::instance();
    meshes.clear();
    LogCapture log;
    meshes.loadMeshes(kFixtures);
    const std::vector<std::string> expected = {
        "non-mesh or material file ab found in graphics directory!",
        "vertex buffer objects are not available, meshes are drawn in immediate mode",
        "Parsing mesh " + kFixtures + "broken.obj",
        "  skipped 3 faces with fewer than three corners or bad indices",
        "  mesh contains 3 vertices and 1 triangles",
        "Parsing mesh " + kFixtures + "empty.obj",
        "  mesh contains 0 vertices and 0 triangles",
        "    Trying to create a VBO with no data for mesh " + kFixtures + "empty.obj!",
        "non-mesh or material file notes.txt found in graphics directory!",
        "Parsing mesh " + kFixtures + "teapot.obj",
        "  mesh contains 36 vertices and 12 triangles",
    };
    EXPECT_EQ(log.lines, expected);

    std::vector<std::string> names;
    for (const auto& entry : meshes.meshes())
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"broken.obj", "empty.obj", "model.msh", "teapot.obj"}));
    ASSERT_NE(meshes.getMesh("teapot.obj"), nullptr);
    EXPECT_EQ(meshes.getMesh("teapot.obj")->triangles.size(), 12u);
    for (const Vertex& v : meshes.getMesh("broken.obj")->vertices) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) &&
                    std::isfinite(v.position.z));
    }

    log.clear();
    EXPECT_EQ(meshes.getMesh("model.msh"), nullptr); // recognised, nothing built
    EXPECT_EQ(meshes.getMesh("Teapot.OBJ"), nullptr);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Cannot find mesh model.msh!", "Cannot find mesh Teapot.OBJ!"}));

    log.clear();
    EXPECT_EQ(MeshManager::loadOBJ(kFixtures + "missing.obj"), nullptr);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"Could not open file " + kFixtures + "missing.objfor reading"}));
    meshes.clear();
    EXPECT_TRUE(meshes.meshes().empty());
}

TEST(MeshManagerTest, MaterialAndLightDefaults) {
    const Material m;
    EXPECT_EQ(m.diffuse.r, 1.0f);
    EXPECT_EQ(m.ambient.a, 1.0f);
    EXPECT_EQ(m.specular.g, 0.0f);
    EXPECT_EQ(m.emission.a, 1.0f);
    EXPECT_EQ(m.shininess, 1.0f);
    const Light light;
    EXPECT_EQ(std::vector<float>(light.position, light.position + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(light.spotDirection, light.spotDirection + 4),
              (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(light.ambient, light.ambient + 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(light.constantAttenuation, 1.0f);
    EXPECT_EQ(light.quadraticAttenuation + light.linearAttenuation + light.spotExponent, 0.0f);
}
