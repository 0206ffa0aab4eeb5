#pragma once
// The registry of meshes loaded from data/meshes/ (keyed by lower-case file name) and
// of the mesh settings and materials that the script defines, keyed by the name given
// in their blocks. Registering a settings or material name again overwrites its record
// in place, so a record's address stays valid across script reloads.

#include "resources/Material.h"
#include "resources/Mesh.h"

#include <map>
#include <memory>
#include <string>

namespace democore {

// How a mesh is meant to be prepared and drawn (from a script "mesh" block).
struct MeshSettings {
    bool usevbo = true;
    bool autotexture = false;
    bool usefacenormals = false;
    bool calculatenormals = false;
    bool retain = false;
    std::string texture; // texture name, empty for none

    bool operator==(const MeshSettings&) const = default;
};

// The directory every mesh is loaded from.
inline constexpr const char* kMeshDirectory = "data/meshes/";

class MeshManager {
  public:
    static MeshManager& instance();

    // Loads every .obj file of the directory and registers it under its file name;
    // .msh names are registered without a mesh, other files are logged and skipped.
    void loadMeshes(const std::string& directory = kMeshDirectory);
    // Reads, builds and (with a GL context that has buffer objects) uploads one OBJ
    // file; null when the file cannot be read.
    static std::unique_ptr<Mesh> loadOBJ(const std::string& path);

    void setMesh(const std::string& name, std::unique_ptr<Mesh> mesh);
    // The mesh, or null after "Cannot find mesh " + name + "!".
    Mesh* getMesh(const std::string& name);
    const std::map<std::string, std::unique_ptr<Mesh>>& meshes() const { return meshes_; }

    void setMeshSettings(const std::string& name, const MeshSettings& settings);
    // The settings of that name, or null (silently).
    const MeshSettings* getMeshSettings(const std::string& name) const;

    void setMaterial(const std::string& name, const Material& material);
    // The material, or null after "Cannot find material " + name + "!".
    Material* getMaterial(const std::string& name);

    const std::map<std::string, MeshSettings>& meshSettings() const { return meshSettings_; }
    const std::map<std::string, Material>& materials() const { return materials_; }

    // Forgets every record and mesh without GL calls (tests and tools: the context the
    // buffers belonged to may be gone).
    void clear();

  private:
    MeshManager() = default;
    std::map<std::string, MeshSettings> meshSettings_;
    std::map<std::string, Material> materials_;
    std::map<std::string, std::unique_ptr<Mesh>> meshes_;
};

} // namespace democore
