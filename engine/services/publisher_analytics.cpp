/*
 * Turns game reports into numbered one-line JSON records, and reads such lines back with checks.
 * The public report methods all go through Send, which numbers the event, stores it in sent_ and
 * appends its formatted line to file_. FormatPublisherLine and ParsePublisherLine share one name
 * table and must agree on the fields of each kind, so a change to one needs the same change in the
 * other.
 */
#include "engine/services/publisher_analytics.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Serves both directions, writing and reading. The lookups go by the paired kind, not by position,
// so the order here is free, but a new kind needs an entry or it is written as "design".
constexpr std::array<std::pair<PublisherEventKind, std::string_view>, 6> kKindNames = {{
    {PublisherEventKind::GameplayStarted, "gameplay_started"},
    {PublisherEventKind::LevelStarted, "level_started"},
    {PublisherEventKind::LevelFailed, "level_failed"},
    {PublisherEventKind::LevelCompleted, "level_completed"},
    {PublisherEventKind::MainMenuLoaded, "main_menu_loaded"},
    {PublisherEventKind::Design, "design"},
}};

std::optional<PublisherEventKind> KindNamed(std::string_view name) {
  for (const auto& [kind, text] : kKindNames)
    if (text == name) return kind;
  return std::nullopt;
}

// The shortest decimal that reads back as `value` as a 32-bit float, as a
// double, so the file shows 8.25 and not 8.25000000001.
std::optional<double> ShortestValue(float value) {
  // JSON has no NaN or infinity, so these become an empty value, which the formatter writes as
  // null.
  if (!std::isfinite(value)) return std::nullopt;
  // Converting 0.1f straight to double would give 0.10000000149011612. Here to_chars yields "0.1"
  // and strtod reads that as the double 0.1. One byte is held back for the terminator strtod
  // needs.
  std::array<char, 64> text{};
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size() - 1, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(text.data(), nullptr);
}

// A line holds one flat object: anything nested deeper is not ours.
constexpr int kMaxLineDepth = 2;

}  // namespace

std::string_view PublisherEventKindName(PublisherEventKind kind) {
  for (const auto& [k, text] : kKindNames)
    if (k == kind) return text;
  return "design";
}

std::string FormatPublisherLine(const PublisherEvent& event) {
  // Text goes through dump for quoting and escaping; bytes that are not UTF-8 are replaced, where
  // the default handling would throw.
  auto dump = [](const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  // Keys in a fixed order: n, event, then the details of the kind.
  std::string text = fmt::format("{{\"n\": {}, \"event\": \"{}\"", event.number,
                                 PublisherEventKindName(event.kind));
  if (event.kind == PublisherEventKind::LevelStarted)
    text += fmt::format(", \"level\": {}", dump(event.level));
  if (event.kind == PublisherEventKind::Design)
    text += fmt::format(", \"name\": {}, \"value\": {}", dump(event.name),
                        event.value ? dump(*event.value) : std::string("null"));
  text += "}";
  return text;
}

PublisherLine ParsePublisherLine(std::string_view text) {
  PublisherLine result;
  bool tooDeep = false;
  json line;
  try {
    // Once tooDeep is set it stays set: the parser goes on checking the syntax but discards what
    // it reads. Broken JSON is therefore reported as such even when it is also too deep.
    line = json::parse(text.begin(), text.end(), [&tooDeep](int depth, json::parse_event_t, json&) {
      if (depth > kMaxLineDepth) tooDeep = true;
      return !tooDeep;
    });
  } catch (const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..."
    std::string what = e.what();
    if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    result.error = fmt::format("not JSON ({})", what);
    return result;
  }
  // Tested before the object check, because a discarded result is no longer an object and would
  // get the wrong reason.
  if (tooDeep) {
    result.error = "nested deeper than a report";
    return result;
  }
  if (!line.is_object()) {
    result.error = "not a JSON object";
    return result;
  }
  PublisherEvent event;
  const auto n = line.find("n");
  // The type is tested before the value is read, so 1.0 is refused as a float. Reading as long
  // long lets 2147483648 be seen as too large for int before the narrowing below.
  if (n == line.end() || !n->is_number_integer() || n->get<long long>() < 1 ||
      n->get<long long>() > std::numeric_limits<int>::max()) {
    result.error = "\"n\" is not a whole number from 1";
    return result;
  }
  event.number = n->get<int>();
  const auto kindField = line.find("event");
  if (kindField == line.end() || !kindField->is_string()) {
    result.error = "\"event\" is missing or not text";
    return result;
  }
  std::optional<PublisherEventKind> kind = KindNamed(kindField->get<std::string>());
  if (!kind) {
    result.error = fmt::format("unknown event {}", kindField->dump());
    return result;
  }
  event.kind = *kind;
  // Only the fields of the line's own kind are read. Extra fields are ignored, so a "level" on
  // another kind leaves event.level empty.
  if (event.kind == PublisherEventKind::LevelStarted) {
    const auto level = line.find("level");
    if (level == line.end() || !level->is_string()) {
      result.error = "level_started without a \"level\" text";
      return result;
    }
    event.level = level->get<std::string>();
  }
  if (event.kind == PublisherEventKind::Design) {
    const auto name = line.find("name");
    const auto value = line.find("value");
    if (name == line.end() || !name->is_string()) {
      result.error = "design event without a \"name\" text";
      return result;
    }
    // The key must be present, but null is accepted and leaves event.value empty, matching how a
    // value that is not finite is written. Whole numbers count too: 8 is read as 8.0.
    if (value == line.end() || !(value->is_number() || value->is_null())) {
      result.error = "design event without a \"value\" number";
      return result;
    }
    event.name = name->get<std::string>();
    if (value->is_number()) event.value = value->get<double>();
  }
  // Set only after every check has passed, so a result holds either an event or an error, not
  // both.
  result.event = std::move(event);
  return result;
}

PublisherAnalytics::PublisherAnalytics(PublisherAnalyticsDef def, Log& log)
    : file_(LineFile::PathIn(def.dataDir, kPublisherAnalyticsFile), "publisher-analytics",
            "reports", log) {}

void PublisherAnalytics::GameplayStarted() {
  Send(PublisherEventKind::GameplayStarted);
}

void PublisherAnalytics::LevelStarted(std::string_view levelId) {
  Send(PublisherEventKind::LevelStarted, levelId);
}

void PublisherAnalytics::LevelFailed() {
  Send(PublisherEventKind::LevelFailed);
}

void PublisherAnalytics::LevelCompleted() {
  Send(PublisherEventKind::LevelCompleted);
}

void PublisherAnalytics::MainMenuLoaded() {
  Send(PublisherEventKind::MainMenuLoaded);
}

void PublisherAnalytics::DesignEvent(std::string_view name, float value) {
  // The value is shortened before it is stored, so sent_ and the file hold the same number.
  Send(PublisherEventKind::Design, {}, name, ShortestValue(value));
}

void PublisherAnalytics::Send(PublisherEventKind kind, std::string_view level,
                              std::string_view name, std::optional<double> value) {
  PublisherEvent event;
  // Taken from the size before the push: with two reports stored, the next is number 3. This
  // relies on sent_ never being trimmed.
  event.number = static_cast<int>(sent_.size()) + 1;
  event.kind = kind;
  event.level = std::string(level);
  event.name = std::string(name);
  event.value = value;
  sent_.push_back(std::move(event));
  // Formats the stored copy, since event has been moved from. The report is in sent_ before the
  // file is touched.
  file_.Append(FormatPublisherLine(sent_.back()));
}

}  // namespace engine
