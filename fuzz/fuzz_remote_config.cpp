// Remote configuration text: parsed against the game's keys and without
// them, then fetched into the remote variables and dumped.
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "engine/services/remote_config.h"
#include "game/core/dvr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;
  static const auto keys = [] {
    log.SetConsoleEnabled(false);
    return game::DVR::KnownKeys();
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::RemoteConfig known = engine::RemoteConfig::LoadText(text, "fuzz.json", keys, log);
  engine::RemoteConfig any = engine::RemoteConfig::LoadText(text, "fuzz.json", {}, log);
  for (const std::string& key : any.Keys()) {
    (void)any.GetBool(key, false);
    (void)any.GetInt(key, 0);
    (void)any.GetFloat(key, 0.0);
  }
  game::DVR::Reset();
  game::DVR::Fetch(known);
  (void)game::DVR::DumpJson().dump();
  return 0;
}
