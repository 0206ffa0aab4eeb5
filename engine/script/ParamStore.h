#pragma once
// Named parameter namespaces that the script fills and scenes read by name. Lookups
// never fail hard: a missing name is logged and read as the table's default.

#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Range.h"
#include "math/Vector3.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

class SyncTrack;

class ParamNamespace {
public:
    ParamNamespace() = default;
    // A named namespace drives each float NAME by the sync track "namespace:NAME" once that
    // track has keys.
    explicit ParamNamespace(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // Reads do not allocate (except getString, which returns a copy).
    float getFloat(std::string_view name) const;
    int32_t getInt(std::string_view name) const;
    Vector3 getVector3(std::string_view name) const;
    Color3 getColor3(std::string_view name) const;
    Color4 getColor4(std::string_view name) const;
    std::string getString(std::string_view name) const;
    bool getBool(std::string_view name) const;
    int32_t getBlendMode(std::string_view name) const;
    Range getRange(std::string_view name) const;

    // The same reads with the value to give when the name is missing: no log line then.
    float getFloat(std::string_view name, float fallback) const;
    int32_t getInt(std::string_view name, int32_t fallback) const;
    Vector3 getVector3(std::string_view name, const Vector3& fallback) const;
    Color3 getColor3(std::string_view name, const Color3& fallback) const;
    Color4 getColor4(std::string_view name, const Color4& fallback) const;
    std::string getString(std::string_view name, std::string_view fallback) const;
    bool getBool(std::string_view name, bool fallback) const;
    int32_t getBlendMode(std::string_view name, int32_t fallback) const;
    Range getRange(std::string_view name, const Range& fallback) const;

    // Whether a value of that type and name exists.
    bool hasFloat(std::string_view name) const { return floats_.find(name) != floats_.end(); }
    bool hasColor3(std::string_view name) const { return colours_.find(name) != colours_.end(); }
    bool hasColor4(std::string_view name) const { return colours4_.find(name) != colours4_.end(); }
    // The names of each type, in name order.
    std::vector<std::string> floatNames() const { return namesOf(floats_); }
    std::vector<std::string> color3Names() const { return namesOf(colours_); }
    std::vector<std::string> color4Names() const { return namesOf(colours4_); }

    // The first value of a name wins; a second add is logged and ignored.
    void addFloat(const std::string& name, float value);
    void addInt(const std::string& name, int32_t value);
    void addVector3(const std::string& name, const Vector3& value);
    void addColor3(const std::string& name, const Color3& value);
    void addColor4(const std::string& name, const Color4& value);
    void addString(const std::string& name, const std::string& value);
    void addBool(const std::string& name, bool value);
    void addBlendMode(const std::string& name, int32_t value);
    void addRange(const std::string& name, const Range& value);

    void clear();
    // Adds every value of `before` whose name this namespace lacks; returns how many.
    size_t keepMissing(const ParamNamespace& before);

private:
    template <class T> using Table = std::map<std::string, T, std::less<>>;
    template <class T> static std::vector<std::string> namesOf(const Table<T>& table) {
        std::vector<std::string> names;
        names.reserve(table.size());
        for (const auto& entry : table)
            names.push_back(entry.first);
        return names;
    }
    struct FloatParam {
        float value;
        const SyncTrack* track; // null when the name cannot be a track
    };
    std::string name_;
    Table<FloatParam> floats_;
    Table<int32_t> ints_;
    Table<Vector3> vectors_;
    Table<Color3> colours_;
    Table<Color4> colours4_;
    Table<std::string> strings_;
    Table<bool> bools_;
    Table<int32_t> blendModes_;
    Table<Range> ranges_;
};

class ParamStore {
public:
    static ParamStore& instance();

    // Lower-cases the name; the namespace need not exist yet.
    void useNamespace(std::string_view name);
    const std::string& currentNamespace() const { return currentNamespace_; }

    // Namespace given explicitly (used unchanged, created silently when missing).
    void addFloat(const std::string& ns, const std::string& name, float value);
    void addInt(const std::string& ns, const std::string& name, int32_t value);
    void addVector3(const std::string& ns, const std::string& name, const Vector3& value);
    void addColor3(const std::string& ns, const std::string& name, const Color3& value);
    void addColor4(const std::string& ns, const std::string& name, const Color4& value);
    void addString(const std::string& ns, const std::string& name, const std::string& value);
    void addBool(const std::string& ns, const std::string& name, bool value);
    void addBlendMode(const std::string& ns, const std::string& name, int32_t value);
    void addRange(const std::string& ns, const std::string& name, const Range& value);

    float getFloat(std::string_view ns, std::string_view name);
    int32_t getInt(std::string_view ns, std::string_view name);
    Vector3 getVector3(std::string_view ns, std::string_view name);
    Color3 getColor3(std::string_view ns, std::string_view name);
    Color4 getColor4(std::string_view ns, std::string_view name);
    std::string getString(std::string_view ns, std::string_view name);
    bool getBool(std::string_view ns, std::string_view name);
    int32_t getBlendMode(std::string_view ns, std::string_view name);
    Range getRange(std::string_view ns, std::string_view name);

    // From the current namespace.
    float getFloat(std::string_view name);
    int32_t getInt(std::string_view name);
    Vector3 getVector3(std::string_view name);
    Color3 getColor3(std::string_view name);
    Color4 getColor4(std::string_view name);
    std::string getString(std::string_view name);
    bool getBool(std::string_view name);
    int32_t getBlendMode(std::string_view name);
    Range getRange(std::string_view name);

    // With a fallback for a missing name (or namespace): no log line, no namespace made.
    float getFloat(std::string_view ns, std::string_view name, float fallback) const;
    int32_t getInt(std::string_view ns, std::string_view name, int32_t fallback) const;
    Vector3 getVector3(std::string_view ns, std::string_view name, const Vector3& fallback) const;
    Color3 getColor3(std::string_view ns, std::string_view name, const Color3& fallback) const;
    Color4 getColor4(std::string_view ns, std::string_view name, const Color4& fallback) const;
    std::string getString(std::string_view ns, std::string_view name, std::string_view fallback) const;
    bool getBool(std::string_view ns, std::string_view name, bool fallback) const;
    int32_t getBlendMode(std::string_view ns, std::string_view name, int32_t fallback) const;
    Range getRange(std::string_view ns, std::string_view name, const Range& fallback) const;
    // From the current namespace, with a fallback (a string's and a bool's are read with
    // the namespace named, getBool(ns, name, fallback): two names would read as a name
    // and a fallback).
    float getFloat(std::string_view name, float fallback) const { return getFloat(currentNamespace_, name, fallback); }
    int32_t getInt(std::string_view name, int32_t fallback) const { return getInt(currentNamespace_, name, fallback); }
    Vector3 getVector3(std::string_view name, const Vector3& fallback) const {
        return getVector3(currentNamespace_, name, fallback);
    }
    Color3 getColor3(std::string_view name, const Color3& fallback) const {
        return getColor3(currentNamespace_, name, fallback);
    }
    Color4 getColor4(std::string_view name, const Color4& fallback) const {
        return getColor4(currentNamespace_, name, fallback);
    }
    Range getRange(std::string_view name, const Range& fallback) const {
        return getRange(currentNamespace_, name, fallback);
    }
    // The namespace of that name, or null (never created here).
    const ParamNamespace* findNamespace(std::string_view ns) const {
        const auto it = namespaces_.find(ns);
        return it == namespaces_.end() ? nullptr : &it->second;
    }

    // Empties every namespace; the namespaces stay registered.
    void clearValues();
    // The values as they stand, and, after a reload, every value of that copy whose name
    // the reloaded script lacks put back (a broken or half-written script keeps what the
    // last good one said). Returns how many values were put back.
    using Snapshot = std::map<std::string, ParamNamespace, std::less<>>;
    Snapshot snapshot() const { return namespaces_; }
    size_t keepMissing(const Snapshot& before);
    bool hasNamespace(std::string_view ns) const { return namespaces_.find(ns) != namespaces_.end(); }
    // Fetches (creating when missing) a namespace.
    ParamNamespace& getNamespace(std::string_view ns);

    // Back to a fresh store: no namespaces, empty current name (tests).
    void resetForTests();

private:
    ParamStore() = default;
    std::string currentNamespace_;
    std::map<std::string, ParamNamespace, std::less<>> namespaces_;
};

} // namespace democore
