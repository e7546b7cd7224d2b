/*
 * Turns a JSON object of remote values into a typed table, and answers typed look-ups from that
 * table. LoadFile only gathers the bytes and passes them to LoadText, which parses them, settles a
 * kind for each key and stores the entries that pass the kind and range checks. A problem with the
 * whole input returns a configuration with no values, while a problem with one key skips just that
 * key; both are logged and counted. The getters read the finished table and fall back to the
 * caller's default, so callers never see a load failure as an exception from the JSON parser.
 */
#include "engine/services/remote_config.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// A remote configuration is a few dozen small values; anything near this is
// not one, and reading it whole would only cost memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The phrases carry their own article because they are dropped straight into sentences such as
// "expected {}, found {}".
std::string_view KindName(RemoteValueKind kind) {
  switch (kind) {
    case RemoteValueKind::Bool:
      return "a boolean";
    case RemoteValueKind::Int:
      return "an integer";
    case RemoteValueKind::Float:
      return "a number";
  }
  // Reached only by a number cast to the enum that matches none of its names; the switch has no
  // default.
  return "a value";
}

// What a JSON value is, for messages: `the string "yes"`, `null`, `an array`.
std::string Describe(const json& value) {
  // Only scalars are written out: an array or object may nest deep.
  std::string text;
  // A dumped string keeps its quotes, which is why the string case below adds none.
  if (value.is_primitive()) text = value.dump();
  // The result is at most 40 characters: text of 40 is kept whole, while 41 is cut to 37 plus the
  // three dots.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "the boolean " + text;
    case json::value_t::string:
      return "the string " + text;
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "the integer " + text;
    case json::value_t::number_float:
      return "the number " + text;
    default:
      return "a value of another kind";
  }
}

// The kind is read from how the number was written: 40 is an Int and 40.0 a Float. Null, strings,
// arrays and objects have no kind, so the caller has to handle an empty result.
std::optional<RemoteValueKind> KindOfJson(const json& value) {
  if (value.is_boolean()) return RemoteValueKind::Bool;
  // True for the library's signed and unsigned integers alike.
  if (value.is_number_integer()) return RemoteValueKind::Int;
  if (value.is_number_float()) return RemoteValueKind::Float;
  return std::nullopt;
}

}  // namespace

// The match is case-sensitive and looks at the first two characters only, so "I_lives" is an Int
// and "i_lives" has no prefix kind.
std::optional<RemoteValueKind> RemoteKindFromKey(std::string_view key) {
  if (key.starts_with("B_")) return RemoteValueKind::Bool;
  if (key.starts_with("I_")) return RemoteValueKind::Int;
  if (key.starts_with("F_")) return RemoteValueKind::Float;
  return std::nullopt;
}

RemoteConfig RemoteConfig::LoadFile(const std::string& path, std::span<const RemoteKey> knownKeys,
                                    Log& log) {
  // Builds a fresh configuration for failures before parsing, with one error counted and the
  // source kept so that Source() still names the file that was tried.
  auto fail = [&](std::string_view why) {
    RemoteConfig config;
    config.log_ = &log;
    config.source_ = path;
    config.errorCount_ = 1;
    log.Errorf("remote-config: {}: {}; every remote variable keeps its default", path, why);
    return config;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read the file");
  std::string text;
  char buffer[8192];
  // The last read usually comes up short and sets the fail state, yet its bytes still count, hence
  // the gcount test. A 10000-byte file gives 8192 bytes, then 1808, then a read of 0 that ends the
  // loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so an oversized file is given up at most one buffer past the
    // limit. A file of exactly 1048576 bytes is still accepted.
    if (text.size() > kMaxFileBytes) return fail("the file is larger than 1 MiB");
  }
  // Running into the end of the file sets other flags; bad() singles out a real read error, which
  // would otherwise pass for a shorter file.
  if (in.bad()) return fail("cannot read the file");
  return LoadText(text, path, knownKeys, log);
}

RemoteConfig RemoteConfig::LoadText(std::string_view text, std::string_view sourceName,
                                    std::span<const RemoteKey> knownKeys, Log& log) {
  RemoteConfig config;
  config.log_ = &log;
  config.source_ = std::string(sourceName);
  // Reports a problem with a single key. It only logs and counts, so the caller must still skip
  // the key where its value is not to be stored.
  auto error = [&](std::string_view key, std::string_view why) {
    ++config.errorCount_;
    log.Errorf("remote-config: {}: \"{}\": {}", sourceName, key, why);
  };

  // Duplicate keys are legal JSON and the parser keeps the last; we keep the
  // last too but say so, since one of the two values was somebody's mistake.
  std::set<std::string> seen;
  // Filled during parsing and reported after it, so a file that fails as a whole gives one error
  // and no list of repeated keys. A key written three times is listed twice.
  std::vector<std::string> duplicates;
  bool tooDeep = false;
  json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event, json& parsed) {
    // The root object opens at depth 0 and its own keys arrive at depth 1. Keys of nested objects
    // arrive deeper, and a repeat there is not noted.
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      if (!seen.insert(parsed.get<std::string>()).second) duplicates.push_back(parsed);
    }
    // A value nested too deep is dropped as it is read, so it costs no memory.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth > kMaxRemoteDepth) {
      // Returning false only discards this value and parsing goes on, so the flag is what lets the
      // load be refused afterwards.
      tooDeep = true;
      return false;
    }
    return true;
  };
  // For use before any value is stored: it returns a copy of config as it stands, which at that
  // point holds the source, the log and the error count but no values.
  auto failWhole = [&](std::string_view why) {
    ++config.errorCount_;
    log.Errorf("remote-config: {}: {}; every remote variable keeps its default", sourceName, why);
    return config;
  };
  // The library throws for more than syntax (a number too big for a double
  // is out_of_range), so every one of its exceptions is caught here.
  json root;
  try {
    root = json::parse(text.begin(), text.end(), noteKeys, /*allow_exceptions=*/true);
  } catch (const json::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep the position.
    std::string_view what = e.what();
    // The tag is removed only when the text both starts with "[" and has a closing "] "; any other
    // wording is shown unchanged.
    if (auto end = what.find("] "); what.starts_with("[") && end != std::string_view::npos)
      what.remove_prefix(end + 2);
    return failWhole(fmt::format("not valid JSON ({})", what));
  } catch (const std::exception& e) {
    return failWhole(fmt::format("cannot be read ({})", e.what()));
  }
  // Tested before the checks on root, which still looks like a normal object with the deep part
  // left out.
  if (tooDeep) {
    return failWhole(fmt::format("values nest deeper than {} levels", kMaxRemoteDepth));
  }
  if (root.is_discarded()) return failWhole("not valid JSON");
  if (!root.is_object()) {
    ++config.errorCount_;
    log.Errorf(
        "remote-config: {}: expected an object of key to value, found {}; every remote variable "
        "keeps its default",
        sourceName, Describe(root));
    return config;
  }
  for (const auto& key : duplicates) error(key, "appears more than once; the last value is used");

  // The parsed object holds each key once, so each pass settles one key completely: it is either
  // stored at the bottom or skipped by a continue.
  for (const auto& item : root.items()) {
    const std::string& key = item.key();
    const json& value = item.value();
    std::optional<RemoteValueKind> wanted;
    const RemoteKey* range = nullptr;
    if (!knownKeys.empty()) {
      // The list decides over the prefix: a listed "I_speed" of kind Float is read as a Float.
      // There is no early exit, so if a key is listed twice the later entry applies.
      for (const RemoteKey& known : knownKeys) {
        if (known.key == key) {
          wanted = known.kind;
          range = &known;
        }
      }
      if (!wanted) {
        error(key, "unknown key; ignored");
        continue;
      }
    } else {
      // The prefix wins over the JSON type, so "F_gain": 2 becomes a Float. Only a key without a
      // prefix takes the kind of its value.
      wanted = RemoteKindFromKey(key);
      if (!wanted) wanted = KindOfJson(value);
    }
    // Only a key without a prefix gets here, in a load without a key list, when its value is null,
    // a string, an array or an object.
    if (!wanted) {
      error(key, fmt::format("expected a boolean or a number, found {}; ignored", Describe(value)));
      continue;
    }

    Value stored;
    stored.kind = *wanted;
    auto wrongKind = [&]() {
      error(key, fmt::format("expected {}, found {}; keeping its default", KindName(*wanted),
                             Describe(value)));
    };
    // Inside this switch, continue moves on to the next key and drops this one, while break leads
    // to the range check and the store.
    switch (*wanted) {
      case RemoteValueKind::Bool:
        if (!value.is_boolean()) {
          wrongKind();
          continue;
        }
        stored.boolValue = value.get<bool>();
        break;
      case RemoteValueKind::Int:
        // The parser keeps non-negative integers as unsigned, so 9223372036854775808 arrives
        // intact but would turn negative when read as a signed 64-bit value. It has to be refused
        // before the conversion below.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
          error(key, fmt::format("{} does not fit 64 bits; keeping its default", value.dump()));
          continue;
        }
        // A whole number written as a float is accepted, so 40.0 gives 40 while 40.5 is the wrong
        // kind. The 9.2e18 limit lies below 2^63, about 9.223e18, which keeps the cast within
        // range.
        if (value.is_number_integer()) {
          stored.intValue = value.get<std::int64_t>();
        } else if (value.is_number_float() &&
                   std::trunc(value.get<double>()) == value.get<double>() &&
                   std::fabs(value.get<double>()) < 9.2e18) {
          stored.intValue = static_cast<std::int64_t>(value.get<double>());  // written as 40.0
        } else {
          wrongKind();
          continue;
        }
        // GetFloat returns floatValue for integers too, so both fields must be filled.
        stored.floatValue = static_cast<double>(stored.intValue);
        break;
      case RemoteValueKind::Float:
        if (!value.is_number()) {
          wrongKind();
          continue;
        }
        stored.floatValue = value.get<double>();
        break;
    }
    // Booleans have no range, and range is null when no key list was given.
    if (range && stored.kind != RemoteValueKind::Bool) {
      const double number = stored.kind == RemoteValueKind::Int
                                ? static_cast<double>(stored.intValue)
                                : stored.floatValue;
      // Written as a negated "inside" test so that a comparison with NaN also counts as outside.
      // With a range of [0, 10], 10 is kept and 10.5 is dropped.
      if (!(number >= range->min && number <= range->max)) {
        error(key, fmt::format("{} is outside its range [{}, {}]; keeping its default",
                               value.dump(), range->min, range->max));
        continue;
      }
    }
    config.values_[key] = stored;
  }
  return config;
}

// Called by the getters when the key exists under another kind. It logs on every such look-up and
// leaves ErrorCount() alone, since that counts load problems only.
void RemoteConfig::ReportLookup(std::string_view key, const Value& value,
                                RemoteValueKind wanted) const {
  // A default-constructed configuration has no log.
  if (!log_) return;
  log_->Errorf("remote-config: {}: \"{}\" holds {}, looked up as {}; using the default", source_,
               key, KindName(value.kind), KindName(wanted));
}

// A key that is absent returns the default silently, because leaving a value out is normal; only a
// kind mismatch is logged. The map's transparent comparison lets find take the string_view without
// building a string.
bool RemoteConfig::GetBool(std::string_view key, bool defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (it->second.kind != RemoteValueKind::Bool) {
    ReportLookup(key, it->second, RemoteValueKind::Bool);
    return defaultValue;
  }
  return it->second.boolValue;
}

// Strict about the kind: a Float is refused even when it holds a whole number, because only
// LoadText decides what counts as an integer.
std::int64_t RemoteConfig::GetInt(std::string_view key, std::int64_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (it->second.kind != RemoteValueKind::Int) {
    ReportLookup(key, it->second, RemoteValueKind::Int);
    return defaultValue;
  }
  return it->second.intValue;
}

double RemoteConfig::GetFloat(std::string_view key, double defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // Only Bool is refused, since LoadText fills floatValue for both number kinds.
  if (it->second.kind == RemoteValueKind::Bool) {
    ReportLookup(key, it->second, RemoteValueKind::Float);
    return defaultValue;
  }
  return it->second.floatValue;
}

std::vector<std::string> RemoteConfig::Keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

}  // namespace engine
