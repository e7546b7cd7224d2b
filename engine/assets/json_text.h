#pragma once
// A quick reader of JSON text into the library's values: content files are
// read at every start (a level's segment templates alone are hundreds of KB),
// and most of the library parser's time goes to its character-by-character
// input. The values made are exactly those of nlohmann::json::parse.
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Parses `text` into `out`, arrays and objects nesting at most `maxDepth`
// levels inside the outermost value. Returns false on anything it does not
// take: malformed text, deeper nesting, a number out of range (also one so
// small it rounds to zero), a byte-order mark. `out` is then unspecified and
// the caller parses with the library, which takes the rare valid cases and
// words the error of a malformed file.
bool ParseJsonText(std::string_view text, nlohmann::json& out, int maxDepth);

}  // namespace engine
