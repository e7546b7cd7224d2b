#pragma once
// ConnectGame: the one place the game is assembled on an engine. It installs
// the assets, the preference store, the remote values, the engine modules
// (input and the widgets' pointer, physics with the layers of
// assets/physics.json, animation, cameras, particles, audio, haptics), the
// channel, ad and analytics services, registers every component type and
// content kind, fills every hook the lower modules own, and then checks that
// no required hook is left empty (see hook_check.h).
//
// The shipped binary and every scene test call it. A test stands in for one
// piece through the documented fields of GameDef below (a scratch assets
// folder, an in-memory store, a scripted ad service, its own event sink), or
// by replacing the one hook or component type its stand-in replaces after
// the call; it never lists registrations of its own.
//
//   game::GameDef def;
//   def.assetsDir = "assets";
//   def.dataDir = dataDir;
//   def.store = game::GameDef::Store::File;
//   game::ConnectedGame game = game::ConnectGame(engine, std::move(def));
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/prefs/preference_store.h"
#include "engine/services/ad_service.h"
#include "engine/services/channel_service.h"
#include "engine/services/review_service.h"
#include "game/core/event_trace.h"
#include "game/services/sdk_manager.h"

namespace game {

class AnalyticsService;

struct GameDef {
  // The content folder (assets/ of the repository, or a test's scratch copy).
  std::filesystem::path assetsDir;
  // Where the store file, the channel statistics and the analytics go.
  // "" keeps statistics and analytics in memory (a store file needs a folder).
  std::filesystem::path dataDir;

  // The preference store: prefs.db in dataDir (read-write or read-only, for
  // the dumps that must never write), one in memory, none at all, or the
  // given one (a test's, which it reads after the engine has gone).
  enum class Store { File, FileReadOnly, InMemory, None, Given };
  Store store = Store::InMemory;
  std::shared_ptr<engine::PreferenceStore> givenStore;  // for Store::Given

  // The remote values: fetched once from remoteConfigFile ("" is none, so
  // every value is its default), or kept as they are (a test that set the
  // values it needs before the boot).
  enum class RemoteValues { Fetch, Keep };
  RemoteValues remoteValues = RemoteValues::Fetch;
  std::string remoteConfigFile;

  // Channel name, ads fill and seed of the local services (--channel, --ads,
  // --seed). Its dataDir is taken from dataDir above.
  ChannelSetup channel;
  // Stand-ins: a scripted channel or ad service replaces the command line's.
  std::optional<engine::ChannelServiceDef> channelService;
  std::optional<engine::AdServiceDef> adService;

  // The sound device of a window; empty records the sounds (headless, tests).
  std::unique_ptr<engine::AudioDevice> audio;

  // How the local review service answers (--review).
  engine::ReviewServiceDef reviewService;

  // Shows the debug menu whatever the settings say (--debug-menu).
  bool debugMenu = false;

  // Sees every raise of a game event hub's event; empty installs no trace.
  EventTrace::Sink trace;
};

// What the wiring made, for the caller that drives the game.
struct ConnectedGame {
  engine::Assets* assets = nullptr;
  engine::Templates* templates = nullptr;
  engine::PreferenceStore* store = nullptr;  // nullptr when none was asked for or it failed
  AnalyticsService* analytics = nullptr;
  // The boot check's findings: one "<Struct>.<field>" per empty required hook.
  std::vector<std::string> emptyHooks;
};

ConnectedGame ConnectGame(engine::Engine& engine, GameDef def);

// The two halves of ConnectGame for tools that build the engine themselves:
// every component type and content kind, and every hook.
void RegisterGame(engine::Engine& engine, engine::Assets& assets);
void FillHooks(engine::Engine& engine, AnalyticsService& analytics);

}  // namespace game
