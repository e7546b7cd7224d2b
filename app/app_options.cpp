#include "app/app_options.h"

#include <CLI/CLI.hpp>

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App cli{"Chompion: eat, grow, run and kick the boss."};
  cli.add_flag("--headless", o.headless, "Run with no window, no GPU and no audio device");
  cli.add_flag("--bot", o.bot, "Let the built-in bot play");
  cli.add_option("--frames", o.frames, "Stop after this many frames");
  cli.add_option("--levels", o.levels, "Levels the bot plays in a row")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--level", o.level, "Level number to play or dump")->check(CLI::PositiveNumber);
  cli.add_option("--bot-skill", o.botSkill, "Bot skill from 0 to 1")->check(CLI::Range(0.0f, 1.0f));
  cli.add_option("--bot-rv", o.botRv, "Whether the bot takes rewarded-video offers (true/false)");
  cli.add_option("--seed", o.seed, "Seed of the bot's decisions");
  cli.add_option("--data-dir", o.dataDir, "Where the preference store, logs and analytics live");
  cli.add_option("--assets", o.assetsDir, "The content folder (default: the repository's assets/)");
  cli.add_option("--remote-config", o.remoteConfig, "Remote variable values (JSON object)");
  cli.add_option("--channel", o.channel, "App-store channel name");
  cli.add_option("--ads", o.ads, "Behaviour of the local ad service")
      ->check(CLI::IsMember({"always", "never", "flaky"}));
  cli.add_option("--trace", o.tracePath, "Write every game event raised, one JSON line each");
  cli.add_option("--screenshot", o.screenshotPath,
                 "(window) save a PNG of the last frame and exit");
  cli.add_flag("--check-assets", o.checkAssets, "Validate all content, print every error, exit");
  cli.add_flag("--dump-level", o.dumpLevel, "Generate --level N, print its layout as JSON, exit");
  cli.add_flag("--dump-save", o.dumpSave, "Print the save data as JSON and exit (never writes)");
  cli.add_flag("--dump-remote", o.dumpRemote, "Print the remote variables in force and exit");
  cli.add_flag("-v,--verbose", o.verbose, "Log every message to the console");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return std::nullopt;
}

}  // namespace app
