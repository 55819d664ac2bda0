// Helpers shared by the desktop back-end tests: a temporary directory and a wait that drains
// the dispatcher (the main thread's part of a frame) until a task has ended.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/dispatcher.h"
#include "engine/task.h"

namespace desktoptest {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "onestroke-desktop-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Drains `dispatcher` on this thread until `task` has ended; false after `limitSeconds`.
template <class T>
bool DrainUntil(engine::Dispatcher& dispatcher, const engine::Task<T>& task,
                double limitSeconds = 10) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(limitSeconds));
  while (std::chrono::steady_clock::now() < end) {
    dispatcher.Drain();
    if (task.IsCompleted()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace desktoptest
