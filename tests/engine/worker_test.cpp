/*
 * Checks that jobs given to a Worker run in order, that one which throws does not stop the rest,
 * and that Flush and the destructor leave none undone. The parameterized tests hold these rules
 * both with a thread, where the build has them, and without one, where each job waits as a step of
 * the Dispatcher. The dispatcher and the variables that jobs write are declared before the worker,
 * so they outlive it.
 */
#include "engine/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

using engine::Worker;

// lines stands before handle because members are initialized in order, and the sink writes to
// lines once AddSink has it. The sink holds this, so an instance must stay where it was made.
struct LogCapture {
  std::vector<std::string> lines;
  int handle = engine::Log::AddSink(
      [this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
  ~LogCapture() { engine::Log::RemoveSink(handle); }
};

// The same order, error and closing rules with a thread and without one.
class WorkerModes : public ::testing::TestWithParam<Worker::Threads> {};

TEST_P(WorkerModes, JobsRunInOrderAnErrorIsLoggedAndTheRestStillRun) {
  engine::Dispatcher dispatcher;
  LogCapture log;
  std::vector<int> order;  // written by the jobs only, read after Flush
  Worker worker(dispatcher, "test worker", GetParam());
  worker.Run([&] { order.push_back(1); });
  worker.Run([] { throw std::runtime_error("disk full"); });
  worker.Run([&] { order.push_back(3); });
  // Nothing drains the dispatcher in this test, so without a thread Flush itself has to get the
  // waiting jobs run.
  worker.Flush();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "test worker: disk full");
}

TEST_P(WorkerModes, AfterCloseAJobRunsOnTheCallersThreadAtOnce) {
  engine::Dispatcher dispatcher;
  bool ran = false;
  Worker worker(dispatcher, "w", GetParam());
  worker.Close();
  worker.Run([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// The inner scope ends the worker before ran is read, so its destructor has to finish all five
// jobs in both modes.
TEST_P(WorkerModes, DestroyingTheWorkerRunsWhatItWasGiven) {
  engine::Dispatcher dispatcher;
  int ran = 0;
  {
    Worker worker(dispatcher, "w", GetParam());
    for (int i = 0; i < 5; ++i) worker.Run([&] { ++ran; });
  }
  EXPECT_EQ(ran, 5);
  dispatcher.Drain();  // steps left by a worker without a thread find nothing to do
  EXPECT_EQ(ran, 5);
}

INSTANTIATE_TEST_SUITE_P(Worker, WorkerModes,
                         ::testing::Values(Worker::Threads::IfAvailable, Worker::Threads::None));

TEST(Worker, WithoutAThreadEachJobIsAMainThreadStepOfTheDispatcher) {
  engine::Dispatcher dispatcher;
  std::vector<int> order;
  Worker worker(dispatcher, "w", Worker::Threads::None);
  worker.Run([&] { order.push_back(1); });
  worker.Run([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty()) << "nothing runs inside Run";
  dispatcher.Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(worker.OnWorkerThread());
}

// Threaded tells a caller whether it may wait for a job to be done elsewhere, or must run it.
TEST(Worker, ThreadedSaysWhereTheJobsRunAndIsFalseOnceClosed) {
  engine::Dispatcher dispatcher;
  Worker steps(dispatcher, "steps", Worker::Threads::None);
  EXPECT_FALSE(steps.Threaded());
  Worker worker(dispatcher, "w");
  EXPECT_EQ(worker.Threaded(), Worker::ThreadsAvailable()) << "before the first job";
  worker.Run([] {});
  EXPECT_EQ(worker.Threaded(), Worker::ThreadsAvailable());
  worker.Close();
  EXPECT_FALSE(worker.Threaded()) << "a job given now runs on the caller's thread";
}

TEST(WorkerThreaded, AJobRunsOffTheCallersThreadAndKnowsIt) {
  if (!Worker::ThreadsAvailable()) GTEST_SKIP() << "no threads in this build";
  engine::Dispatcher dispatcher;
  // Both flags start opposite to what is expected, so a job that never ran fails the test.
  std::atomic<bool> onWorker{false}, onCaller{true};
  Worker worker(dispatcher, "w");
  worker.Run([&] {
    onWorker = worker.OnWorkerThread();
    onCaller = false;
  });
  worker.Flush();
  EXPECT_TRUE(onWorker);
  EXPECT_FALSE(onCaller);
  EXPECT_FALSE(worker.OnWorkerThread());
}

}  // namespace
