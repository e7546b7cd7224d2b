/*
 * Hands out instance ids, sets the shared life flag when an object dies so that Refs to it read
 * empty, and escapes text for quoting.
 */
#include "engine/core/object.h"

#include <cstdio>
#include <string>

#include "engine/core/event_wrapper.h"

namespace engine {

namespace {
std::uint64_t gNextInstanceId = 1;  // ids only; no behaviour depends on them
}

Object::Object() : life_(std::make_shared<LifeBlock>()), instanceId_(gNextInstanceId++) {}

Object::~Object() {
  life_->destroyed = true;
}

namespace trace {
std::string Quote(std::string_view text) {
  std::string out = "\"";
  // Where char is signed, bytes from 0x80 up would be negative and fall below 0x20; unsigned, they
  // pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}
}  // namespace trace

}  // namespace engine
