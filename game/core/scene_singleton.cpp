/*
 * Turns a C++ type into a short readable name for log messages, asking the component registry
 * before taking the compiler's name apart.
 */
#include "game/core/scene_singleton.h"

namespace game::detail {

std::string ShortTypeName(const std::type_info& type, engine::Engine& engine) {
  std::string_view registered = engine.Registry().NameOf(type);
  if (!registered.empty()) return std::string(registered);
  // Fall back to the mangled name without its length prefixes ("N4game9GameEventsE").
  std::string mangled = type.name();
  std::string last;
  for (std::size_t i = 0; i < mangled.size();) {
    if (std::isdigit(static_cast<unsigned char>(mangled[i]))) {
      std::size_t len = 0;
      while (i < mangled.size() && std::isdigit(static_cast<unsigned char>(mangled[i])))
        len = len * 10 + static_cast<std::size_t>(mangled[i++] - '0');
      // Each part replaces the one before, so the innermost name wins: "N4game8BugFixesE" gives
      // "game", then "BugFixes".
      last = mangled.substr(i, len);
      i += len;
    } else {
      ++i;
    }
  }
  return last.empty() ? mangled : last;
}

}  // namespace game::detail
