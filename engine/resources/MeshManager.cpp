/*
 * Fills and serves the name-keyed tables of meshes, mesh settings and materials. loadMeshes()
 * walks a directory and passes each OBJ path to loadOBJ(), which reads, parses, builds and uploads
 * it; setMesh() then takes ownership of the result. The lookups hand out pointers into the tables,
 * so these last only until the entry is replaced or clear() runs.
 */
#include "resources/MeshManager.h"

#include "base/FileHelpers.h"
#include "base/Log.h"

#include <vector>

namespace democore {

MeshManager& MeshManager::instance() {
    // Allocated once and never deleted, so no mesh destructor runs during program exit.
    static MeshManager* manager = new MeshManager();
    return *manager;
}

void MeshManager::loadMeshes(const std::string& directory) {
    std::vector<std::string> names;
    listDirectory(directory, names, true);
    bool toldNoBuffers = false;
    for (const std::string& name : names) {
        const std::string path = directory + name;
        // The length test keeps size() - 3 from wrapping round for shorter names. The dot is not
        // part of the comparison.
        const std::string extension = name.size() >= 3 ? name.substr(name.size() - 3) : std::string();
        if (extension == "obj") {
            if (!MeshBuffer::available() && !toldNoBuffers) {
                logMessage("vertex buffer objects are not available, meshes are drawn in immediate mode");
                toldNoBuffers = true;
            }
            std::unique_ptr<Mesh> mesh = loadOBJ(path);
            // A file that cannot be read leaves an earlier mesh of the same name in place.
            if (mesh) setMesh(name, std::move(mesh));
        } else if (extension == "msh") {
            // The null entry makes the name show up in meshes(), while getMesh() still reports it
            // as not found.
            setMesh(name, nullptr);
        } else {
            logMessage("non-mesh or material file " + name + " found in graphics directory!");
        }
    }
}

std::unique_ptr<Mesh> MeshManager::loadOBJ(const std::string& path) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, false)) return nullptr;
    auto mesh = std::make_unique<Mesh>(path);
    logMessage("Parsing mesh " + path);
    parseOBJ(lines, *mesh);
    if (mesh->skippedFaces > 0)
        logMessage("  skipped " + std::to_string(mesh->skippedFaces) +
                   " faces with fewer than three corners or bad indices");
    // Must follow parseOBJ(), whose faces it turns into triangles, and precede create(), which
    // copies those triangles and their vertices.
    buildMesh(*mesh);
    // Without buffer objects the mesh draws in immediate mode; the buffer is still made
    // so an empty mesh is reported the same way.
    auto buffer = std::make_unique<MeshBuffer>();
    buffer->create(*mesh);
    if (MeshBuffer::available()) mesh->buffer = std::move(buffer);
    return mesh;
}

void MeshManager::setMesh(const std::string& name, std::unique_ptr<Mesh> mesh) {
    // Replacing an entry destroys the old mesh, so pointers getMesh() gave out for that name
    // become invalid. Settings and materials differ: they are assigned over in place.
    meshes_[name] = std::move(mesh);
}

Mesh* MeshManager::getMesh(const std::string& name) {
    auto it = meshes_.find(name);
    // find() rather than operator[], which would insert a null entry for each unknown name.
    if (it == meshes_.end() || !it->second) {
        logMessage("Cannot find mesh " + name + "!");
        return nullptr;
    }
    return it->second.get();
}

void MeshManager::setMeshSettings(const std::string& name, const MeshSettings& settings) {
    meshSettings_[name] = settings;
}

const MeshSettings* MeshManager::getMeshSettings(const std::string& name) const {
    auto it = meshSettings_.find(name);
    return it == meshSettings_.end() ? nullptr : &it->second;
}

void MeshManager::setMaterial(const std::string& name, const Material& material) {
    materials_[name] = material;
}

Material* MeshManager::getMaterial(const std::string& name) {
    auto it = materials_.find(name);
    if (it == materials_.end()) {
        logMessage("Cannot find material " + name + "!");
        return nullptr;
    }
    return &it->second;
}

void MeshManager::clear() {
    meshSettings_.clear();
    materials_.clear();
    // The buffers belonged to a context that may be gone: forget them unreleased.
    for (auto& entry : meshes_)
        if (entry.second) entry.second->buffer.reset();
    meshes_.clear();
}

} // namespace democore
