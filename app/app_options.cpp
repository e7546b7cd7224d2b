/*
 * Turns the command line into a filled AppOptions, or into an exit code when the program has to
 * stop. ParseOptions binds options to members of the struct, or to local strings for the two
 * values that need a second parse, and attaches checks that refuse a bad value while CLI11 parses.
 * Rules that span several options run after the parse, because they need to know everything that
 * was given. An option left out keeps the value the caller's struct already held.
 */
#include "app/app_options.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include "game/core/accessibility_option.h"

namespace app {

namespace {

// The most levels one run may play, and the highest level number one may name.
constexpr int kMaxLevels = 1000000;

// A range check that also refuses NaN (which compares false both ways) and
// prints its bounds as written, not as a 300-digit double.
CLI::Validator WholeRange(double min, double max) {
  // CLI11 reads an empty string from a check as success and other text as the error to print. Both
  // ends belong to the range and fractions pass, as --bot-skill needs: 0.8 fits 0 to 1, while 1.5
  // gives "1.5 is outside 0 to 1".
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        double value = 0.0;
        try {
          std::size_t used = 0;
          value = std::stod(text, &used);
          // std::stod stops at the first character it cannot use, so "12abc" reads as 12 with used
          // at 2; comparing that with the length of 5 refuses it.
          if (used != text.size()) return fmt::format("{} is not a number", text);
        } catch (const std::exception&) {
          // std::stod throws when the text does not start with a number, empty text included, and
          // when the value is too large for a double.
          return fmt::format("{} is not a number", text);
        }
        if (!(value >= min && value <= max))
          return fmt::format("{} is outside {} to {}", text, min, max);
        return {};
      },
      fmt::format("{} to {}", min, max));
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App cli{"Chompion: eat, grow, run and kick the boss."};
  cli.add_flag("--headless", o.headless, "Run with no window, no GPU and no audio device");
  cli.add_flag("--bot", o.bot, "Let the built-in bot play");
  // The range starts at 0, so the struct's -1 cannot be typed: it stays just when --frames is left
  // out.
  cli.add_option("--frames", o.frames, "Stop after this many frames")
      ->check(WholeRange(0, std::numeric_limits<int>::max()));
  cli.add_option("--levels", o.levels, "Levels the bot plays in a row")
      ->check(WholeRange(0, kMaxLevels));
  cli.add_option("--level", o.level,
                 "Start play at this level number (or, with --dump-level, the level to dump)")
      ->check(WholeRange(1, kMaxLevels));
  cli.add_option("--bot-skill", o.botSkill, "Bot skill from 0 to 1")->check(WholeRange(0, 1));
  cli.add_option("--bot-rv", o.botRv, "Whether the bot takes rewarded-video offers (true/false)");
  cli.add_flag("--bot-devcode", o.botDevcode,
               "The bot opens the debug menu with the developer code and jumps to level 25");
  cli.add_flag("--debug-menu", o.debugMenu,
               "Offer the debug menu (developer code or F2) whatever the settings say");
  cli.add_flag(
      "--bot-shop", o.botShop,
      "Between levels the bot buys the cheapest character it can afford, sometimes a food");
  cli.add_option("--seed", o.seed, "Seed of the bot's decisions");
  cli.add_option("--data-dir", o.dataDir, "Where the preference store, logs and analytics live");
  cli.add_option("--assets", o.assetsDir, "The content folder (default: the repository's assets/)");
  cli.add_option("--remote-config", o.remoteConfig, "Remote variable values (JSON object)");
  cli.add_option("--channel", o.channel, "App-store channel name");
  cli.add_option("--ads", o.ads, "Behaviour of the local ad service")
      ->check(CLI::IsMember({"always", "never", "flaky"}));
  cli.add_option("--trace", o.tracePath, "Write every game event raised, one JSON line each");
  cli.add_option("--record-audio", o.recordAudioPath,
                 "(headless) mix every sound the game plays, in game time, into a WAV file");
  cli.add_option("--screenshot", o.screenshotPath,
                 "(window) save a PNG of the last frame and exit");
  cli.add_option("--report", o.reportPath,
                 "(headless) write a balance report of every level played (JSON)");
  cli.add_option("--report-png", o.reportPngPath,
                 "(headless) plot wins, phase times and landing multipliers (PNG)");
  cli.add_option("--report-analytics", o.reportAnalyticsPath,
                 "Summarise a publisher_analytics.jsonl file (levels, median phase times), exit");
  cli.add_flag("--check-assets", o.checkAssets, "Validate all content, print every error, exit");
  cli.add_flag("--dump-level", o.dumpLevel, "Generate --level N, print its layout as JSON, exit");
  cli.add_flag("--dump-save", o.dumpSave, "Print the save data as JSON and exit (never writes)");
  cli.add_flag("--dump-remote", o.dumpRemote, "Print the remote variables in force and exit");
  // CLI11 keeps a reference to this string and fills it during the parse, so it must outlive that
  // call. The check only tests the text; the parsed time is stored in o.now afterwards.
  std::string nowText;
  cli.add_option("--now", nowText,
                 "Start the run's clock at this local time, \"YYYY-MM-DD HH:MM:SS\"")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            if (engine::ParseLocalDateTime(text)) return {};
            return fmt::format("{} is not a date-time YYYY-MM-DD HH:MM:SS", text);
          },
          "YYYY-MM-DD HH:MM:SS"));
  std::string reviewText;
  cli.add_option("--review", reviewText,
                 "How the local review service answers: success, info-error:N or launch-error:N")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            if (engine::ParseReviewOutcome(text)) return {};
            return fmt::format(
                "{} is not success, info-error:N or launch-error:N (N a non-zero number)", text);
          },
          "success|info-error:N|launch-error:N"));
  cli.add_flag("-v,--verbose", o.verbose, "Log every message to the console");
  // The comma splits the value before the check runs, so left-handed,large-text is checked as two
  // names and adds two entries. The vector keeps the names, not what they parse to.
  cli.add_option("--accessibility", o.accessibility,
                 "Turn accessibility options on in the save: left-handed, hold-to-punch, "
                 "reduced-motion, colour-blind, large-text (comma-separated)")
      ->delimiter(',')
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (game::ParseAccessibilityOption(name)) return {};
            return fmt::format("{} is not an accessibility option", name);
          },
          "OPTION"));
  cli.add_option("--record-input", o.recordInputPath,
                 "Write every pointer and key event of the run, by frame, to replay it");
  auto* replay = cli.add_option("--replay", o.replayPath,
                                "Play a recorded run's input again (headless or in a window)");
  cli.add_option("--gl-quality", o.glQuality,
                 "(window) high, or low: no multisampling and no shadow map (software GL)")
      ->check(CLI::IsMember({"high", "low"}));
  cli.add_option("--gl", o.gl, "(window) core: OpenGL 3.3 core; es: OpenGL ES 3.0, as a phone")
      ->check(CLI::IsMember({"core", "es"}));
  // A replay brings the run's own seed, services and save; these would change it.
  const std::vector<std::string> runOptions = {
      "--bot",        "--bot-skill", "--bot-rv",       "--bot-devcode",   "--bot-shop",
      "--seed",       "--ads",       "--channel",      "--remote-config", "--level",
      "--debug-menu", "--now",       "--accessibility"};
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help arrives here as an exception too; exit prints the matching text and
    // returns 0 for help, another code for an error.
    return cli.exit(e);
  }
  if (!nowText.empty()) o.now = engine::ParseLocalDateTime(nowText);
  // The dereference relies on the check on --review, which refuses text that ParseReviewOutcome
  // cannot read. Without the option o.review keeps its default.
  if (!reviewText.empty()) o.review = *engine::ParseReviewOutcome(reviewText);
  // count tells whether an option was typed, whatever its value, so --seed 1 is refused with
  // --replay although 1 is also the default.
  if (replay->count() > 0) {
    for (const std::string& name : runOptions) {
      // get_option throws for a name that was never registered, and this loop is outside the try,
      // so the strings in runOptions must stay in step with the options added above.
      if (cli.get_option(name)->count() == 0) continue;
      std::cerr << fmt::format(
          "app: {} cannot be used with --replay: the replay plays the run as it was recorded\n",
          name);
      return 2;
    }
  }
  if (o.botDevcode) o.debugMenu = true;
  // Each of these modes does one job and exits; two at once would run only one.
  std::vector<std::string> modes;
  if (o.checkAssets) modes.push_back("--check-assets");
  if (o.dumpSave) modes.push_back("--dump-save");
  if (o.dumpRemote) modes.push_back("--dump-remote");
  if (o.dumpLevel) modes.push_back("--dump-level");
  if (!o.screenshotPath.empty()) modes.push_back("--screenshot");
  if (!o.reportAnalyticsPath.empty()) modes.push_back("--report-analytics");
  // The names appear in the order of the pushes, not of the command line: --dump-save
  // --check-assets is reported as "--check-assets and --dump-save".
  if (modes.size() > 1) {
    std::cerr << fmt::format("app: {} cannot be used together; choose one\n",
                             fmt::join(modes, " and "));
    return 2;
  }
  if (!o.screenshotPath.empty() && o.headless) {
    std::cerr << "app: --screenshot needs a window; it cannot be used with --headless\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace app
