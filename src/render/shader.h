// Shader programs: compiled from GLSL ES 3.00 sources, with their uniform
// locations looked up once.
#pragma once

#include <string>

#include "render/gl.h"

namespace tt::render {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram() { Unload(); }
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure `error` says which stage failed and why.
    bool Load(const char* name, const char* vertexSource, const char* fragmentSource,
              std::string* error);
    void Unload();
    bool IsValid() const { return program_ != 0; }

    void Use() const { glUseProgram(program_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    GLuint id() const { return program_; }

private:
    GLuint program_ = 0;
};

}  // namespace tt::render
