// The debug log: one process-wide log with three levels. Back ends add sinks
// (stderr, the bot driver's event stream); tests capture lines with LogCapture.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Returns a handle for RemoveSink. Sinks are called under the log's lock, in
  // the order added; a sink must not write to the log itself.
  static int AddSink(Sink sink);
  static void RemoveSink(int handle);
};

// Writes every line to standard error as "<prefix>: <level>: <text>" while it lives.
class StderrLogSink {
 public:
  explicit StderrLogSink(std::string prefix);
  ~StderrLogSink();
  StderrLogSink(const StderrLogSink&) = delete;
  StderrLogSink& operator=(const StderrLogSink&) = delete;

 private:
  int handle_;
};

// Records every line written while it lives (from any thread).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  void Clear();

 private:
  int handle_;
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
