/*
 * Turns the text of one fragment shader into a linked GL program. build finds the source's
 * #version, checks it against the context, generates a vertex stage of the same version, compiles
 * both and links them. Until the link has succeeded the new program lives only in locals, so each
 * earlier exit goes through fail and leaves program_, serial_ and uniforms_ as they were. Compiler
 * and linker logs pass through splitLogLine, which finds the line number in the drivers' different
 * formats. The GL calls need the context to be current.
 */
#include "resources/FragmentProgram.h"

#include "base/Log.h"
#include "resources/ShaderManager.h"

#include <GL/glew.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace democore {

namespace {

// Newlines are left out because callers split on them first; the carriage return covers files with
// CRLF line ends.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in this length, so 1 also means an empty log. The count
    // written, used for the resize below, leaves it out.
    if (length <= 1) return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (program)
        glGetProgramInfoLog(object, length, &written, text.data());
    else
        glGetShaderInfoLog(object, length, &written, text.data());
    text.resize(static_cast<size_t>(written > 0 ? written : 0));
    return text;
}

// Reads a decimal number at `text[at]`, moving `at` past it; -1 when there is none.
int readNumber(const std::string& text, size_t& at) {
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    // Growth stops once the value reaches 100000000, so the largest result is 999999999 and int
    // cannot overflow; digits beyond that stay unread.
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000000)
        value = value * 10 + (text[at++] - '0');
    return value;
}

// "0:12(5): error: x", "0(12) : error x", "ERROR: 0:12: x": the line and the message, or
// line -1 when the log line names none.
std::pair<int, std::string> splitLogLine(const std::string& raw) {
    // The first number is the source string's index and is dropped; the second is the line.
    // "0:12(5): error: x" reads 0, then 12, skips the column "(5)" and the separators, and gives
    // 12 with "error: x".
    std::string line = trimmed(raw);
    std::string severity;
    for (const char* prefix : {"ERROR: ", "WARNING: "}) {
        const std::string p = prefix;
        if (line.compare(0, p.size(), p) == 0) {
            // The severity is cut off so the numbers come first, then put back in lower case:
            // "ERROR: 0:12: x" ends as 12 with "error: x".
            severity = p == "ERROR: " ? "error: " : "warning: ";
            line = line.substr(p.size());
        }
    }
    size_t at = 0;
    if (readNumber(line, at) < 0 || at >= line.size()) return {-1, raw};
    int number = -1;
    if (line[at] == ':') {
        ++at;
        number = readNumber(line, at);
        if (number < 0) return {-1, raw};
        if (at < line.size() && line[at] == '(') {
            ++at;
            readNumber(line, at);
            if (at < line.size() && line[at] == ')') ++at;
        }
    } else if (line[at] == '(') {
        ++at;
        number = readNumber(line, at);
        if (number < 0 || at >= line.size() || line[at] != ')') return {-1, raw};
        ++at;
    } else {
        return {-1, raw};
    }
    while (at < line.size() && (isSpace(line[at]) || line[at] == ':')) ++at;
    return {number, severity + line.substr(at)};
}

// Returns 0 when compilation fails, and the caller owns the shader otherwise. The log is filled in
// both cases and has to be fetched before the failed shader is deleted.
GLuint compile(GLenum kind, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    log = infoLog(shader, false);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLSLVersion glslVersionOf(const std::string& source) {
    GLSLVersion version;
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    // Carries an open block comment from one line to the next, so a #version inside it is not
    // taken for the directive.
    bool inComment = false;
    while (std::getline(lines, line)) {
        ++number;
        std::string text = trimmed(line);
        // Comments and blank lines may come first; the directive is the first thing else.
        if (inComment) {
            const size_t end = text.find("*/");
            if (end == std::string::npos) continue;
            inComment = false;
            text = trimmed(text.substr(end + 2));
        }
        if (text.empty() || text.compare(0, 2, "//") == 0) continue;
        if (text.compare(0, 2, "/*") == 0) {
            const size_t end = text.find("*/", 2);
            if (end == std::string::npos) {
                inComment = true;
                continue;
            }
            text = trimmed(text.substr(end + 2));
            if (text.empty()) continue;
        }
        if (text[0] != '#') return version;
        std::istringstream words(text.substr(1));
        std::string directive;
        words >> directive;
        if (directive.empty()) words >> directive; // "# version"
        if (directive != "version") return version;
        int value = 0;
        if (!(words >> value)) return version;
        version.number = value;
        version.line = number;
        std::string profile;
        if (words >> profile) {
            if (profile == "es")
                version.es = true;
            else
                version.profile = profile;
        }
        // Version 100 exists only in ES, so it counts as ES even without the "es" word.
        if (value == 100) version.es = true;
        return version;
    }
    return version;
}

int contextGLSLVersion() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (text == nullptr) return 110;
    // "4.50", "1.30 ...", or "OpenGL ES GLSL ES 3.20" on ES contexts.
    const char* digit = text;
    while (*digit && !std::isdigit(static_cast<unsigned char>(*digit))) ++digit;
    char* end = nullptr;
    const long major = std::strtol(digit, &end, 10);
    // Without a digit in the string, strtol stops at the terminator, which is not a dot, and the
    // fallback applies.
    if (end == nullptr || *end != '.') return 110;
    const long minor = std::strtol(end + 1, nullptr, 10);
    // A one-digit minor counts as tens: "4.50" gives 450 and "1.3" gives 130.
    return static_cast<int>(major * 100 + (minor < 10 ? minor * 10 : minor));
}

std::vector<std::string> fileMessages(const std::string& file, const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (trimmed(line).empty()) continue;
        const auto [number, message] = splitLogLine(line);
        if (number >= 0)
            out.push_back(file + ":" + std::to_string(number) + ": " + message);
        else
            out.push_back(file + ": " + trimmed(line));
    }
    return out;
}

std::vector<ActiveUniform> activeUniforms(uint32_t program) {
    std::vector<ActiveUniform> uniforms;
    if (program == 0) return uniforms;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    char name[256];
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        std::string text(name, static_cast<size_t>(length > 0 ? length : 0));
        // Built-in uniforms are set by GL itself and have no location to bind.
        if (text.compare(0, 3, "gl_") == 0) continue;
        // GL lists an array under its first element, "lights[0]". The bare name finds the same
        // location, and size still holds the number of elements.
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0) text.resize(text.size() - 3);
        ActiveUniform uniform;
        uniform.location = glGetUniformLocation(program, text.c_str());
        uniform.name = std::move(text);
        uniform.type = type;
        uniform.size = size;
        uniforms.push_back(std::move(uniform));
    }
    return uniforms;
}

FragmentProgram::~FragmentProgram() {
    // Programs outlive no context in practice; a destroyed window takes them along.
    if (program_ != 0 && glDeleteProgram != nullptr && glIsProgram != nullptr && glIsProgram(program_))
        glDeleteProgram(program_);
}

// Leaves serial_ and errors_ alone: a release does not count as a build.
void FragmentProgram::release() {
    if (program_ != 0) glDeleteProgram(program_);
    program_ = 0;
    uniforms_.clear();
}

namespace {
// The desktop version an ES source is compiled as.
int desktopVersionOf(const GLSLVersion& version) {
    if (!version.es) return version.number;
    // ES 3.20 maps to 450, 3.10 to 430 and the rest to 330. ES 1.00 would land on 330 too, but
    // build refuses it.
    return version.number >= 320 ? 450 : version.number >= 310 ? 430 : 330;
}
} // namespace

std::string FragmentProgram::vertexSourceFor(const GLSLVersion& version) {
    const int number = desktopVersionOf(version);
    std::string head = "#version " + std::to_string(number);
    if (version.es)
        head += " core";
    else if (!version.profile.empty())
        head += " " + version.profile;
    head += "\n";
    // GLSL 1.30 brought in and out; older versions need attribute and varying. Either way a
    // position of -1 gives coord 0 and a position of 1 gives coord 1.
    const bool modern = number >= 130;
    return head + (modern ? "in vec2 orvi_position;\nout vec2 coord;\n" : "attribute vec2 orvi_position;\nvarying vec2 coord;\n") +
           "void main()\n{\n    coord = orvi_position * 0.5 + 0.5;\n    gl_Position = vec4(orvi_position, 0.0, 1.0);\n}\n";
}

std::string FragmentProgram::adaptedSource(const std::string& source, const GLSLVersion& version) {
    // Desktop sources go to the compiler unchanged.
    if (!version.es || version.line == 0) return source;
    // The directive's line is replaced in place: every later line keeps its number.
    std::string out;
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    bool first = true;
    while (std::getline(lines, line)) {
        ++number;
        if (!first) out += '\n';
        first = false;
        out += number == version.line ? "#version " + std::to_string(desktopVersionOf(version)) + " core" : line;
    }
    out += '\n';
    return out;
}

// Returns false so that a caller can report and leave in one statement. It reads file_ for the
// closing message, so file_ must be set before the call.
bool FragmentProgram::fail(std::vector<std::string> lines) {
    errors_ = std::move(lines);
    for (const std::string& line : errors_)
        logMessage(line);
    logMessage(file_ + " did not build" + std::string(program_ != 0 ? ", the last good program stays" : ""));
    return false;
}

bool FragmentProgram::buildFile(const std::string& file) {
    file_ = file;
    const auto source = ShaderManager::readShaderSource(file);
    if (!source) return fail({file + ": cannot be read"});
    return build(file, *source);
}

bool FragmentProgram::build(const std::string& file, const std::string& source) {
    file_ = file;
    if (glCreateShader == nullptr || glLinkProgram == nullptr) return fail({file + ": no shader support in this context"});
    const GLSLVersion version = glslVersionOf(source);
    const int wanted = desktopVersionOf(version);
    const int offered = contextGLSLVersion();
    // Has to come before the version comparison, where ES 1.00 would count as 330 and could pass.
    if (version.es && version.number == 100)
        return fail({file + ":" + std::to_string(version.line) +
                     ": GLSL ES 1.00 is not read here: write #version 300 es or desktop GLSL"});
    // The comparison uses the mapped version: "#version 310 es" needs 430, so a context offering
    // 330 refuses it with a message naming both 4.30 and 3.30.
    if (wanted > offered) {
        auto text = [](int v) { return std::to_string(v / 100) + "." + (v % 100 < 10 ? "0" : "") + std::to_string(v % 100); };
        return fail({file + ":" + std::to_string(version.line) + ": asks for GLSL " + text(wanted) +
                     (version.es ? " (for its #version " + std::to_string(version.number) + " es)" : "") +
                     ", this context compiles GLSL up to " + text(offered)});
    }
    std::string vertexLog;
    std::string fragmentLog;
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSourceFor(version), vertexLog);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, adaptedSource(source, version), fragmentLog);
    // Both stages are compiled before either result is tested, so one failed build reports the
    // errors of both. The stage that did compile is deleted here.
    if (vertex == 0 || fragment == 0) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        std::vector<std::string> lines = fileMessages(file, fragmentLog);
        if (vertex == 0)
            for (const std::string& line : fileMessages(file + " (the engine's vertex stage)", vertexLog))
                lines.push_back(line);
        // A driver may fail with an empty log; errors() still gets a line.
        if (lines.empty()) lines.push_back(file + ": did not compile");
        return fail(std::move(lines));
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Attribute bindings take effect at link time, so this must precede glLinkProgram.
    glBindAttribLocation(program, kPositionAttribute, "orvi_position");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go away with the program, so neither exit
    // below has to free them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::vector<std::string> lines = fileMessages(file, infoLog(program, true));
        glDeleteProgram(program);
        if (lines.empty()) lines.push_back(file + ": did not link");
        return fail(std::move(lines));
    }
    // The old program is dropped only now that its replacement has linked. release also clears
    // uniforms_, so the new list must be filled after it.
    release();
    program_ = program;
    // GL may hand out a deleted program's name again, so cached locations should be checked
    // against this count, not the program id.
    ++serial_;
    errors_.clear();
    // Active uniforms once per link: binding later touches only these.
    uniforms_ = activeUniforms(program);
    return true;
}

} // namespace democore
