/*
 * Feeds a shader's uniforms in two stages. The matching stage compares the program's active
 * uniforms with the names the script, parameters and textures offer, and keeps a list of bindings;
 * it runs again only when the program, script generation, track count, namespace or texture list
 * differs from the last bind. The setting stage walks that list on every bind and sends current
 * values to GL. Both bind paths end in bindProgram, which needs the program current. The music's
 * bands live in one shared texture, so several shaders drawn at the same demo time share one
 * reading and one upload.
 */
#include "core/ShaderInputs.h"

#include "base/LogOnce.h"
#include "core/DemoSystem.h"
#include "math/Spline.h"
#include "math/SplineManager.h"
#include "resources/FragmentProgram.h"
#include "resources/RenderStatistics.h"
#include "resources/Shader.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "script/ShaderSceneBlock.h"
#include "sync/MusicBands.h"
#include "sync/SyncManager.h"
#include "sync/SyncTracks.h"

#include <GL/glew.h>

#include <map>

namespace democore {

namespace {

// The music's bands as a kMusicBandCount x 1 texture, made again once per demo time.
class SpectrumTexture {
  public:
    static SpectrumTexture& instance() {
        static SpectrumTexture texture;
        return texture;
    }
    // Brings the bands to the time; returns the sum.
    float update(int32_t now, bool upload) {
        // valid_ is needed because time_ starts at 0: without it a first call at time 0 would pass
        // for already read and return a sum of 0.
        if (now != time_ || !valid_) {
            // At the music's own time: the play position live, the frame's in a capture.
            sum_ = musicBands(DemoSystem::instance().music(), bands_);
            time_ = now;
            valid_ = true;
            // Reading and uploading are tracked apart. A shader that wants only the sum costs no
            // GL work, and a later one at the same time that wants the texture uploads the bands
            // already read.
            uploaded_ = false;
        }
        // The upload binds to whichever texture unit is active, so the caller must select its unit
        // first.
        if (upload && !uploaded_) {
            if (name_ == 0) glGenTextures(1, &name_);
            glBindTexture(GL_TEXTURE_2D, name_);
            // GL's default minifying filter expects mipmaps; with only level 0 supplied, the
            // texture would be incomplete and could not be sampled properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Clamping keeps linear filtering at the two ends from blending the first band with
            // the last.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Float texels where the context has them: band sums go above 1.
            const GLint format = GLEW_ARB_texture_float ? GL_LUMINANCE32F_ARB : GL_LUMINANCE;
            glTexImage2D(GL_TEXTURE_2D, 0, format, kMusicBandCount, 1, 0, GL_LUMINANCE, GL_FLOAT, bands_);
            uploaded_ = true;
        }
        return sum_;
    }
    uint32_t name() const { return name_; }

  private:
    float bands_[kMusicBandCount] = {};
    float sum_ = 0.0f;
    int32_t time_ = 0;
    bool valid_ = false;
    bool uploaded_ = false;
    GLuint name_ = 0;
};

const char* typeName(uint32_t type) {
    switch (type) {
    case GL_FLOAT: return "float";
    case GL_FLOAT_VEC2: return "vec2";
    case GL_FLOAT_VEC3: return "vec3";
    case GL_FLOAT_VEC4: return "vec4";
    case GL_INT: return "int";
    case GL_SAMPLER_2D: return "sampler2D";
    default: return "another type";
    }
}

// The script names of one kind by their uniform names.
template <class T, class NameOf>
std::map<std::string, T, std::less<>> byUniform(const char* prefix, const std::vector<T>& items, NameOf nameOf) {
    // emplace keeps the first entry, so when two script names give the same uniform name, the
    // earlier item in the list wins.
    std::map<std::string, T, std::less<>> out;
    for (const T& item : items)
        out.emplace(uniformName(prefix, nameOf(item)), item);
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // The text must be longer than the prefix: "beat_" alone is no match and is left to the
    // shader, while "beat_a" is one.
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

void ShaderInputs::bind(const FragmentProgram& program, const ShaderInputSources& sources) {
    // The build serial makes a rebuilt program match again even if its GL id is the same as
    // before.
    bindProgram(program.program(), program.uniforms(), program.buildSerial(), sources);
}

void ShaderInputs::bind(Shader& shader, const ShaderInputSources& sources) {
    shader.bind();
    // This check has to come before bindProgram, which overwrites program_ and generation_ with
    // the new values. After invalidate(), program_ is 0, so the uniforms are listed anew as well.
    if (shader.program() != program_ || ShaderSceneDefinitions::instance().generation() != generation_)
        shaderUniforms_ = activeUniforms(shader.program());
    bindProgram(shader.program(), shaderUniforms_, 0, sources);
}

// Size, texture list and previous frame keep their defaults here: resolution comes from the
// viewport, and tex_ and previous uniforms are logged and left unbound.
void ShaderInputs::bind(Shader& shader, const Scene& scene, std::string_view paramNamespace) {
    ShaderInputSources sources;
    sources.progress = scene.progress;
    sources.paramNamespace = paramNamespace;
    sources.label = shader.name();
    bind(shader, sources);
}

void ShaderInputs::bindProgram(uint32_t program, const std::vector<ActiveUniform>& uniforms, uint32_t serial,
                               const ShaderInputSources& sources) {
    // Without a program nothing is set, and the bindings of the last bind stay as they were.
    if (program == 0) return;
    const uint32_t generation = ShaderSceneDefinitions::instance().generation();
    const size_t tracks = SyncTracks::instance().tracks().size();
    // The lists are compared by content, not by address, so a caller may build a new vector each
    // frame without causing a new match. No list counts the same as an empty one.
    const bool sameTextures = sources.textures ? *sources.textures == textures_ : textures_.empty();
    // The bindings hold plain pointers to beats, trigger lists, events, tracks and the namespace.
    // The generation is compared so that they are looked up again after a script load rather than
    // used past it.
    if (program != program_ || serial != serial_ || generation != generation_ || tracks != trackCount_ ||
        sources.paramNamespace != namespace_ || !sameTextures) {
        program_ = program;
        serial_ = serial;
        generation_ = generation;
        trackCount_ = tracks;
        // Copied, because the source is only a view whose text may be gone by the next bind.
        // resolve reads namespace_ and textures_, so both must be stored before it is called.
        namespace_ = std::string(sources.paramNamespace);
        textures_ = sources.textures ? *sources.textures : std::vector<std::string>{};
        resolve(program, uniforms, sources);
    }

    DemoSystem& system = DemoSystem::instance();
    const int32_t now = system.currentTime();
    int width = sources.width;
    int height = sources.height;
    // One missing side is enough to replace both: 640 by 0 becomes the whole viewport size, not
    // 640 by the viewport's height.
    if (width <= 0 || height <= 0) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }
    TextureManager& textures = TextureManager::instance();
    bool unitsTouched = false;
    for (const Binding& b : bindings_) {
        switch (b.kind) {
        case Kind::Time:
            // The clock counts milliseconds and the shader gets seconds: 2500 becomes 2.5.
            glUniform1f(b.location, static_cast<float>(now) * 0.001f);
            break;
        case Kind::Progress:
            glUniform1f(b.location, sources.progress);
            break;
        case Kind::Resolution:
            glUniform2f(b.location, static_cast<float>(width), static_cast<float>(height));
            break;
        case Kind::Mouse: {
            float x = 0.0f, y = 0.0f, left = 0.0f, right = 0.0f;
            // Outside developer mode all four values are 0, so the picture does not depend on
            // where the viewer's cursor is.
            if (system.isDeveloperMode()) {
                const GLWindow& window = system.window();
                x = window.mouseX();
                // Turns the height round to count from the bottom, as GL does: in a window 720
                // high, a mouse y of 100 becomes 620. The scale is window pixels, even when the
                // resolution input describes a target of another size.
                y = static_cast<float>(system.windowHeight()) - window.mouseY();
                left = window.leftButton() ? 1.0f : 0.0f;
                right = window.rightButton() ? 1.0f : 0.0f;
            }
            if (b.type == GL_FLOAT_VEC4)
                glUniform4f(b.location, x, y, left, right);
            else
                glUniform2f(b.location, x, y);
            break;
        }
        case Kind::BeatPhase:
            glUniform1f(b.location, static_cast<const Beat*>(b.source)->phase());
            break;
        case Kind::BeatCount: {
            const int32_t count = static_cast<const Beat*>(b.source)->beatNumber();
            // GL rejects a float call on an int uniform and the reverse, so the call follows the
            // declared type. resolve lets through no type but these two.
            if (b.type == GL_INT)
                glUniform1i(b.location, count);
            else
                glUniform1f(b.location, static_cast<float>(count));
            break;
        }
        case Kind::Trigger:
            // source carries no type of its own; the cast is right only because resolve stores
            // each kind together with the matching pointer. A new kind must keep that pairing.
            glUniform1f(b.location, static_cast<const TriggerList*>(b.source)->power(now));
            break;
        case Kind::Event:
            glUniform1f(b.location, static_cast<const Event*>(b.source)->progress(now));
            break;
        case Kind::Track:
            glUniform1f(b.location, SyncTracks::instance().valueNow(*static_cast<const SyncTrack*>(b.source)));
            break;
        case Kind::ParamFloat:
            // Read by name at each bind, so a changed parameter value shows without a new match; 0
            // stands in if the name is gone.
            glUniform1f(b.location, static_cast<const ParamNamespace*>(b.source)->getFloat(b.name, 0.0f));
            break;
        case Kind::ParamColor3: {
            const Color3 c = static_cast<const ParamNamespace*>(b.source)->getColor3(b.name, Color3());
            glUniform3f(b.location, c.r, c.g, c.b);
            break;
        }
        case Kind::ParamColor4: {
            const Color4 c = static_cast<const ParamNamespace*>(b.source)->getColor4(b.name, Color4(0, 0, 0, 0));
            glUniform4f(b.location, c.r, c.g, c.b, c.a);
            break;
        }
        case Kind::Spline: {
            const auto& splines = SplineManager::instance().splines();
            // Looked up again each time instead of keeping a pointer, so a spline that was removed
            // since the match, or is null, gives 0.
            const auto it = splines.find(b.name);
            glUniform1f(b.location, it != splines.end() && it->second ? it->second->evaluate(now) : 0.0f);
            break;
        }
        case Kind::SpectrumSum:
            glUniform1f(b.location, SpectrumTexture::instance().update(now, false));
            break;
        case Kind::Spectrum:
            // The unit is selected before update, since an upload binds the texture to the active
            // unit and would otherwise displace another sampler's texture.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(b.unit));
            SpectrumTexture::instance().update(now, true);
            // Still needed after update, which skips its own bind when the bands of this time are
            // already uploaded, for example by another shader on another unit.
            glBindTexture(GL_TEXTURE_2D, SpectrumTexture::instance().name());
            unitsTouched = true;
            break;
        case Kind::Previous:
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(b.unit));
            glBindTexture(GL_TEXTURE_2D, sources.previousTexture);
            unitsTouched = true;
            break;
        case Kind::Texture:
            textures.bindTexture(b.name, GL_TEXTURE0 + static_cast<uint32_t>(b.unit));
            unitsTouched = true;
            break;
        }
    }
    // Later code that binds a texture without selecting a unit then reaches unit 0, not the last
    // sampler's unit.
    if (unitsTouched) glActiveTexture(GL_TEXTURE0);
}

void ShaderInputs::resolve(uint32_t program, const std::vector<ActiveUniform>& uniforms,
                           const ShaderInputSources& sources) {
    bindings_.clear();
    wantsPrevious_ = false;
    const std::string label = sources.label.empty() ? std::string("shader") : std::string(sources.label);
    SyncManager& sync = SyncManager::instance();
    const auto beats = byUniform("beat", sync.allBeats(), [](const Beat* b) { return b->name(); });
    const auto counts = byUniform("beatcount", sync.allBeats(), [](const Beat* b) { return b->name(); });
    const auto triggers =
        byUniform("trigger", sync.allTriggerLists(), [](const TriggerList* t) { return t->name(); });
    const auto events = byUniform("event", sync.allEvents(), [](const Event* e) { return e->name(); });
    const auto tracks =
        byUniform("track", SyncTracks::instance().tracks(), [](const SyncTrack* t) { return t->name(); });
    std::vector<std::string> splineNames;
    for (const auto& [name, spline] : SplineManager::instance().splines())
        splineNames.push_back(name);
    const auto splines = byUniform("spline", splineNames, [](const std::string& n) { return n; });
    const auto textures = byUniform("tex", textures_, [](const std::string& n) { return n; });
    // May be null for an unknown namespace. The three maps below then stay empty, so a param_
    // uniform ends in the log message and no binding holds the null pointer.
    const ParamNamespace* space = ParamStore::instance().findNamespace(namespace_);
    std::map<std::string, std::string, std::less<>> floats, colours3, colours4;
    if (space) {
        for (const std::string& n : space->floatNames()) floats.emplace(uniformName("param", n), n);
        for (const std::string& n : space->color3Names()) colours3.emplace(uniformName("param", n), n);
        for (const std::string& n : space->color4Names()) colours4.emplace(uniformName("param", n), n);
    }

    int unit = 0;
    // The sampler units are set during matching, and glUniform calls act on the program in use.
    glUseProgram(program);
    for (const ActiveUniform& u : uniforms) {
        // A binding carries one value, so arrays are skipped, as are uniforms without a location,
        // which glUniform cannot set.
        if (u.location < 0 || u.size != 1) continue;
        const std::string& n = u.name;
        // Guards every binding: on a type mismatch it logs once and returns false, so no binding
        // is added and no later bind sends GL a value of the wrong type.
        const auto want = [&](std::initializer_list<uint32_t> types, const char* input) {
            for (uint32_t t : types)
                if (t == u.type) return true;
            logOnce(label + ": uniform " + n + " is " + typeName(u.type) + ", its input is " + input + "; not set");
            return false;
        };
        const auto missing = [&](const char* what) {
            logOnce(label + ": uniform " + n + " names no " + what + " of the script; it stays 0");
        };
        // Kind::Time is only a placeholder that add replaces. Source, name or unit must be filled
        // in before add, which stores a copy.
        Binding b{Kind::Time, u.location, u.type, nullptr, {}, 0};
        const auto add = [&](Kind kind) {
            b.kind = kind;
            bindings_.push_back(b);
        };
        const auto sampler = [&](Kind kind) {
            if (!want({GL_SAMPLER_2D}, "a texture")) return;
            // Units are handed out in the order the samplers are met: tex_a, spectrum and tex_b
            // get 0, 1 and 2. The type check comes first, so a rejected uniform uses up no unit.
            // The number is set just once because the program keeps it; later binds only attach
            // textures to the unit.
            b.unit = unit++;
            glUniform1i(u.location, b.unit);
            add(kind);
        };
        if (n == "time") {
            if (want({GL_FLOAT}, "a float")) add(Kind::Time);
        } else if (n == "progress") {
            if (want({GL_FLOAT}, "a float")) add(Kind::Progress);
        } else if (n == "resolution") {
            if (want({GL_FLOAT_VEC2}, "a vec2")) add(Kind::Resolution);
        } else if (n == "mouse") {
            if (want({GL_FLOAT_VEC2, GL_FLOAT_VEC4}, "a vec2 or vec4")) add(Kind::Mouse);
        } else if (n == "spectrum_sum") {
            if (want({GL_FLOAT}, "a float")) add(Kind::SpectrumSum);
        } else if (n == "spectrum") {
            sampler(Kind::Spectrum);
        } else if (n == "previous") {
            if (!sources.offersPrevious) {
                // A C++ scene's program: it has no frame of its own kept.
                logOnce(label + ": uniform previous has no previous frame here; it stays unbound");
                continue;
            }
            // Tells the caller, after the bind, that this program needs its last frame kept.
            wantsPrevious_ = true;
            sampler(Kind::Previous);
        } else if (startsWith(n, "beatcount_")) {
            const auto it = counts.find(n);
            if (it == counts.end()) missing("beat");
            else if (want({GL_FLOAT, GL_INT}, "a float or int")) { b.source = it->second; add(Kind::BeatCount); }
        } else if (startsWith(n, "beat_")) {
            const auto it = beats.find(n);
            if (it == beats.end()) missing("beat");
            else if (want({GL_FLOAT}, "a float")) { b.source = it->second; add(Kind::BeatPhase); }
        } else if (startsWith(n, "trigger_")) {
            const auto it = triggers.find(n);
            if (it == triggers.end()) missing("trigger list");
            else if (want({GL_FLOAT}, "a float")) { b.source = it->second; add(Kind::Trigger); }
        } else if (startsWith(n, "event_")) {
            const auto it = events.find(n);
            if (it == events.end()) missing("event");
            else if (want({GL_FLOAT}, "a float")) { b.source = it->second; add(Kind::Event); }
        } else if (startsWith(n, "track_")) {
            const auto it = tracks.find(n);
            if (it == tracks.end()) missing("sync track");
            else if (want({GL_FLOAT}, "a float")) { b.source = it->second; add(Kind::Track); }
        } else if (startsWith(n, "spline_")) {
            const auto it = splines.find(n);
            if (it == splines.end()) missing("spline");
            else if (want({GL_FLOAT}, "a float")) { b.name = it->second; add(Kind::Spline); }
        } else if (startsWith(n, "tex_")) {
            const auto it = textures.find(n);
            if (it == textures.end()) {
                logOnce(label + ": uniform " + n + " names no texture the scene lists; it stays unbound");
                continue;
            }
            // The map leads from the uniform's name back to the name in the scene's list, which is
            // what bindTexture is given at each bind.
            b.name = it->second;
            sampler(Kind::Texture);
        } else if (startsWith(n, "param_")) {
            b.source = space;
            // The declared type picks the map: with a float and a color3 of the same name, a vec3
            // uniform gets the colour. If no type fits, as with a vec2, the want calls further
            // down always fail and serve only to log the type that the parameter has, trying
            // float, color3 and color4 in that order.
            const auto f = floats.find(n);
            const auto c3 = colours3.find(n);
            const auto c4 = colours4.find(n);
            // A name of several types is read as the type the shader declares.
            if (u.type == GL_FLOAT && f != floats.end()) { b.name = f->second; add(Kind::ParamFloat); }
            else if (u.type == GL_FLOAT_VEC3 && c3 != colours3.end()) { b.name = c3->second; add(Kind::ParamColor3); }
            else if (u.type == GL_FLOAT_VEC4 && c4 != colours4.end()) { b.name = c4->second; add(Kind::ParamColor4); }
            else if (f != floats.end()) want({GL_FLOAT}, "a float");
            else if (c3 != colours3.end()) want({GL_FLOAT_VEC3}, "a color3");
            else if (c4 != colours4.end()) want({GL_FLOAT_VEC4}, "a color4");
            else logOnce(label + ": uniform " + n + " names no float or colour of namespace " + namespace_ + "; it stays 0");
        }
        // Any other uniform is the shader's own business.
    }
}

} // namespace democore
