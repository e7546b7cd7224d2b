#pragma once
// Remote configuration: the local stand-in for a publisher's remote values.
//
// The values come from one JSON file, an object of key -> value, read once
// at start (`--remote-config FILE`). Like the publisher's store it keeps
// three kinds of values, named by the key's prefix: "B_" booleans, "I_"
// 64-bit integers, "F_" double-precision numbers. Look-ups are typed and
// take the caller's default, which is returned whenever the file has no
// usable value for the key.
//
// Bad input never stops the game: a missing or malformed file (including a
// number too big for a double, or values nested too deep) leaves every value
// at its default; an unknown key, a value of the wrong kind or one outside
// its key's range is dropped with an error naming the file and the key, and
// the other keys still load. Every message starts with "remote-config:".
//
// A plain value type; the app loads one and hands it to whoever fetches the
// remote variables. It keeps a pointer to the log it was loaded with, which
// must outlive it.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace engine {

enum class RemoteValueKind { Bool, Int, Float };

// A key the caller knows, with the kind its value must have and, for numbers,
// the range it must fall in (both ends included); a value outside it is
// dropped with an error and the key keeps its default.
struct RemoteKey {
  std::string key;
  RemoteValueKind kind = RemoteValueKind::Bool;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

// Values nest no deeper than this; a deeper file is not a remote configuration.
inline constexpr int kMaxRemoteDepth = 64;

// The kind that a key's prefix names, or nothing for a key without one.
std::optional<RemoteValueKind> RemoteKindFromKey(std::string_view key);

class RemoteConfig {
 public:
  // No values: every look-up returns its default (the run without a file).
  RemoteConfig() = default;

  // Reads the file once. With knownKeys, a key outside the list is an error
  // and each value must have its key's listed kind; without, a key's prefix
  // decides its kind (a key without a prefix keeps the kind its JSON value has).
  static RemoteConfig LoadFile(const std::string& path, std::span<const RemoteKey> knownKeys,
                               Log& log);
  // The same from text in memory; sourceName stands for the file in messages.
  static RemoteConfig LoadText(std::string_view text, std::string_view sourceName,
                               std::span<const RemoteKey> knownKeys, Log& log);

  // A look-up of a key holding another kind returns the default and logs an error.
  bool GetBool(std::string_view key, bool defaultValue) const;
  std::int64_t GetInt(std::string_view key, std::int64_t defaultValue) const;
  // Integers are numbers too: an "I_" value reads here as its double.
  double GetFloat(std::string_view key, double defaultValue) const;

  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  // The keys that loaded, in byte order.
  std::vector<std::string> Keys() const;
  // The file the values came from; empty when there was none.
  const std::string& Source() const { return source_; }
  // How many problems the load reported (0 for a clean file).
  int ErrorCount() const { return errorCount_; }

 private:
  struct Value {
    RemoteValueKind kind = RemoteValueKind::Bool;
    bool boolValue = false;
    std::int64_t intValue = 0;
    double floatValue = 0.0;
  };

  void ReportLookup(std::string_view key, const Value& value, RemoteValueKind wanted) const;

  std::map<std::string, Value, std::less<>> values_;
  std::string source_;
  int errorCount_ = 0;
  Log* log_ = nullptr;
};

}  // namespace engine
