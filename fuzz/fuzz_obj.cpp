// Feeds arbitrary bytes to the OBJ reader as a mesh file, split into lines the way the
// file reader does, then builds the mesh (no GL) and checks what it built.

#include "base/Log.h"
#include "FuzzSupport.h"
#include "resources/Mesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace democore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzing::quietLog();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = fuzzing::inputLines(data, size, false);

    Mesh mesh("fuzz.obj");
    parseOBJ(lines, mesh);
    buildMesh(mesh);

    // Three vertices per triangle, each index inside the vertex list, every position
    // finite and inside the unit sphere once centred (at most 2 from the origin), every
    // normal finite (made ones of unit length or none).
    if (mesh.vertices.size() != mesh.triangles.size() * 3) std::abort();
    for (const Triangle& triangle : mesh.triangles)
        for (int32_t index : triangle.index)
            if (index < 0 || static_cast<size_t>(index) >= mesh.vertices.size()) std::abort();
    for (const Vertex& vertex : mesh.vertices) {
        const Vector3& p = vertex.position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
        if (p.length() > 2.0001f) std::abort();
        const Vector3& n = vertex.normal;
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) std::abort();
    }
    return 0;
}
