#include "engine/render/shader_source.h"

namespace engine {

std::string ComposeShaderSource(std::string_view body, GlslDialect dialect) {
  std::string source;
  if (dialect == GlslDialect::Es300) {
    // ES has no default float precision in fragment shaders and none at all
    // for shadow samplers; highp everywhere keeps both dialects alike.
    source =
        "#version 300 es\n"
        "#define GLSL_ES 1\n"
        "precision highp float;\n"
        "precision highp int;\n"
        "precision highp sampler2D;\n"
        "precision highp sampler2DShadow;\n";
  } else {
    source = "#version 330 core\n";
  }
  source += "#line 1\n";
  source.append(body);
  return source;
}

}  // namespace engine
