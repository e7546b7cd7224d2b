/*
 * Turns shader bodies into linked programs and caches their uniform locations. Build compiles both
 * stages, links them and hands the GL name to a Program; on failure it logs the driver's message
 * and deletes what it had made. Set writes to whichever program is current, so Use has to come
 * first.
 */
#include "engine/render/gl_objects.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace engine::gl {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // At least one zero byte, so a reported length of 0 still reads back as an empty string.
  std::vector<char> text(size_t(std::max(length, 1)), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, length, nullptr, text.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, text.data());
  }
  return std::string(text.data());
}

GLuint Compile(GLenum stage, std::string_view name, std::string_view body, GlslDialect dialect,
               Log& log) {
  std::string source = ComposeShaderSource(body, dialect);
  GLuint shader = glCreateShader(stage);
  // GL copies the text during glShaderSource, so `source` need only live until that call returns.
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log.Errorf("render: {} shader of \"{}\" ({}) does not compile: {}",
               stage == GL_VERTEX_SHADER ? "vertex" : "fragment", name,
               dialect == GlslDialect::Es300 ? "GLSL ES 3.00" : "GLSL 3.30",
               InfoLog(shader, false));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program::~Program() {
  if (id_ != 0) glDeleteProgram(id_);
}

// The source is left with id 0, which its destructor skips, so one GL name is never deleted twice.
Program::Program(Program&& other) noexcept
    : id_(std::exchange(other.id_, 0)), locations_(std::move(other.locations_)) {}

Program& Program::operator=(Program&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteProgram(id_);
    id_ = std::exchange(other.id_, 0);
    locations_ = std::move(other.locations_);
  }
  return *this;
}

std::optional<Program> Program::Build(std::string_view name, std::string_view vertexBody,
                                      std::string_view fragmentBody, GlslDialect dialect,
                                      Log& log) {
  GLuint vs = Compile(GL_VERTEX_SHADER, name, vertexBody, dialect, log);
  // A failed vertex stage skips the fragment stage, so `vs` is the only shader that can be left to
  // delete below.
  GLuint fs = vs != 0 ? Compile(GL_FRAGMENT_SHADER, name, fragmentBody, dialect, log) : 0;
  if (vs == 0 || fs == 0) {
    if (vs != 0) glDeleteShader(vs);
    return std::nullopt;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // Both shaders are still attached, so GL only marks them here and frees them together with the
  // program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    log.Errorf("render: shader program \"{}\" does not link: {}", name, InfoLog(id, true));
    glDeleteProgram(id);
    return std::nullopt;
  }
  Program program;
  program.id_ = id;
  return program;
}

// Locations stay fixed after linking and the program is not relinked here, so cached entries hold.
// A name GL does not know is cached as -1, which glUniform calls silently ignore.
GLint Program::Location(const char* name) {
  auto found = locations_.find(name);
  if (found != locations_.end()) return found->second;
  GLint location = glGetUniformLocation(id_, name);
  locations_.emplace(name, location);
  return location;
}

void Program::Set(const char* name, const glm::mat4& m) {
  // No transpose: glm stores matrices by column, as GL expects.
  glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine::gl
