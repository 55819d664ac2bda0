/*
 * Passes each log line to the registered sinks, synchronously on the writing thread. One
 * process-wide mutex covers the sink list, the handle counter and the sink calls, so a sink must
 * not add or remove sinks either. StderrLogSink and LogCapture register on construction and
 * unregister on destruction.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct SinkEntry {
  int handle;
  Log::Sink sink;
};

// Built on first use, so logging from another file's static initializer works.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<SinkEntry>& Sinks() {
  static std::vector<SinkEntry> sinks;
  return sinks;
}

// Guarded by LogMutex. Handles count up, so removing a stale one matches nothing.
int next_handle = 1;

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(LogMutex());
  for (auto& entry : Sinks()) entry.sink(level, text);
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  int handle = next_handle++;
  Sinks().push_back({handle, std::move(sink)});
  return handle;
}

void Log::RemoveSink(int handle) {
  std::lock_guard lock(LogMutex());
  auto& sinks = Sinks();
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                             [&](const SinkEntry& e) { return e.handle == handle; }),
              sinks.end());
}

StderrLogSink::StderrLogSink(std::string prefix)
    : handle_(Log::AddSink([prefix = std::move(prefix)](LogLevel level, std::string_view text) {
        std::fprintf(stderr, "%s: %s: %.*s\n", prefix.c_str(), LogLevelName(level),
                     static_cast<int>(text.size()), text.data());
      })) {}

StderrLogSink::~StderrLogSink() { Log::RemoveSink(handle_); }

LogCapture::LogCapture() {
  handle_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    // Readers such as Lines do not hold the log's lock, hence this second mutex.
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
  });
}

// RemoveSink waits for a running Write, so no sink call touches the members afterwards.
LogCapture::~LogCapture() { Log::RemoveSink(handle_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
