// Work kept off the frame: jobs run one after another in the order given, on a thread of the
// worker's own, started by the first job (a worker that is never given a job starts none).
// Where no thread can be had — the browser build has one thread — each job runs instead as a
// main-thread step of the dispatcher, a frame never running more than the jobs queued before
// it. Either way a job hands its result to the main thread through the dispatcher.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/dispatcher.h"

namespace engine {

class Worker {
 public:
  using Job = std::function<void()>;

  enum class Threads { IfAvailable, None };

  // `name` prefixes the log line of a job that throws. Threads::None keeps every job on the
  // main thread even where threads exist.
  Worker(Dispatcher& dispatcher, std::string name, Threads threads = Threads::IfAvailable);
  ~Worker();  // Close()
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Run(Job job);
  // Returns once every job given so far has run; without a thread, runs them now.
  void Flush();
  // Flush(), then stops the thread; a job given later runs on the caller's thread at once.
  void Close();
  // True on the worker's own thread.
  bool OnWorkerThread() const;
  // Whether jobs run on the worker's own thread: false once it is closed, or when they run as
  // main-thread steps. Before the first job, whether they would. A job that waits (a retry
  // after a delay) may wait only where this is true; a caller that must see the jobs done
  // waits for them where it is true and runs them with Flush where it is not.
  bool Threaded() const;

  // Whether this process can start threads; found out once, by starting one.
  static bool ThreadsAvailable();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
