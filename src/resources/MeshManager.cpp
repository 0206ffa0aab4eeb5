/*
 * Keeps named mesh settings and materials in two maps, where setting a name again assigns over the
 * existing record.
 */
#include "resources/MeshManager.h"

#include "core/Log.h"

namespace democore {

MeshManager& MeshManager::instance() {
    // The manager is never deleted, so it remains usable while other static objects are being
    // destroyed at exit.
    static MeshManager* manager = new MeshManager();
    return *manager;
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
    // Pointers handed out by the getters dangle after this, unlike after an overwrite.
    meshSettings_.clear();
    materials_.clear();
}

} // namespace democore
