#pragma once
// EventTrace: an engine module that, when present, sees every raise of the
// game's event hubs (the --trace command-line option writes them out).
#include <functional>
#include <string>

namespace game {

class EventTrace {
 public:
  using Sink = std::function<void(const std::string& event, const std::string& argJson)>;
  explicit EventTrace(Sink sink) : sink_(std::move(sink)) {}
  const Sink& GetSink() const { return sink_; }

 private:
  Sink sink_;
};

}  // namespace game
