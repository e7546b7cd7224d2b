#pragma once
// The engine log: messages, warnings, errors and exceptions, with subscriptions.
//
// One Log lives in the Engine context; modules that run without an Engine
// (the preference store, the remote configuration) take a Log& in their set-up.
// Lines start with their module by convention ("prefs: ...", "assets: ...").
// The sinks (console, file) are replaceable, so a test can capture every line
// and assert on the errors it expects.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

std::string_view LogLevelName(LogLevel level);

struct LogMessage {
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  using Listener = std::function<void(const LogMessage&)>;
  using SubscriptionId = std::uint64_t;

  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Exception(std::string_view text) { Write(LogLevel::Exception, text); }
  void Write(LogLevel level, std::string_view text);

  template <class... Args>
  void Infof(fmt::format_string<Args...> f, Args&&... args) {
    Info(fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void Warningf(fmt::format_string<Args...> f, Args&&... args) {
    Warning(fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  void Errorf(fmt::format_string<Args...> f, Args&&... args) {
    Error(fmt::format(f, std::forward<Args>(args)...));
  }

  // Subscribers are called synchronously for every message, in subscription
  // order, on a snapshot of the list (a subscriber may unsubscribe itself).
  SubscriptionId Subscribe(Listener listener);
  void Unsubscribe(SubscriptionId id);

  // Console output is on by default; tests turn it off to keep output clean.
  void SetConsoleEnabled(bool enabled);
  // With the console off, still write each distinct error (and exception)
  // line to stderr, once: a player without -v must see what went wrong even
  // when the log file cannot be written.
  void SetErrorEcho(bool enabled) { errorEcho_ = enabled; }
  // Also append every line to this file (created with its folders). Returns
  // false (and logs an error) when the file cannot be opened.
  bool OpenFile(const std::string& path);

  // Counts since creation, handy for tests and the bot summary.
  int ErrorCount() const { return errorCount_; }
  int WarningCount() const { return warningCount_; }

 private:
  struct Sinks;
  std::unique_ptr<Sinks> sinks_;
  std::vector<std::pair<SubscriptionId, Listener>> listeners_;
  SubscriptionId nextId_ = 1;
  int errorCount_ = 0;
  int warningCount_ = 0;
  bool errorEcho_ = false;
  std::set<std::string, std::less<>> echoed_;
};

// Collects messages while alive; for tests that assert on what was logged.
class LogCapture {
 public:
  explicit LogCapture(Log& log, bool quietConsole = true);
  ~LogCapture();
  const std::vector<LogMessage>& Messages() const { return messages_; }
  std::vector<std::string> Errors() const;  // Error and Exception texts
  bool Contains(std::string_view fragment) const;
  void Clear() { messages_.clear(); }

 private:
  Log& log_;
  Log::SubscriptionId id_;
  std::vector<LogMessage> messages_;
};

}  // namespace engine
