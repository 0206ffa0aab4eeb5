#pragma once
// A GLSL program made of one fragment shader drawn over a whole target: the engine adds
// the vertex stage (a quad from generic attribute 0, `coord` running 0..1 across it) in
// the fragment's own GLSL version. The fragment may start with `#version N [core |
// compatibility]` up to what the context offers, or with `#version 300 es`, which is
// read as `#version 330 core` (the same lines, so the compiler's line numbers stay the
// file's). A build that fails keeps the last good program; its messages name the file
// and the line: "data/shaders/tunnel.frag:12: error: ...".

#include <cstdint>
#include <string>
#include <vector>

namespace democore {

// One active uniform of a linked program, as GL lists it.
struct ActiveUniform {
    std::string name; // without a trailing "[0]"
    uint32_t type = 0; // GL_FLOAT, GL_FLOAT_VEC2, GL_SAMPLER_2D, ...
    int size = 1;
    int location = -1;
};

// The GLSL version a source asks for ("#version 330 core" gives 330, "core"); 110 and an
// empty profile when it names none. `es` is true for "#version 300 es" and "100 es".
// `line` is the source's line of the directive (1-based), 0 when there is none.
struct GLSLVersion {
    int number = 110;
    std::string profile;
    bool es = false;
    int line = 0;
};
GLSLVersion glslVersionOf(const std::string& source);

// The highest GLSL version the current context compiles (GL_SHADING_LANGUAGE_VERSION
// "4.50 ..." gives 450; 110 when it cannot be read).
int contextGLSLVersion();

// The compiler's or linker's log turned into the file's lines: Mesa's "0:12(5): error: x"
// and the "0(12) : error x" / "ERROR: 0:12: x" forms become "FILE:12: error: x"; other
// lines are kept, prefixed with "FILE: ". Empty lines are dropped.
std::vector<std::string> fileMessages(const std::string& file, const std::string& infoLog);

// The active uniforms of a linked program (any program, not only a FragmentProgram's).
std::vector<ActiveUniform> activeUniforms(uint32_t program);

class FragmentProgram {
  public:
    static constexpr uint32_t kPositionAttribute = 0;

    FragmentProgram() = default;
    ~FragmentProgram();
    FragmentProgram(const FragmentProgram&) = delete;
    FragmentProgram& operator=(const FragmentProgram&) = delete;

    // Compiles and links `source`, read from `file` (named in the messages). True when it
    // built: the new program replaces the old one. False keeps the last good program; the
    // messages are logged and kept in errors() until the next good build.
    bool build(const std::string& file, const std::string& source);
    // Reads the file and builds it; a file that cannot be read is a failed build.
    bool buildFile(const std::string& file);

    // The GL program (0 before the first good build).
    uint32_t program() const { return program_; }
    bool isBuilt() const { return program_ != 0; }
    // Counts good builds: what was cached about the last program is stale when it changes.
    uint32_t buildSerial() const { return serial_; }
    // The last good program's active uniforms, listed once per link.
    const std::vector<ActiveUniform>& uniforms() const { return uniforms_; }
    // The last failed build's lines, empty after a good one.
    const std::vector<std::string>& errors() const { return errors_; }
    const std::string& file() const { return file_; }

    // Deletes the GL program (the context must still be current).
    void release();

    // The vertex stage written for a fragment of that version.
    static std::string vertexSourceFor(const GLSLVersion& version);
    // The fragment as the compiler gets it: "#version 300 es" read as "#version 330 core".
    static std::string adaptedSource(const std::string& source, const GLSLVersion& version);

  private:
    bool fail(std::vector<std::string> lines);

    uint32_t program_ = 0;
    uint32_t serial_ = 0;
    std::string file_;
    std::vector<ActiveUniform> uniforms_;
    std::vector<std::string> errors_;
};

} // namespace democore
