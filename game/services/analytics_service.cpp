/*
 * Numbers and stores each design event in memory and appends it to a file as a JSON line once the
 * service is initialized. Initialize writes the backlog and DesignEvent writes directly after
 * that, so each event is handed to the file once, in number order.
 */
#include "game/services/analytics_service.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"

namespace game {

AnalyticsService::AnalyticsService(AnalyticsServiceDef def, engine::Log& log)
    : file_(engine::LineFile::PathIn(def.dataDir, kAnalyticsFile), "analytics", "events", log) {}

void AnalyticsService::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  for (const AnalyticsEvent& event : sent_) WriteLine(event);
}

void AnalyticsService::DesignEvent(std::string_view name) {
  AnalyticsEvent event{static_cast<int>(sent_.size()) + 1, "design", std::string(name)};
  // Written before the push, because the move leaves the event's strings unspecified.
  if (initialized_) WriteLine(event);
  sent_.push_back(std::move(event));
}

int AnalyticsService::CountOf(std::string_view name) const {
  return static_cast<int>(std::count_if(
      sent_.begin(), sent_.end(), [name](const AnalyticsEvent& e) { return e.name == name; }));
}

void AnalyticsService::WriteLine(const AnalyticsEvent& event) {
  nlohmann::json line = {{"n", event.number}, {"kind", event.kind}, {"name", event.name}};
  // Indent -1 keeps the object on one line; replace swaps invalid UTF-8 for a substitute character
  // where the default handler would throw.
  file_.Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

AnalyticsService& InstallAnalyticsService(engine::Engine& engine, AnalyticsServiceDef def) {
  return engine.SetModule(std::make_shared<AnalyticsService>(std::move(def), engine.GetLog()));
}

}  // namespace game
