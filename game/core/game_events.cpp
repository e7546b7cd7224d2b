/*
 * Connects both event hubs to tracing. When a hub is created, OnCreate asks the engine for an
 * EventTrace module and, if there is one, hands its sink to SetTrace, which puts an observer on
 * every event of that hub.
 */
#include "game/core/game_events.h"

#include "game/core/event_trace.h"

namespace game {

// Built on the first call from the same list that declares the members, so names and members
// cannot drift apart.
const std::vector<std::string>& GameEvents::EventNames() {
  static const std::vector<std::string> names = {
#define CHOMPION_EVENT_NAME(name, ...) #name,
      CHOMPION_GAME_EVENTS(CHOMPION_EVENT_NAME)
#undef CHOMPION_EVENT_NAME
  };
  return names;
}

// Each event gets its own lambda, holding a copy of the observer and the event's name. An empty
// observer clears them all again.
void GameEvents::SetTrace(
    std::function<void(const std::string& event, const std::string& argJson)> observer) {
#define CHOMPION_TRACE_EVENT(name, ...)                                             \
  if (observer) {                                                                   \
    name.SetObserver([observer](const std::string& arg) { observer(#name, arg); }); \
  } else {                                                                          \
    name.SetObserver({});                                                           \
  }
  CHOMPION_GAME_EVENTS(CHOMPION_TRACE_EVENT)
#undef CHOMPION_TRACE_EVENT
}

void GameEvents::OnCreate() {
  if (auto* trace = GetEngine().GetModule<EventTrace>()) SetTrace(trace->GetSink());
}

void GameSessionEvents::OnCreate() {
  if (auto* trace = GetEngine().GetModule<EventTrace>()) SetTrace(trace->GetSink());
}

void GameSessionEvents::SetTrace(
    std::function<void(const std::string& event, const std::string& argJson)> observer) {
  if (!observer) {
    onLanguageUpdated.SetObserver({});
    onLanguageTextUpdate.SetObserver({});
    return;
  }
  onLanguageUpdated.SetObserver(
      [observer](const std::string& a) { observer("onLanguageUpdated", a); });
  onLanguageTextUpdate.SetObserver(
      [observer](const std::string& a) { observer("onLanguageTextUpdate", a); });
}

}  // namespace game
