#pragma once
// AnalyticsService: the local stand-in for the loading scene's analytics
// service, the second analytics service beside the publisher's. It offers
// what the game uses of a real one: initialise it, and send a design event
// by name. Events go, one JSON object a line, to analytics.jsonl in the data
// folder (or stay in memory when there is none):
//
//   {"n": 1, "kind": "design", "name": "Exception"}
//
// Events sent before Initialize wait in memory and are written when it
// runs, as a real service queues them. A file that cannot be written is
// reported once; the events still stay in memory.
//
//   auto& analytics = game::InstallAnalyticsService(engine, {.dataDir = dir});
//   analytics.Initialize();
//   analytics.DesignEvent("Exception");
//
// Every log line starts with "analytics:".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/line_file.h"
#include "engine/base/log.h"

namespace engine {
class Engine;
}

namespace game {

struct AnalyticsServiceDef {
  // The events go to <dataDir>/analytics.jsonl; "" keeps them in memory only.
  std::string dataDir;
};

inline constexpr std::string_view kAnalyticsFile = "analytics.jsonl";

struct AnalyticsEvent {
  int number = 0;  // 1 for the first event sent
  std::string kind;
  std::string name;
};

class AnalyticsService {
 public:
  // The log must outlive the service.
  AnalyticsService(AnalyticsServiceDef def, engine::Log& log);
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // Starts the service; later calls do nothing.
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  void DesignEvent(std::string_view name);

  // Every event sent so far, in order.
  const std::vector<AnalyticsEvent>& SentEvents() const { return sent_; }
  int CountOf(std::string_view name) const;
  // "" when the events stay in memory.
  const std::string& Path() const { return file_.Path(); }

 private:
  void WriteLine(const AnalyticsEvent& event);

  engine::LineFile file_;
  bool initialized_ = false;
  std::vector<AnalyticsEvent> sent_;
};

// Makes the service the engine's module (one per engine) and returns it.
AnalyticsService& InstallAnalyticsService(engine::Engine& engine, AnalyticsServiceDef def = {});

}  // namespace game
