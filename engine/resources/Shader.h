#pragma once
// One GLSL program built from a vertex and a fragment source, with typed setters for
// its uniforms and vertex attributes. The GL objects are deleted by the ShaderManager.

#include <string>

namespace democore {

class ShaderManager;

class Shader {
  public:
    Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Compiles and links the two sources. Failures are not fatal: the info logs and GL
    // errors are logged and the program stays usable as an (inert) object.
    void build(const std::string& name, const char* vertexSource, const char* fragmentSource);

    // True when both sources compiled and the program linked.
    bool isBuilt() const { return built_; }

    // Makes this program current and the manager's current shader.
    void bind();

    // GL locations, -1 (logged) when the program has no such name.
    int getUniformLocation(const char* name);
    int getAttribLocation(const char* name);

    // Every setter checks that this shader is bound (logs if not, but still sends the
    // value), then returns false when the name has no location.
    bool setUniform1f(const char* name, float v0);
    bool setUniform2f(const char* name, float v0, float v1);
    bool setUniform3f(const char* name, float v0, float v1, float v2);
    bool setUniform4f(const char* name, float v0, float v1, float v2, float v3);
    bool setUniform1i(const char* name, int v0);
    bool setUniform2i(const char* name, int v0, int v1);
    bool setUniform3i(const char* name, int v0, int v1, int v2);
    bool setUniform4i(const char* name, int v0, int v1, int v2, int v3);
    bool setUniform1fv(const char* name, int count, const float* values);
    bool setUniform2fv(const char* name, int count, const float* values);
    bool setUniform3fv(const char* name, int count, const float* values);
    bool setUniform4fv(const char* name, int count, const float* values);
    bool setUniform1iv(const char* name, int count, const int* values);
    bool setUniform2iv(const char* name, int count, const int* values);
    bool setUniform3iv(const char* name, int count, const int* values);
    bool setUniform4iv(const char* name, int count, const int* values);
    bool setUniformMatrix2fv(const char* name, int count, bool transpose, const float* values);
    bool setUniformMatrix3fv(const char* name, int count, bool transpose, const float* values);
    bool setUniformMatrix4fv(const char* name, int count, bool transpose, const float* values);
    bool setVertexAttrib1f(const char* name, float v0);
    bool setVertexAttrib2f(const char* name, float v0, float v1);
    bool setVertexAttrib3f(const char* name, float v0, float v1, float v2);
    bool setVertexAttrib4f(const char* name, float v0, float v1, float v2, float v3);

    const std::string& name() const { return name_; }
    bool isBound() const { return bound_; }
    bool isUsed() const { return used_; }
    unsigned int program() const { return program_; }
    unsigned int vertexObject() const { return vertex_; }
    unsigned int fragmentObject() const { return fragment_; }

  private:
    friend class ShaderManager;
    void checkBound() const;
    // Deletes the shader objects and the program (the manager's clear and replace).
    void release();

    bool bound_ = false;
    bool used_ = false;
    bool built_ = false;
    std::string name_;
    unsigned int vertex_ = 0;
    unsigned int fragment_ = 0;
    unsigned int program_ = 0;
};

} // namespace democore
