#pragma once
// The registry of mesh settings and materials that the script defines, keyed by the
// name given in their blocks. Registering a name again overwrites its record in place,
// so a record's address stays valid across script reloads.

#include "resources/Material.h"

#include <map>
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

class MeshManager {
  public:
    static MeshManager& instance();

    void setMeshSettings(const std::string& name, const MeshSettings& settings);
    // The settings of that name, or null (silently).
    const MeshSettings* getMeshSettings(const std::string& name) const;

    void setMaterial(const std::string& name, const Material& material);
    // The material, or null after "Cannot find material " + name + "!".
    Material* getMaterial(const std::string& name);

    const std::map<std::string, MeshSettings>& meshSettings() const { return meshSettings_; }
    const std::map<std::string, Material>& materials() const { return materials_; }

    // Forgets every record (tests and tools).
    void clear();

  private:
    MeshManager() = default;
    std::map<std::string, MeshSettings> meshSettings_;
    std::map<std::string, Material> materials_;
};

} // namespace democore
