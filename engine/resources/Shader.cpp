/*
 * Takes a GLSL program from source text to drawing through the ARB shader-object calls. build
 * comes first, since it makes the GL names the rest works on; bind then makes the program current
 * and records this object in ShaderManager, whose unbindShader clears the bound flag again. The
 * setters share one macro that looks the location up by name on each call, so no location is
 * cached that a rebuild could make stale. GL names are freed by release and not by a destructor,
 * so whoever drops a Shader must call release first.
 */
#include "resources/Shader.h"

#include "base/EngineServices.h"
#include "base/Log.h"
#include "base/LogOnce.h"
#include "resources/RenderStatistics.h"
#include "resources/ShaderManager.h"

#include <GL/glew.h>

#include <algorithm>

namespace democore {

namespace {

// The label marks a place in build, so a logged GL error can be traced to the step between two
// labels.
void report(const char* label) {
    engineServices().reportGLError(label);
}

// Logs the heading and the shader's info log when there is one.
void printInfoLog(GLuint object, const char* heading) {
    // False for 0 and for program names, so a shader object that could not be created prints
    // nothing. The link log is read in build instead.
    if (!glIsShader(object)) return;
    char buffer[4096];
    GLsizei length = 0;
    glGetShaderInfoLog(object, sizeof(buffer), &length, buffer);
    if (length <= 0) return;
    // Keeps the string below inside the buffer and leaves out the byte of the terminator: at most
    // 4095 characters are logged, and a longer log is cut there.
    if (length >= static_cast<GLsizei>(sizeof(buffer))) length = sizeof(buffer) - 1;
    logMessage(heading);
    logMessage(std::string(buffer, static_cast<size_t>(length)));
}

// True when the object compiled (or the program linked).
bool statusOk(GLuint object, GLenum status, bool program) {
    // Starts as failure, because a query that GL rejects leaves the variable untouched and must
    // not count as success.
    GLint ok = GL_FALSE;
    if (program)
        glGetProgramiv(object, status, &ok);
    else
        glGetShaderiv(object, status, &ok);
    return ok == GL_TRUE;
}

} // namespace

// Runs both compiles and the link without stopping at a failure, then settles the outcome once in
// built_. The object should hold no GL names on entry, as the three names are overwritten here and
// not freed.
void Shader::build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    name_ = name;
    used_ = false;

    report("vertex1");
    vertex_ = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    report("vertex2");
    // With no length array GL reads up to the zero byte, so the source must be zero-terminated. GL
    // copies the text, so the caller may free it after build.
    glShaderSourceARB(vertex_, 1, &vertexSource, nullptr);
    report("vertex3");
    glCompileShaderARB(vertex_);
    report("vertex4");
    printInfoLog(vertex_, "output from vertex shader:");

    report("fragment1");
    fragment_ = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
    report("fragment2");
    glShaderSourceARB(fragment_, 1, &fragmentSource, nullptr);
    report("fragment3");
    glCompileShaderARB(fragment_);
    report("fragment4");
    printInfoLog(fragment_, "output from fragment shader:");

    report("program1");
    program_ = glCreateProgramObjectARB();
    report("program2");
    // Both shaders have to be attached before the link, which takes in only what is attached at
    // that moment.
    glAttachObjectARB(program_, vertex_);
    report("program3");
    glAttachObjectARB(program_, fragment_);
    report("program4");
    glLinkProgramARB(program_);
    report("program5");

    built_ = statusOk(vertex_, GL_COMPILE_STATUS, false) && statusOk(fragment_, GL_COMPILE_STATUS, false) &&
             statusOk(program_, GL_LINK_STATUS, true);
    // The link log is worth printing only when both shaders compiled. After a failed compile the
    // link fails as a consequence, and the real cause is already in the logs printed above.
    if (!built_ && statusOk(vertex_, GL_COMPILE_STATUS, false) &&
        statusOk(fragment_, GL_COMPILE_STATUS, false)) {
        char buffer[4096];
        GLsizei length = 0;
        glGetProgramInfoLog(program_, sizeof(buffer), &length, buffer);
        if (length > 0) {
            logMessage("output from linking:");
            logMessage(
                std::string(buffer, static_cast<size_t>(std::min<GLsizei>(length, sizeof(buffer) - 1))));
        }
    }
    bound_ = false;
}

// Zeroing the names makes a second call do nothing. GL puts off deleting a program that is still
// current until another one takes its place, so this may be called while the program is in use.
// Needs the GL context that made the names.
void Shader::release() {
    if (vertex_) glDeleteShader(vertex_);
    if (fragment_) glDeleteShader(fragment_);
    if (program_) glDeleteProgram(program_);
    vertex_ = fragment_ = program_ = 0;
}

// Counts each call, even when this program is already current. used_ stays set after unbinding,
// which is what dumpUnusedShaders relies on.
void Shader::bind() {
    ++renderStatistics().shadersBound;
    used_ = true;
    bound_ = true;
    ShaderManager::instance().current_ = this;
    glUseProgramObjectARB(program_);
}

// Only logs. glUniform calls act on whichever program is current, so bind this shader before
// setting its values.
void Shader::checkBound() const {
    if (!bound_)
        logMessage("trying to set uniforms or vertex attributes but shader " + name_ + " is not bound");
}

int Shader::getUniformLocation(const char* name) {
    const GLint location = glGetUniformLocationARB(program_, name);
    // GL also gives -1 for a uniform that the linker dropped because nothing in the shaders uses
    // it, so this message does not prove a misspelt name.
    if (location == -1) logOnce("Cannot find uniform variable " + std::string(name) + " in shader " + name_);
    return location;
}

int Shader::getAttribLocation(const char* name) {
    const GLint location = glGetAttribLocationARB(program_, name);
    if (location == -1) logOnce("Cannot find attrib " + std::string(name) + " in shader " + name_);
    return location;
}

// Every setter: bound check, location lookup, then the GL call.
#define SHADER_SETTER(lookup, call)                                                                          \
    checkBound();                                                                                            \
    const int location = lookup(name);                                                                       \
    if (location == -1) return false;                                                                        \
    call;                                                                                                    \
    return true

// Uniform values belong to the program object and last until set again or until the program is
// linked anew, so a rebuilt shader starts without the values set before.
bool Shader::setUniform1f(const char* name, float v0) {
    SHADER_SETTER(getUniformLocation, glUniform1fARB(location, v0));
}
bool Shader::setUniform2f(const char* name, float v0, float v1) {
    SHADER_SETTER(getUniformLocation, glUniform2fARB(location, v0, v1));
}
bool Shader::setUniform3f(const char* name, float v0, float v1, float v2) {
    SHADER_SETTER(getUniformLocation, glUniform3fARB(location, v0, v1, v2));
}
bool Shader::setUniform4f(const char* name, float v0, float v1, float v2, float v3) {
    SHADER_SETTER(getUniformLocation, glUniform4fARB(location, v0, v1, v2, v3));
}
// Also the setter for samplers, which take the index of the texture unit: 2 for GL_TEXTURE2, not
// the enum itself.
bool Shader::setUniform1i(const char* name, int v0) {
    SHADER_SETTER(getUniformLocation, glUniform1i(location, v0));
}
bool Shader::setUniform2i(const char* name, int v0, int v1) {
    SHADER_SETTER(getUniformLocation, glUniform2i(location, v0, v1));
}
bool Shader::setUniform3i(const char* name, int v0, int v1, int v2) {
    SHADER_SETTER(getUniformLocation, glUniform3i(location, v0, v1, v2));
}
bool Shader::setUniform4i(const char* name, int v0, int v1, int v2, int v3) {
    SHADER_SETTER(getUniformLocation, glUniform4i(location, v0, v1, v2, v3));
}
// In the array setters count is the number of array elements, not of floats: setUniform3fv with
// count 2 reads 6 floats from values.
bool Shader::setUniform1fv(const char* name, int count, const float* values) {
    SHADER_SETTER(getUniformLocation, glUniform1fv(location, count, values));
}
bool Shader::setUniform2fv(const char* name, int count, const float* values) {
    SHADER_SETTER(getUniformLocation, glUniform2fv(location, count, values));
}
bool Shader::setUniform3fv(const char* name, int count, const float* values) {
    SHADER_SETTER(getUniformLocation, glUniform3fv(location, count, values));
}
bool Shader::setUniform4fv(const char* name, int count, const float* values) {
    SHADER_SETTER(getUniformLocation, glUniform4fv(location, count, values));
}
bool Shader::setUniform1iv(const char* name, int count, const int* values) {
    SHADER_SETTER(getUniformLocation, glUniform1iv(location, count, values));
}
bool Shader::setUniform2iv(const char* name, int count, const int* values) {
    SHADER_SETTER(getUniformLocation, glUniform2iv(location, count, values));
}
bool Shader::setUniform3iv(const char* name, int count, const int* values) {
    SHADER_SETTER(getUniformLocation, glUniform3iv(location, count, values));
}
bool Shader::setUniform4iv(const char* name, int count, const int* values) {
    SHADER_SETTER(getUniformLocation, glUniform4iv(location, count, values));
}
// Here count is the number of matrices, so count 2 reads 8 floats, and 32 in the 4 x 4 version.
// Pass transpose as true for values laid out row by row, since GL expects columns first.
bool Shader::setUniformMatrix2fv(const char* name, int count, bool transpose, const float* values) {
    SHADER_SETTER(getUniformLocation,
                  glUniformMatrix2fv(location, count, transpose ? GL_TRUE : GL_FALSE, values));
}
bool Shader::setUniformMatrix3fv(const char* name, int count, bool transpose, const float* values) {
    SHADER_SETTER(getUniformLocation,
                  glUniformMatrix3fv(location, count, transpose ? GL_TRUE : GL_FALSE, values));
}
bool Shader::setUniformMatrix4fv(const char* name, int count, bool transpose, const float* values) {
    SHADER_SETTER(getUniformLocation,
                  glUniformMatrix4fv(location, count, transpose ? GL_TRUE : GL_FALSE, values));
}
// Sets the constant value of a generic attribute, which GL uses for vertices while no array is
// enabled at that location. Unlike a uniform it is context state and not part of the program.
bool Shader::setVertexAttrib1f(const char* name, float v0) {
    SHADER_SETTER(getAttribLocation, glVertexAttrib1f(static_cast<GLuint>(location), v0));
}
bool Shader::setVertexAttrib2f(const char* name, float v0, float v1) {
    SHADER_SETTER(getAttribLocation, glVertexAttrib2f(static_cast<GLuint>(location), v0, v1));
}
bool Shader::setVertexAttrib3f(const char* name, float v0, float v1, float v2) {
    SHADER_SETTER(getAttribLocation, glVertexAttrib3f(static_cast<GLuint>(location), v0, v1, v2));
}
bool Shader::setVertexAttrib4f(const char* name, float v0, float v1, float v2, float v3) {
    SHADER_SETTER(getAttribLocation, glVertexAttrib4f(static_cast<GLuint>(location), v0, v1, v2, v3));
}

#undef SHADER_SETTER

} // namespace democore
