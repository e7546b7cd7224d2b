/*
 * Sends each message to the console, the optional file and the subscribers, in that order, all
 * from Write. The spdlog loggers sit behind Sinks, while counters, echoed lines and listeners
 * belong to Log itself. LogCapture is one such subscriber, which stores copies of the messages for
 * as long as it lives.
 */
#include "engine/base/log.h"

#include <filesystem>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "info";
}

// Defined here so that the header needs no spdlog types. Log's constructor and destructor must
// come after it, because unique_ptr needs the complete type to delete it.
struct Log::Sinks {
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  bool consoleEnabled = true;
};

namespace {
spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
    case LogLevel::Exception:
      return spdlog::level::critical;
  }
  return spdlog::level::info;
}
}  // namespace

Log::Log() : sinks_(std::make_unique<Sinks>()) {
  // Loggers are built by hand and never registered, so several Log objects
  // (one per Engine, tests make many) do not clash in spdlog's registry.
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  sinks_->console = std::make_shared<spdlog::logger>("chompion", sink);
  sinks_->console->set_pattern("%^[%l]%$ %v");
}

Log::~Log() = default;

void Log::Write(LogLevel level, std::string_view text) {
  // Counted before any output, so the totals do not depend on which sinks are on.
  if (level == LogLevel::Error || level == LogLevel::Exception) ++errorCount_;
  if (level == LogLevel::Warning) ++warningCount_;
  const bool isError = level == LogLevel::Error || level == LogLevel::Exception;
  if (sinks_->consoleEnabled) {
    // The text goes in as an argument, not as the format, so braces inside a message are printed
    // as they are.
    sinks_->console->log(ToSpd(level), "{}", text);
  } else if (errorEcho_ && isError && !echoed_.contains(text)) {
    // Remembers the line so that an error repeated every frame reaches the console once. This
    // branch runs only with the console off.
    echoed_.emplace(text);
    sinks_->console->log(ToSpd(level), "{}", text);
  }
  if (sinks_->file) {
    sinks_->file->log(ToSpd(level), "{}", text);
    // Info lines may wait in the buffer; a warning or worse pushes them out along with itself.
    if (level != LogLevel::Info) sinks_->file->flush();
  }
  if (listeners_.empty()) return;
  LogMessage message{level, std::string(text)};
  // A listener may subscribe or unsubscribe during the loop, which would invalidate iterators into
  // listeners_. Changes take effect from the next message, so a listener removed meanwhile still
  // gets this one.
  auto snapshot = listeners_;
  for (auto& [id, listener] : snapshot) listener(message);
}

Log::SubscriptionId Log::Subscribe(Listener listener) {
  SubscriptionId id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Log::Unsubscribe(SubscriptionId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetConsoleEnabled(bool enabled) {
  sinks_->consoleEnabled = enabled;
}

bool Log::OpenFile(const std::string& path) {
  try {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    // The false means append rather than truncate, so earlier lines in the file are kept. If this
    // throws, sinks_->file is still unchanged and a file opened before stays in use.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    sinks_->file = std::make_shared<spdlog::logger>("chompion-file", sink);
    sinks_->file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    return true;
  } catch (const std::exception& e) {
    Error(fmt::format("log: cannot open the log file {}: {}", path, e.what()));
    return false;
  }
}

LogCapture::LogCapture(Log& log, bool quietConsole) : log_(log) {
  if (quietConsole) log_.SetConsoleEnabled(false);
  id_ = log_.Subscribe([this](const LogMessage& m) { messages_.push_back(m); });
}

LogCapture::~LogCapture() {
  // The listener holds a pointer to this object, so it must be gone before messages_ is destroyed.
  // The Log has to outlive the capture.
  log_.Unsubscribe(id_);
}

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  for (const auto& m : messages_)
    if (m.level == LogLevel::Error || m.level == LogLevel::Exception) out.push_back(m.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& m : messages_)
    if (m.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
