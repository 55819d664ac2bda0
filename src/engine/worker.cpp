/*
 * Runs queued jobs in order, on a thread or as dispatcher steps, with one mutex guarding the queue
 * and its flags. Run chooses the route under that lock and then wakes the thread or posts a step.
 * Jobs themselves execute with the lock released, so they may call Run again. Close drains the
 * queue through Flush before it stops and joins the thread.
 */
#include "engine/worker.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/log.h"

namespace engine {

struct Worker::State {
  Dispatcher& dispatcher;
  std::string name;
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<Job> jobs;
  bool busy = false, closed = false, threadless = false;
  std::thread::id id;
  std::thread thread;

  State(Dispatcher& d, std::string n) : dispatcher(d), name(std::move(n)) {}

  void RunOne(Job& job) {
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(name + ": " + e.what());
    }
    job = nullptr;  // what it held goes here, not under the lock
  }

  // Under the lock: true when the job may be queued for the thread.
  bool StartLocked() {
    if (thread.joinable()) return true;
    if (threadless || !ThreadsAvailable()) {
      threadless = true;
      return false;
    }
    try {
      // The caller holds the mutex, so Work cannot take a job before `id` is set and Run has
      // queued the first one.
      thread = std::thread([this] { Work(); });
      id = thread.get_id();
      return true;
    } catch (const std::system_error& e) {
      Log::Warning(name + ": no thread (" + std::string(e.what()) +
                   "); its work runs in main-thread steps");
      threadless = true;
      return false;
    }
  }

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return closed || !jobs.empty(); });
      if (jobs.empty()) return;  // closed, and every job given is done
      Job job = std::move(jobs.front());
      jobs.pop_front();
      // Marks the span where the queue may be empty while a job still runs; Flush checks both
      // before it returns.
      busy = true;
      lock.unlock();
      RunOne(job);
      lock.lock();
      busy = false;
      if (jobs.empty()) idle.notify_all();
    }
  }

  // Without a thread: the oldest job, if Flush has not run it already.
  void StepOne() {
    Job job;
    {
      std::lock_guard lock(mutex);
      if (jobs.empty()) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    RunOne(job);
  }
};

Worker::Worker(Dispatcher& dispatcher, std::string name, Threads threads)
    : state_(std::make_shared<State>(dispatcher, std::move(name))) {
  state_->threadless = threads == Threads::None;
}

Worker::~Worker() { Close(); }

void Worker::Run(Job job) {
  State& s = *state_;
  enum class Where { Thread, Steps, Here } where = Where::Here;
  {
    std::lock_guard lock(s.mutex);
    if (!s.closed) {
      where = s.StartLocked() ? Where::Thread : Where::Steps;
      // The job is moved only when queued, so the closed case below still has it to run.
      s.jobs.push_back(std::move(job));
    }
  }
  switch (where) {
    case Where::Thread:
      s.wake.notify_one();
      break;
    case Where::Steps:
      // A weak reference lets a step that comes up after the worker is gone do nothing.
      s.dispatcher.Post([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) state->StepOne();
      });
      break;
    case Where::Here:  // closed: on the caller's thread
      s.RunOne(job);
      break;
  }
}

void Worker::Flush() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.thread.joinable()) {
    // Must not be reached from a job on this thread: `busy` stays true until that job returns, so
    // the wait would never end.
    s.idle.wait(lock, [&s] { return s.jobs.empty() && !s.busy; });
    return;
  }
  while (!s.jobs.empty()) {
    Job job = std::move(s.jobs.front());
    s.jobs.pop_front();
    lock.unlock();
    s.RunOne(job);
    lock.lock();
  }
}

void Worker::Close() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (s.closed) return;
  }
  Flush();
  {
    std::lock_guard lock(s.mutex);
    // Set only after the flush, so jobs queued by running jobs meanwhile still go through the
    // queue.
    s.closed = true;
  }
  s.wake.notify_one();
  if (s.thread.joinable()) s.thread.join();
}

// Before a thread starts, `id` is the default value, which matches no running thread.
bool Worker::OnWorkerThread() const { return std::this_thread::get_id() == state_->id; }

bool Worker::Threaded() const {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.closed) return false;
  return s.thread.joinable() || (!s.threadless && ThreadsAvailable());
}

bool Worker::ThreadsAvailable() {
  static const bool available = [] {
    try {
      std::thread([] {}).join();
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }();
  return available;
}

}  // namespace engine
