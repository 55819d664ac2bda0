// The engine's ordering rules, recorded: frame step order, lifecycle order, deferred
// destruction, hidden nodes, and app lifecycle handlers.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/collider.h"
#include "backends/headless/scripted_input.h"
#include "engine/log.h"
#include "engine/tween.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;
// The shared record that recorders and test lambdas append to in call order. It is global, so
// entries outlive the test that wrote them, and the fixture has to clear it before each test.
std::vector<std::string> journal;

// Turns each lifecycle callback into one "tag.event" string, so a test can check a whole sequence
// by comparing vectors of strings.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  void Awake() override { journal.push_back(tag_ + ".awake"); }
  void Start() override { journal.push_back(tag_ + ".start"); }
  void Update() override {
    journal.push_back(tag_ + ".update");
    // The hook runs after the ".update" entry is written, so whatever it journals follows that
    // entry. Calling an empty std::function would throw, hence the check.
    if (onUpdate) onUpdate(*this);
  }
  void OnDestroy() override { journal.push_back(tag_ + ".destroy"); }
  void OnApplicationPause(bool p) override { journal.push_back(tag_ + (p ? ".pause" : ".resume")); }
  void OnApplicationQuit() override { journal.push_back(tag_ + ".quit"); }
  // The entry names the other node, not a recorder on it, so a contact with node "m0" reads
  // "cursor.contact:m0".
  void OnContactBegin(Node& other) override { journal.push_back(tag_ + ".contact:" + other.name()); }
  std::function<void(Recorder&)> onUpdate;

 private:
  std::string tag_;
};

// Gives each test a fresh engine with an empty screen named "main", which is also the first part
// of node paths such as "main/holder/point".
struct EngineFixture : ::testing::Test {
  EngineFixture() {
    journal.clear();
    engine.screens().Register("main", [](Screen&) {});
    screen = &engine.screens().LoadNow("main");
  }
  Engine engine;
  Screen* screen = nullptr;
};

using EngineOrder = EngineFixture;

TEST_F(EngineOrder, FrameRunsItsStepsInOrder) {
  Node& root = screen->CreateRoot("root");
  auto& rec = root.AddComponent<Recorder>("c");
  // One observer per step, each writing to the journal from inside that step.
  rec.onUpdate = [&](Recorder& self) {
    // Schedules everything exactly once. Without this guard, frame 3 would schedule it all again
    // and add entries to the journal.
    if (engine.frameCount() != 2) return;
    // The lambda must capture nothing: the closure dies at the end of this statement, while the
    // coroutine resumes a frame later. The journal is global, so no capture is needed.
    self.StartRoutine([]() -> Routine {
      co_await NextFrame();
      journal.push_back("routine");
    }());
    // Even with a delay of 0 this fires only in frame 3, after the routine, whereas the zero-delay
    // tween below still fires in frame 2.
    self.Invoke("call", 0, [] { journal.push_back("invoke"); });
    engine.tweens().DelayedCall(0, [] { journal.push_back("tween"); });
    engine.dispatcher().Post([] { journal.push_back("dispatcher"); });
    engine.screens().Register("extra", [](Screen& s) {
      s.CreateRoot("x").AddComponent<Recorder>("screen");
    });
    // Additive loading keeps "main" alive, which is why "c.update" still appears in frame 3. The
    // new screen wakes at the end of frame 2 but starts in frame 3.
    engine.screens().LoadAsync("extra", LoadMode::Additive);
  };
  engine.Frame(kFrame);  // frame 1: start, update
  engine.Frame(kFrame);  // frame 2: update schedules everything
  engine.Frame(kFrame);  // frame 3
  const std::vector<std::string> expected = {
      "c.awake", "c.start", "c.update",                        // frame 1
      "c.update", "tween", "dispatcher", "screen.awake",       // frame 2: steps 4, 6, 8, 9
      "screen.start", "c.update", "screen.update", "routine",  // frame 3: steps 3, 4, 5
      "invoke"};
  EXPECT_EQ(journal, expected);
}

TEST_F(EngineOrder, ComponentsOfABuilderWakeAfterTheBuilderRan) {
  engine.screens().Register("built", [](Screen& s) {
    Node& n = s.CreateRoot("n");
    n.AddComponent<Recorder>("a");
    journal.push_back("builder still running");
    n.AddComponent<Recorder>("b");
  });
  engine.screens().LoadNow("built");
  EXPECT_EQ(journal, (std::vector<std::string>{"builder still running", "a.awake", "b.awake"}));
}

TEST_F(EngineOrder, HiddenNodesGetNoUpdateAndStartWaitsUntilShown) {
  Node& parent = screen->CreateRoot("parent");
  Node& child = parent.CreateChild("child");
  child.AddComponent<Recorder>("c");
  parent.SetActive(false);
  // activeSelf is the node's own flag and stays true; activeInHierarchy also depends on the
  // parents.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  engine.Frame(kFrame);
  // Awake ran when the component was added, before the hide. Start is held back rather than lost,
  // and comes just before the first update once shown.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.awake"}));
  parent.SetActive(true);
  engine.Frame(kFrame);
  EXPECT_EQ(journal, (std::vector<std::string>{"c.awake", "c.start", "c.update"}));
}

TEST_F(EngineOrder, DestroyingANodeDestroysChildrenFirstAndIsDeferredDuringAStep) {
  Node& parent = screen->CreateRoot("parent");
  parent.AddComponent<Recorder>("p");
  Node& child = parent.CreateChild("child");
  auto& c = child.AddComponent<Recorder>("c");
  engine.Frame(kFrame);
  journal.clear();
  // The child destroys its own parent while its update is still running. Both nodes must survive
  // until the call returns, so "after destroy call" has to come before either ".destroy" entry.
  c.onUpdate = [&](Recorder&) {
    parent.Destroy();
    journal.push_back("after destroy call");
  };
  engine.Frame(kFrame);
  EXPECT_EQ(journal, (std::vector<std::string>{"p.update", "c.update", "after destroy call",
                                               "c.destroy", "p.destroy"}));
  EXPECT_TRUE(screen->roots().empty());
  EXPECT_EQ(engine.ComponentCount(), 0u);
}

TEST_F(EngineOrder, HidingANodeStopsItsRoutinesForGood) {
  Node& n = screen->CreateRoot("n");
  auto& rec = n.AddComponent<Recorder>("r");
  int ticks = 0;
  // The counter is passed as a parameter, not captured, because a reference parameter is kept in
  // the coroutine's frame while captures would die with the temporary closure.
  rec.StartRoutine([](int& t) -> Routine {
    while (true) {
      co_await NextFrame();
      ++t;
    }
  }(ticks));
  engine.Frame(kFrame);
  EXPECT_EQ(ticks, 1);
  n.SetActive(false);
  engine.Frame(kFrame);
  n.SetActive(true);
  engine.Frame(kFrame);
  EXPECT_EQ(ticks, 1);
  // The routine was removed by the hide, not suspended, so showing the node has nothing to resume.
  EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(EngineOrder, PauseResumeAndQuitReachEveryComponent) {
  screen->CreateRoot("a").AddComponent<Recorder>("a");
  Node& hidden = screen->CreateRoot("b");
  hidden.AddComponent<Recorder>("b");
  hidden.SetActive(false);
  // Drops the two awake entries, written as the components were added.
  journal.clear();
  engine.SetPaused(true);
  engine.SetPaused(true);  // no change, no call
  engine.SetPaused(false);
  engine.Quit();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.pause", "b.pause", "a.resume", "b.resume",
                                               "a.quit", "b.quit"}));
}

TEST_F(EngineOrder, AnErrorInAHandlerIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  Node& n = screen->CreateRoot("thrower");
  auto& bad = n.AddComponent<Recorder>("bad");
  bad.onUpdate = [](Recorder&) { throw std::runtime_error("broken level"); };
  // Created after the thrower, so its update entry shows that the loop went on past the exception.
  screen->CreateRoot("good").AddComponent<Recorder>("good");
  engine.Frame(kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken level"));
  EXPECT_NE(std::find(journal.begin(), journal.end(), "good.update"), journal.end());
}

TEST_F(EngineOrder, InstantiateWakesTheTemplateAfterItIsBuilt) {
  Node& parent = screen->CreateRoot("holder");
  Template point = [](Node& p) -> Node& {
    Node& n = p.CreateChild("point");
    n.AddComponent<Recorder>("point");
    journal.push_back("template done");
    return n;
  };
  Node& made = engine.Instantiate(point, parent);
  EXPECT_EQ(made.parent(), &parent);
  EXPECT_EQ(journal, (std::vector<std::string>{"template done", "point.awake"}));
  EXPECT_EQ(engine.FindNode("main/holder/point"), &made);
}

TEST(EngineTransform, WorldPositionFollowsParentsAndScale) {
  Engine engine;
  engine.screens().Register("s", [](Screen&) {});
  Screen& s = engine.screens().LoadNow("s");
  Node& parent = s.CreateRoot("p");
  parent.SetLocalPosition({1, 2, 0});
  parent.SetLocalScale(2);
  Node& child = parent.CreateChild("c");
  child.SetLocalPosition({1, 1, 0});
  // Scale applies to the local offset before the parent's position is added: x = 1 + 2 * 1 = 3, y
  // = 2 + 2 * 1 = 4.
  EXPECT_EQ(child.WorldPosition(), (Vec3{3, 4, 0}));
  EXPECT_FLOAT_EQ(child.WorldScale(), 2);
  child.SetWorldPosition({5, 6, 0});
  // The inverse of the above: (5 - 1) / 2 = 2 and (6 - 2) / 2 = 2.
  EXPECT_EQ(child.localPosition(), (Vec3{2, 2, 0}));
}

// --- contacts through colliders on nodes ---

TEST_F(EngineFixture, AFastCursorTouchesEveryMarkerItPassedOverInPathOrder) {
  backends::headless::ScriptedInput input;
  engine.SetInputSource(&input);
  Node& cursor = screen->CreateRoot("cursor");
  cursor.AddComponent<CircleCollider>(0.1f, true);
  cursor.AddComponent<Recorder>("cursor");
  for (int i = 0; i < 5; ++i) {
    Node& m = screen->CreateRoot("m" + std::to_string(i));
    m.SetLocalPosition({static_cast<float>(i), 0, 0});
    m.AddComponent<CircleCollider>(0.2f, false);
  }
  // Starts the sweep clear of m0: the centres are 1 apart and the radii add up to only 0.3.
  cursor.SetLocalPosition({-1, 0, 0});
  engine.Frame(kFrame);
  journal.clear();
  // The end is also 1 away from m4, so a test of end positions alone would find no contact.
  cursor.SetLocalPosition({5, 0, 0});  // one frame crosses all five markers
  engine.Frame(kFrame);
  std::vector<std::string> contacts;
  // The same frame also journals the cursor's update, so only contact entries are kept.
  for (auto& j : journal)
    if (j.find("contact") != std::string::npos) contacts.push_back(j);
  EXPECT_EQ(contacts, (std::vector<std::string>{"cursor.contact:m0", "cursor.contact:m1",
                                                "cursor.contact:m2", "cursor.contact:m3",
                                                "cursor.contact:m4"}));
}

TEST_F(EngineFixture, HiddenMarkersTakeNoPartAndTouchAgainOnceShown) {
  Node& cursor = screen->CreateRoot("cursor");
  cursor.AddComponent<CircleCollider>(0.1f, true);
  cursor.AddComponent<Recorder>("cursor");
  Node& marker = screen->CreateRoot("marker");
  marker.AddComponent<CircleCollider>(0.2f, false);
  // Both nodes sit at the origin and overlap fully, so only the hidden state can prevent a contact
  // in the first frame.
  marker.SetActive(false);
  engine.Frame(kFrame);
  // Counts over the whole journal, which is not cleared between frames, so the expected numbers
  // are running totals.
  auto count = [] {
    return std::count(journal.begin(), journal.end(), "cursor.contact:marker");
  };
  EXPECT_EQ(count(), 0);
  marker.SetActive(true);
  engine.Frame(kFrame);
  EXPECT_EQ(count(), 1);
  engine.Frame(kFrame);  // still touching: no new beginning
  EXPECT_EQ(count(), 1);
  // Being hidden for a frame ends the contact, so showing the marker again begins a second one
  // although nothing moved.
  marker.SetActive(false);
  engine.Frame(kFrame);
  marker.SetActive(true);
  engine.Frame(kFrame);
  EXPECT_EQ(count(), 2);
}

}  // namespace
}  // namespace engine
