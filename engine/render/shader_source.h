#pragma once
// Shader sources are written once in the common subset of GLSL 3.30 core and
// GLSL ES 3.00; only the first lines differ between the two, so the phone
// build runs the same shaders as the desktop.
#include <string>
#include <string_view>

namespace engine {

enum class GlslDialect { Core330, Es300 };

// The full source: the version line, for ES the precision statements, a
// GLSL_ES define (for the rare spot that needs it), then the body.
std::string ComposeShaderSource(std::string_view body, GlslDialect dialect);

}  // namespace engine
