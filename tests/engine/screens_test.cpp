// Screens: asynchronous loads with held-back activation, replacing loads, unloads
// with every object, and the failure cases.
#include "engine/screens.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;
// Shared by the Tracked components of all screens, so its order shows how calls interleave across
// nodes. It outlives a single test, which is why the fixture clears it first.
std::vector<std::string> events;

// Logs each lifecycle call as its tag plus a suffix; the tests compare the exact sequence.
struct Tracked : Component {
  explicit Tracked(std::string t) : tag(std::move(t)) {}
  void Awake() override { events.push_back(tag + ".awake"); }
  void Start() override { events.push_back(tag + ".start"); }
  void OnDestroy() override { events.push_back(tag + ".destroy"); }
  std::string tag;
};

struct ScreensFixture : ::testing::Test {
  ScreensFixture() {
    events.clear();
    for (std::string name : {"permanent", "lobby", "gameplay"}) {
      // The builder runs at load time, long after the loop variable is gone, so it captures the
      // name by copy. Each loaded screen then holds two Tracked components, one on the root and
      // one on its child.
      engine.screens().Register(name, [name](Screen& s) {
        Node& root = s.CreateRoot(name + "_root");
        root.AddComponent<Tracked>(name);
        root.CreateChild("child").AddComponent<Tracked>(name + ".child");
      });
    }
  }
  Engine engine;
};

TEST_F(ScreensFixture, ActivationWaitsUntilAllowedAndTheOperationIsDoneOnlyThen) {
  auto op = engine.screens().LoadAsync("lobby", LoadMode::Additive);
  op->allowSceneActivation = false;
  // However many frames pass, a held-back load stays at 0.9 and the screen does not count as
  // loaded.
  for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
  EXPECT_FALSE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(engine.screens().IsLoaded("lobby"));
  op->allowSceneActivation = true;
  engine.Frame(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(engine.screens().IsLoaded("lobby"));
  EXPECT_EQ(events, (std::vector<std::string>{"lobby.awake", "lobby.child.awake"}));
  // Awake runs in the activating frame, Start one frame later, so the last entry changes only now.
  engine.Frame(kFrame);
  EXPECT_EQ(events.back(), "lobby.child.start");
}

TEST_F(ScreensFixture, AdditiveLoadsKeepTheOthersAndSingleReplacesThemAll) {
  engine.screens().LoadNow("permanent");
  engine.screens().LoadAsync("lobby", LoadMode::Additive);
  engine.Frame(kFrame);
  EXPECT_EQ(engine.screens().loaded().size(), 2u);
  // Lets the lobby's Start calls run before the log is cleared; otherwise they could mix with the
  // destroy entries compared below.
  engine.Frame(kFrame);
  events.clear();
  engine.screens().LoadAsync("gameplay", LoadMode::Single);
  engine.Frame(kFrame);
  // Stops the test on a wrong size, since the next line indexes the first element.
  ASSERT_EQ(engine.screens().loaded().size(), 1u);
  EXPECT_EQ(engine.screens().loaded()[0]->name(), "gameplay");
  // Children go before their parents; the later screen first.
  EXPECT_EQ(events, (std::vector<std::string>{"lobby.child.destroy", "lobby.destroy",
                                              "permanent.child.destroy", "permanent.destroy",
                                              "gameplay.awake", "gameplay.child.awake"}));
}

TEST_F(ScreensFixture, UnloadDestroysEveryObjectOfTheScreen) {
  engine.screens().LoadNow("permanent");
  engine.screens().LoadNow("gameplay");
  engine.Frame(kFrame);
  // Two screens with two components each make 4; unloading one must leave 2.
  EXPECT_EQ(engine.ComponentCount(), 4u);
  events.clear();
  auto op = engine.screens().UnloadAsync("gameplay");
  ASSERT_NE(op, nullptr);
  // The unload is only requested here; the objects go in the next frame.
  EXPECT_FALSE(op->isDone);
  engine.Frame(kFrame);
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(engine.screens().IsLoaded("gameplay"));
  EXPECT_EQ(events, (std::vector<std::string>{"gameplay.child.destroy", "gameplay.destroy"}));
  EXPECT_EQ(engine.ComponentCount(), 2u);
}

TEST_F(ScreensFixture, FailureCases) {
  // Unknown names cannot start loading; names not loaded cannot be unloaded.
  EXPECT_THROW(engine.screens().LoadAsync("missing", LoadMode::Additive), std::invalid_argument);
  EXPECT_THROW(engine.screens().LoadNow("missing"), std::invalid_argument);
  EXPECT_EQ(engine.screens().UnloadAsync("lobby"), nullptr);
  // A second unload of a screen already being unloaded gets no operation either.
  engine.screens().LoadNow("lobby");
  // No frame runs between these two calls, so the first unload is still pending when the second is
  // asked for.
  EXPECT_NE(engine.screens().UnloadAsync("lobby"), nullptr);
  EXPECT_EQ(engine.screens().UnloadAsync("lobby"), nullptr);
}

TEST_F(ScreensFixture, ABuilderThatThrowsLeavesNoHalfBuiltScreen) {
  // The throw comes after a root and its component exist, so there is something to clean up.
  engine.screens().Register("broken", [](Screen& s) {
    s.CreateRoot("r").AddComponent<Tracked>("broken");
    throw std::runtime_error("level pack missing");
  });
  auto op = engine.screens().LoadAsync("broken", LoadMode::Additive);
  engine.Frame(kFrame);
  // A failed load still finishes its operation, so code waiting on it does not hang. Success has
  // to be read from IsLoaded, not from isDone.
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(engine.screens().IsLoaded("broken"));
  EXPECT_EQ(engine.ComponentCount(), 0u);
}

}  // namespace
}  // namespace engine
