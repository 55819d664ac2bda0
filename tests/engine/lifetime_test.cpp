/*
 * Checks that guards taken from one lifetime, on its own thread or another, read true until End or
 * destruction and false from then on.
 */
#include "engine/lifetime.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/worker.h"

namespace {

TEST(Lifetime, AGuardReadsTrueUntilTheEndWhereverItWasTaken) {
  engine::LifetimeGuard before, fromWorker;
  EXPECT_FALSE(before) << "a guard of nothing";
  {
    engine::Lifetime life;
    before = life.Guard();
    if (engine::Worker::ThreadsAvailable()) {
      std::thread([&] { fromWorker = life.Guard(); }).join();
    } else {
      fromWorker = life.Guard();  // no threads in this build
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(fromWorker);
    life.End();
    EXPECT_FALSE(before);
    EXPECT_FALSE(fromWorker);
    EXPECT_FALSE(life.Guard()) << "taken after the end";
  }
  // The optional lets the test destroy the lifetime early while the guard lives on, so the guard
  // is read after its owner is gone.
  std::optional<engine::Lifetime> owner(std::in_place);
  const engine::LifetimeGuard later = owner->Guard();
  owner.reset();  // the owner goes without End
  EXPECT_FALSE(later);
}

}  // namespace
