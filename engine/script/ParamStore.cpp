/*
 * Keeps the script's parameters in one table per type, grouped by namespace, and serves them by
 * name. ParamStore finds the namespace and ParamNamespace does the work: the first value added
 * under a name stays, and a later one is refused with a log line. Reads come in two kinds, those
 * that report a miss and return a fixed default, and those that take the caller's fallback and
 * stay silent. A float can also be tied to a sync track, which overrides the stored number while
 * it has keys.
 */
#include "script/ParamStore.h"

#include "base/Log.h"
#include "base/LogOnce.h"
#include "sync/SyncTrack.h"
#include "sync/SyncTracks.h"

#include <sstream>

namespace democore {

namespace {

const char* const kGetEnding = "\" from params though it doesn't exist!";
const char* const kAddEnding = "\" into params though it already exists!";

// Reads are on every frame's path: find() with a string_view key does not allocate.
// Only the miss builds a log line.
// A miss is logged once per name and namespace until the script is read again.
void reportMissing(const char* typeText, std::string_view name, const std::string& ns) {
    // An empty namespace name is written as "(none)" so that the log line still shows where the
    // read went.
    logOnce(std::string("trying to get ") + typeText + " \"" + std::string(name) + kGetEnding,
            "namespace " + (ns.empty() ? std::string("(none)") : ns));
}

// T is deduced from fallback and is also the return type, so callers pass a default of the exact
// type, such as std::string(). The value is returned as a copy.
template <class Map, class T>
T lookup(const Map& table, std::string_view name, const char* typeText, const T& fallback, const std::string& ns) {
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    reportMissing(typeText, name, ns);
    return fallback;
}

// The first definition of a name wins; false tells the caller to report the duplicate.
template <class Map, class T> bool insertFirst(Map& table, const std::string& name, const T& value) {
    // emplace leaves an existing entry untouched and reports through second whether it inserted.
    return table.emplace(name, value).second;
}

// Shared by the types whose message leaves out the refused value; addFloat and addInt build their
// own lines to include it.
void refuse(const char* typeText, const std::string& name) {
    logMessage(std::string("trying to add ") + typeText + " \"" + name + kAddEnding);
}

} // namespace

// Does not go through lookup, because the table holds a FloatParam, a number with its track, and
// the track has to be asked first.
float ParamNamespace::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    if (it == floats_.end()) {
        reportMissing("float", name, name_);
        return 0.0f;
    }
    const FloatParam& param = it->second;
    // The pointer is null for floats of the unnamed namespace. A track without keys does not count
    // either, so the script's number applies until the track gets its first key.
    if (param.track != nullptr && param.track->hasKeys()) return SyncTracks::instance().valueNow(*param.track);
    return param.value;
}
int32_t ParamNamespace::getInt(std::string_view name) const {
    return lookup(ints_, name, "int", int32_t(0), name_);
}
Vector3 ParamNamespace::getVector3(std::string_view name) const {
    return lookup(vectors_, name, "Vector3", Vector3(), name_);
}
Color3 ParamNamespace::getColor3(std::string_view name) const {
    return lookup(colours_, name, "Color3", Color3(), name_);
}
Color4 ParamNamespace::getColor4(std::string_view name) const {
    // Spelt out so that a missing colour has alpha 0 as well.
    return lookup(colours4_, name, "Color4", Color4(0.0f, 0.0f, 0.0f, 0.0f), name_);
}
std::string ParamNamespace::getString(std::string_view name) const {
    return lookup(strings_, name, "string", std::string(), name_);
}
bool ParamNamespace::getBool(std::string_view name) const {
    // A missing bool reads as true, unlike the numbers, which read as 0.
    return lookup(bools_, name, "bool", true, name_);
}
int32_t ParamNamespace::getBlendMode(std::string_view name) const {
    return lookup(blendModes_, name, "blendmode", int32_t(0), name_);
}
Range ParamNamespace::getRange(std::string_view name) const {
    return lookup(ranges_, name, "range", Range(), name_);
}

void ParamNamespace::addFloat(const std::string& name, float value) {
    // The track is known from the script on, so a connected editor lists it.
    const SyncTrack* track = name_.empty() ? nullptr : SyncTracks::instance().track(name_ + ":" + name);
    if (insertFirst(floats_, name, FloatParam{value, track})) return;
    std::ostringstream os;
    os << "trying to add float \"" << name << "\" with value " << value
       << " into params though it already exists!";
    logMessage(os.str());
}

void ParamNamespace::addInt(const std::string& name, int32_t value) {
    // The refused value goes into the log line, while the stored one is unchanged.
    if (insertFirst(ints_, name, value)) return;
    logMessage("trying to add int \"" + name + "\" with value " + std::to_string(value) +
               " into params though it already exists!");
}

void ParamNamespace::addVector3(const std::string& name, const Vector3& value) {
    if (!insertFirst(vectors_, name, value)) refuse("vector3", name);
}
void ParamNamespace::addColor3(const std::string& name, const Color3& value) {
    if (!insertFirst(colours_, name, value)) refuse("color3", name);
}
void ParamNamespace::addColor4(const std::string& name, const Color4& value) {
    if (!insertFirst(colours4_, name, value)) refuse("color4", name);
}
void ParamNamespace::addString(const std::string& name, const std::string& value) {
    // The strings line carries two blanks before the quote.
    if (!insertFirst(strings_, name, value)) refuse("string ", name);
}
void ParamNamespace::addBool(const std::string& name, bool value) {
    if (!insertFirst(bools_, name, value)) refuse("bool", name);
}
void ParamNamespace::addBlendMode(const std::string& name, int32_t value) {
    if (!insertFirst(blendModes_, name, value)) refuse("blendmode", name);
}
void ParamNamespace::addRange(const std::string& name, const Range& value) {
    if (!insertFirst(ranges_, name, value)) refuse("range", name);
}

// Empties each type's table but keeps name_, which addFloat needs to build track names when the
// namespace is filled again. A table added to the class must be cleared here too, or its old
// values would win over newly added ones.
void ParamNamespace::clear() {
    floats_.clear();
    ints_.clear();
    vectors_.clear();
    colours_.clear();
    colours4_.clear();
    strings_.clear();
    bools_.clear();
    blendModes_.clear();
    ranges_.clear();
}

namespace {
// The silent counterpart of lookup: a miss is an expected case here and is not logged.
template <class Map, class T> T lookupOr(const Map& table, std::string_view name, const T& fallback) {
    auto it = table.find(name);
    return it == table.end() ? fallback : it->second;
}
} // namespace

// Follows the same track rule as the reporting getFloat, so the two must be changed together; the
// fallback is used just when the name is absent, not when its track is empty.
float ParamNamespace::getFloat(std::string_view name, float fallback) const {
    auto it = floats_.find(name);
    if (it == floats_.end()) return fallback;
    const FloatParam& param = it->second;
    if (param.track != nullptr && param.track->hasKeys()) return SyncTracks::instance().valueNow(*param.track);
    return param.value;
}
int32_t ParamNamespace::getInt(std::string_view name, int32_t fallback) const {
    return lookupOr(ints_, name, fallback);
}
Vector3 ParamNamespace::getVector3(std::string_view name, const Vector3& fallback) const {
    return lookupOr(vectors_, name, fallback);
}
Color3 ParamNamespace::getColor3(std::string_view name, const Color3& fallback) const {
    return lookupOr(colours_, name, fallback);
}
Color4 ParamNamespace::getColor4(std::string_view name, const Color4& fallback) const {
    return lookupOr(colours4_, name, fallback);
}
// Written out because the fallback arrives as a string_view while the table holds std::string;
// both branches have to yield an owned string.
std::string ParamNamespace::getString(std::string_view name, std::string_view fallback) const {
    auto it = strings_.find(name);
    return it == strings_.end() ? std::string(fallback) : it->second;
}
bool ParamNamespace::getBool(std::string_view name, bool fallback) const {
    return lookupOr(bools_, name, fallback);
}
int32_t ParamNamespace::getBlendMode(std::string_view name, int32_t fallback) const {
    return lookupOr(blendModes_, name, fallback);
}
Range ParamNamespace::getRange(std::string_view name, const Range& fallback) const {
    return lookupOr(ranges_, name, fallback);
}

// A missing namespace reads as the fallback too, and is not created by the read.
#define PARAM_STORE_FALLBACK(Type, Getter, FallbackType)                                                     \
    Type ParamStore::Getter(std::string_view ns, std::string_view name, FallbackType fallback) const {      \
        const ParamNamespace* space = findNamespace(ns);                                                    \
        return space ? space->Getter(name, fallback) : Type(fallback);                                      \
    }
// The third argument is the type the fallback is passed as: references for the larger types and a
// view for strings. Type(fallback) turns it into the value returned. Each getter made here needs a
// ParamNamespace overload of the same name that takes a fallback.
PARAM_STORE_FALLBACK(float, getFloat, float)
PARAM_STORE_FALLBACK(int32_t, getInt, int32_t)
PARAM_STORE_FALLBACK(Vector3, getVector3, const Vector3&)
PARAM_STORE_FALLBACK(Color3, getColor3, const Color3&)
PARAM_STORE_FALLBACK(Color4, getColor4, const Color4&)
PARAM_STORE_FALLBACK(std::string, getString, std::string_view)
PARAM_STORE_FALLBACK(bool, getBool, bool)
PARAM_STORE_FALLBACK(int32_t, getBlendMode, int32_t)
PARAM_STORE_FALLBACK(Range, getRange, const Range&)
#undef PARAM_STORE_FALLBACK

ParamStore& ParamStore::instance() {
    // Built on the first call; C++ guarantees that this happens once even if threads race for it.
    static ParamStore store;
    return store;
}

// Folds A to Z to lower case, so "Intro" selects "intro"; other bytes, such as those of accented
// letters in UTF-8, pass unchanged. getNamespace does no folding of its own, so a name given there
// directly is looked up as written.
void ParamStore::useNamespace(std::string_view name) {
    currentNamespace_ = name;
    for (char& c : currentNamespace_)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Creates the namespace when it is not there yet, so the returned reference is valid for any name.
// The search uses the view as it is, and strings are built just for a new entry. The namespace is
// given its own name, which its track names and log lines rely on.
ParamNamespace& ParamStore::getNamespace(std::string_view ns) {
    auto it = namespaces_.find(ns);
    if (it != namespaces_.end()) return it->second;
    return namespaces_.emplace(std::string(ns), ParamNamespace(std::string(ns))).first->second;
}

// This and the adds below create the namespace on first use, so a script block need not declare
// it.
void ParamStore::addFloat(const std::string& ns, const std::string& name, float value) {
    getNamespace(ns).addFloat(name, value);
}
void ParamStore::addInt(const std::string& ns, const std::string& name, int32_t value) {
    getNamespace(ns).addInt(name, value);
}
void ParamStore::addVector3(const std::string& ns, const std::string& name, const Vector3& value) {
    getNamespace(ns).addVector3(name, value);
}
void ParamStore::addColor3(const std::string& ns, const std::string& name, const Color3& value) {
    getNamespace(ns).addColor3(name, value);
}
void ParamStore::addColor4(const std::string& ns, const std::string& name, const Color4& value) {
    getNamespace(ns).addColor4(name, value);
}
void ParamStore::addString(const std::string& ns, const std::string& name, const std::string& value) {
    getNamespace(ns).addString(name, value);
}
void ParamStore::addBool(const std::string& ns, const std::string& name, bool value) {
    getNamespace(ns).addBool(name, value);
}
void ParamStore::addBlendMode(const std::string& ns, const std::string& name, int32_t value) {
    getNamespace(ns).addBlendMode(name, value);
}
void ParamStore::addRange(const std::string& ns, const std::string& name, const Range& value) {
    getNamespace(ns).addRange(name, value);
}

// The reporting reads go through getNamespace and therefore cannot be const: reading from an
// unknown namespace leaves an empty one behind. The overloads with a fallback search without
// creating.
float ParamStore::getFloat(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getFloat(name);
}
int32_t ParamStore::getInt(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getInt(name);
}
Vector3 ParamStore::getVector3(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getVector3(name);
}
Color3 ParamStore::getColor3(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getColor3(name);
}
Color4 ParamStore::getColor4(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getColor4(name);
}
std::string ParamStore::getString(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getString(name);
}
bool ParamStore::getBool(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getBool(name);
}
int32_t ParamStore::getBlendMode(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getBlendMode(name);
}
Range ParamStore::getRange(std::string_view ns, std::string_view name) {
    return getNamespace(ns).getRange(name);
}

// The short forms read from the namespace chosen last by useNamespace. Before any choice that name
// is empty, so the read goes to the unnamed namespace.
float ParamStore::getFloat(std::string_view name) {
    return getFloat(currentNamespace_, name);
}
int32_t ParamStore::getInt(std::string_view name) {
    return getInt(currentNamespace_, name);
}
Vector3 ParamStore::getVector3(std::string_view name) {
    return getVector3(currentNamespace_, name);
}
Color3 ParamStore::getColor3(std::string_view name) {
    return getColor3(currentNamespace_, name);
}
Color4 ParamStore::getColor4(std::string_view name) {
    return getColor4(currentNamespace_, name);
}
std::string ParamStore::getString(std::string_view name) {
    return getString(currentNamespace_, name);
}
bool ParamStore::getBool(std::string_view name) {
    return getBool(currentNamespace_, name);
}
int32_t ParamStore::getBlendMode(std::string_view name) {
    return getBlendMode(currentNamespace_, name);
}
Range ParamStore::getRange(std::string_view name) {
    return getRange(currentNamespace_, name);
}

// Copies in those parameters of before that this namespace lacks, and returns how many were added.
// Types are handled separately, so a name that is now an int still gets its old float back. Floats
// return together with their track pointers.
size_t ParamNamespace::keepMissing(const ParamNamespace& before) {
    size_t kept = 0;
    const auto merge = [&kept](auto& table, const auto& old) {
        // The growth of the table is the count. With 3 names present and 4 old ones, 2 of them
        // shared, the insert brings the table to 5 and kept grows by 2.
        const size_t size = table.size();
        table.insert(old.begin(), old.end()); // names already present stay as they are
        kept += table.size() - size;
    };
    merge(floats_, before.floats_);
    merge(ints_, before.ints_);
    merge(vectors_, before.vectors_);
    merge(colours_, before.colours_);
    merge(colours4_, before.colours4_);
    merge(strings_, before.strings_);
    merge(bools_, before.bools_);
    merge(blendModes_, before.blendModes_);
    merge(ranges_, before.ranges_);
    return kept;
}

// Has to run after the new values are added: the first definition of a name wins, so old values
// put back earlier would cause the new ones to be refused. A namespace that exists just in the
// snapshot is created again.
size_t ParamStore::keepMissing(const Snapshot& before) {
    size_t kept = 0;
    for (const auto& [name, ns] : before)
        kept += getNamespace(name).keepMissing(ns);
    return kept;
}

// The namespaces themselves stay, empty, and so does the current choice. References obtained from
// getNamespace remain usable, which erasing the entries would break.
void ParamStore::clearValues() {
    for (auto& entry : namespaces_)
        entry.second.clear();
}

// Unlike clearValues this removes the namespaces too, so references taken from getNamespace must
// not be used afterwards.
void ParamStore::resetForTests() {
    namespaces_.clear();
    currentNamespace_.clear();
}

} // namespace democore
