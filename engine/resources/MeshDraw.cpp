// The GL side of meshes: vertex buffer objects and drawing.

#include "base/Log.h"
#include "resources/Mesh.h"
#include "resources/RenderStatistics.h"

#include <GL/glew.h>

namespace democore {

// GLEW keeps each entry point in a function pointer that stays null until GLEW has been
// initialised on a context offering it, so this also answers false before that.
bool MeshBuffer::available() {
    return glGenBuffersARB != nullptr && glBindBufferARB != nullptr && glBufferDataARB != nullptr &&
           glDeleteBuffersARB != nullptr;
}

// Unrolls the indexed triangles into flat arrays, three corners per triangle, so draw() needs no
// index buffer: 2 triangles give 6 vertices, 18 position floats, 18 normal floats and 12 texture
// floats. New buffer names overwrite the stored ones, so call release() before filling the same
// object again.
void MeshBuffer::create(const Mesh& mesh) {
    hasTextureCoordinates = mesh.hasTextureCoordinates;
    // Tested before available(), so the message appears even where buffer objects are missing.
    // Both early returns leave hasData false on a new object, which is what draw() checks.
    if (mesh.triangles.empty()) {
        logMessage("    Trying to create a VBO with no data for mesh " + mesh.name + "!");
        return;
    }
    if (!available()) return;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texture;
    positions.reserve(mesh.triangles.size() * 9);
    normals.reserve(mesh.triangles.size() * 9);
    texture.reserve(mesh.triangles.size() * 6);
    for (const Triangle& triangle : mesh.triangles) {
        for (int32_t index : triangle.index) {
            // Triangle indices are 0-based into vertices, unlike the 1-based lists in Face, and
            // are used here without a range check.
            const Vertex& v = mesh.vertices[index];
            positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
            normals.insert(normals.end(), {v.normal.x, v.normal.y, v.normal.z});
            texture.insert(texture.end(), {v.u, v.v});
        }
    }
    vertexCount = static_cast<int32_t>(mesh.triangles.size() * 3);

    GLuint names[3] = {0, 0, 0};
    glGenBuffersARB(3, names);
    positionBuffer = names[0];
    textureCoordinateBuffer = names[1];
    normalBuffer = names[2];
    auto fill = [](GLuint name, const std::vector<float>& data) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
        glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(data.size() * sizeof(float)),
                        data.data(), GL_STATIC_DRAW_ARB);
    };
    fill(positionBuffer, positions);
    fill(textureCoordinateBuffer, texture);
    fill(normalBuffer, normals);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    hasData = true;
    hasNormals = true;
}

void MeshBuffer::draw() {
    if (!hasData) {
        logMessage("trying to render a VBO that has no vertices");
        return;
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, positionBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With an array buffer bound, the pointer argument is a byte offset into it, so null means its
    // start. Each pointer call captures the buffer bound at that moment, hence the bind before
    // each one.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, textureCoordinateBuffer);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    if (hasNormals) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, normalBuffer);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, nullptr);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    // Depth testing stays on and blending stays off after the call; a caller that blends must
    // enable it again.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // Client arrays drawn later from memory must not read through this buffer.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void MeshBuffer::release() {
    if (!available()) return;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    // create() generates the three names together, so testing one covers them all. Resetting them
    // below makes a second release() delete nothing.
    if (positionBuffer != kNoBuffer) {
        const GLuint names[3] = {positionBuffer, textureCoordinateBuffer, normalBuffer};
        glDeleteBuffersARB(3, names);
    }
    positionBuffer = textureCoordinateBuffer = normalBuffer = kNoBuffer;
    hasData = false;
}

void Mesh::draw(int flags) {
    ++renderStatistics().meshesDrawn;
    // The buffer path returns before GL_TEXTURE_2D is touched, so there the caller's texture state
    // applies and kTextured has no effect.
    if (buffer && !(flags & kWireframe)) {
        buffer->draw();
        return;
    }
    glEnable(GL_DEPTH_TEST);
    const bool textured = (flags & kTextured) != 0;
    if (textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    const bool wireframe = (flags & kWireframe) != 0;
    // Polygon mode is global GL state and cannot change between glBegin and glEnd, so it is set
    // before the batch and put back to filled after it.
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    for (const Triangle& triangle : triangles) {
        for (int32_t index : triangle.index) {
            const Vertex& v = vertices[index];
            // glVertex3f emits the corner with the current texture coordinate and normal, so both
            // must be set before it.
            if (textured) glTexCoord2f(v.u, v.v);
            glNormal3f(v.normal.x, v.normal.y, v.normal.z);
            glVertex3f(v.position.x, v.position.y, v.position.z);
        }
    }
    glEnd();
    if (wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

} // namespace democore
