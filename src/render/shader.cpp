/*
 * Builds GL programs from pairs of source strings and hands failures back as text. Load compiles
 * both stages, links them and keeps only the program name, with program_ back at 0 after any
 * failure.
 */
#include "render/shader.h"

#include <vector>

namespace tt::render {
namespace {

// Shaders and programs report their logs through twin calls of the same shape.
template <typename GetIv, typename GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator; a length of 0 still gets one char, so the result
    // is a valid empty string.
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
    getLog(object, static_cast<GLsizei>(text.size()), nullptr, text.data());
    return text.data();
}

// Returns 0 on failure, and `log` must not be null, unlike Load's `error`.
GLuint Compile(GLenum stage, const char* source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        *log = InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool ShaderProgram::Load(const char* name, const char* vertexSource, const char* fragmentSource,
                         std::string* error) {
    // The old program goes first, so a failed Load leaves none behind.
    Unload();
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, &log);
    if (!vs) {
        if (error) *error = std::string("shader '") + name + "', vertex stage: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, &log);
    if (!fs) {
        glDeleteShader(vs);
        if (error) *error = std::string("shader '") + name + "', fragment stage: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Attached shaders are only flagged here; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error)
            *error = std::string("shader '") + name +
                     "', link: " + InfoLog(program_, glGetProgramiv, glGetProgramInfoLog);
        // Must follow InfoLog, which still reads from the program.
        Unload();
        return false;
    }
    return true;
}

void ShaderProgram::Unload() {
    if (program_) glDeleteProgram(program_);
    // Zeroing lets the destructor run after an explicit Unload without deleting twice.
    program_ = 0;
}

}  // namespace tt::render
