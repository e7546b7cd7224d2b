#pragma once
// RAII owners for OpenGL objects and a small shader program wrapper. Used
// inside engine/render only; every object needs the renderer's context to be
// current when it is made and destroyed.
#include <epoxy/gl.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/log.h"
#include "engine/render/shader_source.h"

namespace engine::gl {

enum class Kind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer };

// Owns one GL object name of a kind; move-only.
template <Kind K>
class Object {
 public:
  Object() = default;
  static Object Create() {
    Object o;
    switch (K) {
      case Kind::Buffer:
        glGenBuffers(1, &o.id_);
        break;
      case Kind::VertexArray:
        glGenVertexArrays(1, &o.id_);
        break;
      case Kind::Texture:
        glGenTextures(1, &o.id_);
        break;
      case Kind::Framebuffer:
        glGenFramebuffers(1, &o.id_);
        break;
      case Kind::Renderbuffer:
        glGenRenderbuffers(1, &o.id_);
        break;
    }
    return o;
  }
  ~Object() { Reset(); }
  Object(Object&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Object& operator=(Object&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  GLuint Id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset() {
    if (id_ == 0) return;
    switch (K) {
      case Kind::Buffer:
        glDeleteBuffers(1, &id_);
        break;
      case Kind::VertexArray:
        glDeleteVertexArrays(1, &id_);
        break;
      case Kind::Texture:
        glDeleteTextures(1, &id_);
        break;
      case Kind::Framebuffer:
        glDeleteFramebuffers(1, &id_);
        break;
      case Kind::Renderbuffer:
        glDeleteRenderbuffers(1, &id_);
        break;
    }
    id_ = 0;
  }

 private:
  GLuint id_ = 0;
};

using Buffer = Object<Kind::Buffer>;
using VertexArray = Object<Kind::VertexArray>;
using Texture = Object<Kind::Texture>;
using Framebuffer = Object<Kind::Framebuffer>;
using Renderbuffer = Object<Kind::Renderbuffer>;

// A linked vertex + fragment program with cached uniform locations.
class Program {
 public:
  Program() = default;
  ~Program();
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles both stages for the dialect; on failure logs the compiler's
  // message under the program's name and returns nothing.
  static std::optional<Program> Build(std::string_view name, std::string_view vertexBody,
                                      std::string_view fragmentBody, GlslDialect dialect, Log& log);

  void Use() const { glUseProgram(id_); }
  GLint Location(const char* name);
  void Set(const char* name, int value) { glUniform1i(Location(name), value); }
  void Set(const char* name, float value) { glUniform1f(Location(name), value); }
  void Set(const char* name, glm::vec2 v) { glUniform2f(Location(name), v.x, v.y); }
  void Set(const char* name, glm::vec3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
  void Set(const char* name, glm::vec4 v) { glUniform4f(Location(name), v.x, v.y, v.z, v.w); }
  void Set(const char* name, const glm::mat4& m);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine::gl
