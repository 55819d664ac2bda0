// The screen controller on a headless engine: the start screen after 0.5 s of real time,
// the time-paced progress count, unload-then-load changes, reload, and the failure cases.
#include "scenes/scene_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/log.h"

namespace {

// Counts how often each content screen was built (a reload builds it again).
struct ScreenMarker : engine::Component {};

// Gives each test a fresh headless host, and logs the three class-wide events as text in the order
// they are raised, each with its frame number. The constructor subscribes and registers the
// content screens. A test then calls Build to put up the permanent screen, runs frames, and
// compares the log with an expected list. Lobby and Gameplay have builders from the start, but a
// builder runs only when its screen is loaded, which is what builds counts.
struct SceneControllerTest : ::testing::Test {
  SceneControllerTest() {
    onStart = engine::Connection(SceneController::onStartEvent, [this] { Record("start"); });
    onProgress = engine::Connection(SceneController::onProgressEvent,
                                    [this](int v) { Record("p" + std::to_string(v)); });
    onComplete =
        engine::Connection(SceneController::onCompleteEvent, [this] { Record("complete"); });
    for (std::string name : {"Lobby", "Gameplay"}) {
      // The name is captured by copy because the builder runs long after this loop's variable is
      // gone.
      host.engine.screens().Register(name, [this, name](engine::Screen& s) {
        s.CreateRoot(name).AddComponent<ScreenMarker>();
        ++builds[name];
      });
    }
  }

  // The permanent screen with the controller; the catalogue lists "Missing", which no
  // builder makes, as SYSTEM.
  SceneController& Build(SceneType startScene,
                         std::vector<SceneInfo> catalogue = {{SceneType::SYSTEM, "Missing"},
                                                             {SceneType::LOBBY, "Lobby"},
                                                             {SceneType::GAMEPLAY, "Gameplay"}}) {
    // Captures by copy, since the engine keeps the builder after Build returns. The fields are set
    // inside the builder, before the controller's start in the first frame, which is where
    // startScene takes effect.
    host.engine.screens().Register("System", [=](engine::Screen& s) {
      auto& c = s.CreateRoot("System").AddComponent<SceneController>();
      c.startScene = startScene;
      c.sceneData.sceneInfoList = catalogue;
    });
    // LoadNow builds the screen within the call, so Instance is set on the next line although no
    // frame has run yet.
    host.engine.screens().LoadNow("System");
    return *SceneController::Instance;
  }

  // Keeps log and frames the same length, so log[i] came in frame frames[i]. A test that needs
  // frame numbers after clearing one has to clear the other too.
  void Record(std::string what) {
    log.push_back(what);
    frames.push_back(host.engine.frameCount());
  }
  bool Loaded(const char* name) { return host.engine.screens().IsLoaded(name); }
  // Frames until `what` is recorded (at most `limit`); the frame number it came in.
  std::uint64_t RunUntil(const std::string& what, int limit = 400) {
    // The log is searched before a frame is run, so an event already recorded returns at once and
    // the earliest match wins. That is why a test clears the log before a second load: the old
    // "complete" would otherwise end the wait immediately.
    for (int i = 0; i < limit; ++i) {
      for (std::size_t j = 0; j < log.size(); ++j)
        if (log[j] == what) return frames[j];
      host.Frame();
    }
    // This failure doesn't stop the test, so the checks after the call still run, with 0 as the
    // frame number.
    ADD_FAILURE() << "never saw " << what;
    return 0;
  }
  // The log of one complete load: start, p0 to p100, p100 once more, complete, which makes 104
  // entries. The value v stands at index v + 1, because start takes index 0.
  std::vector<std::string> FullCount() {
    std::vector<std::string> out{"start"};
    for (int v = 0; v <= 100; ++v) out.push_back("p" + std::to_string(v));
    out.push_back("p100");
    out.push_back("complete");
    return out;
  }

  backends::headless::HeadlessHost host;
  std::vector<std::string> log;
  std::vector<std::uint64_t> frames;
  std::map<std::string, int> builds;
  // Declared last so that they are destroyed first, while the log, the frame list and the host
  // that their handlers use still exist.
  engine::Connection onStart, onProgress, onComplete;
};

TEST_F(SceneControllerTest, StartScreenComesHalfASecondOfRealTimeAfterStartWhateverTheTimeScale) {
  // Scale 0 stops scaled time, so the second pass succeeds only if the delay is counted in real
  // time. Each pass has its own host, which keeps the first pass's screens and clock out of the
  // second.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    backends::headless::HeadlessHost fresh;
    std::vector<double> starts;
    engine::Connection listener(SceneController::onStartEvent,
                                [&] { starts.push_back(fresh.engine.realTime()); });
    fresh.engine.screens().Register("Gameplay", [](engine::Screen& s) { s.CreateRoot("g"); });
    fresh.engine.screens().Register("System", [](engine::Screen& s) {
      auto& c = s.CreateRoot("System").AddComponent<SceneController>();
      c.startScene = SceneType::GAMEPLAY;
      c.sceneData.sceneInfoList = {{SceneType::GAMEPLAY, "Gameplay"}};
    });
    fresh.engine.SetTimeScale(scale);
    fresh.engine.screens().LoadNow("System");
    fresh.Frame();  // the controller starts
    const double started = fresh.engine.realTime();
    fresh.Seconds(1.0f);
    // Released before the assertion below, which leaves the test when it fails.
    listener.Reset();
    ASSERT_EQ(starts.size(), 1u);
    // The delay may be off by one frame of 1/60 s either way, so about 0.483 s to 0.517 s passes.
    // The extra 1e-6 absorbs rounding.
    EXPECT_GE(starts[0] - started, 0.5 - 1.0 / 60 - 1e-6);
    EXPECT_LE(starts[0] - started, 0.5 + 1.0 / 60 + 1e-6);
  }
}

TEST_F(SceneControllerTest, StartSceneNoneBringsNothingUp) {
  Build(SceneType::NONE);
  host.Seconds(5);
  EXPECT_TRUE(log.empty());
  // The one loaded screen is the permanent one. Five seconds is ten times the start delay, so a
  // late start would have shown up.
  EXPECT_EQ(host.engine.screens().loaded().size(), 1u);
  EXPECT_EQ(SceneController::Instance->currentSceneName, "");
}

TEST_F(SceneControllerTest, CountsZeroToHundredThenHundredAgainAndCompletesNoEarlierThanFrame101) {
  Build(SceneType::NONE);
  host.Frame();
  std::vector<std::string> callers;
  SceneController::LoadScene(
      SceneType::GAMEPLAY, [&] { callers.push_back("complete"); },
      [&](int v) { callers.push_back("p" + std::to_string(v)); });
  EXPECT_EQ(SceneController::Instance->currentSceneName, "Gameplay");  // at once
  const std::uint64_t began = host.engine.frameCount();
  const std::uint64_t done = RunUntil("complete");
  EXPECT_EQ(log, FullCount());
  const auto full = FullCount();
  // The caller passes no callback for the start, so its list is the full log without the first
  // entry.
  EXPECT_EQ(callers, std::vector<std::string>(full.begin() + 1, full.end()));
  // With p0 in the first frame after the call, p100 can't come before the 101st. The loop below
  // ties the values to frames: p1 is logged one frame after p0, and p100 exactly 100 frames after
  // it.
  EXPECT_GE(done - began, 101u);
  // One value per frame: nothing is skipped or bunched up.
  for (int v = 1; v <= 100; ++v) EXPECT_EQ(frames[v + 1], frames[1] + v) << v;
  // Activation is allowed in the frame of the completion and happens in that frame.
  EXPECT_TRUE(Loaded("Gameplay"));
  EXPECT_EQ(builds["Gameplay"], 1);
}

// The caller's callbacks write to the same log as the class-wide listeners, so their relative
// order can be read from it. Index 0 is the start event, and the pairs follow from index 1.
TEST_F(SceneControllerTest, CallersCallbacksComeJustBeforeTheClassWideOnes) {
  Build(SceneType::NONE);
  SceneController::LoadScene(
      SceneType::LOBBY, [&] { Record("caller complete"); },
      [&](int v) { Record("caller p" + std::to_string(v)); });
  RunUntil("complete");
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[1], "caller p0");
  EXPECT_EQ(log[2], "p0");
  EXPECT_EQ(log[log.size() - 2], "caller complete");
  EXPECT_EQ(log.back(), "complete");
}

TEST_F(SceneControllerTest, TheCountStandsStillAtTimeScaleZero) {
  Build(SceneType::NONE);
  SceneController::LoadScene(SceneType::GAMEPLAY);
  host.Frames(5);
  host.engine.SetTimeScale(0);
  const std::size_t seen = log.size();
  // At one value per frame, 300 frames would be enough for nearly three whole counts, so an
  // unchanged log means the count really stands still.
  host.Frames(300);
  EXPECT_EQ(log.size(), seen);
  EXPECT_FALSE(Loaded("Gameplay"));
  host.engine.SetTimeScale(1);
  RunUntil("complete");
  // The count goes on from where it stopped: no value is lost or repeated across the pause.
  EXPECT_EQ(log, FullCount());
}

TEST_F(SceneControllerTest, AChangeUnloadsTheCurrentScreenFirstThenStartsTheCount) {
  Build(SceneType::NONE);
  SceneController::LoadScene(SceneType::GAMEPLAY);
  RunUntil("complete");
  host.Frame();
  log.clear();
  frames.clear();

  // Begins as true so that the check fails if the probe never runs.
  bool gameplayAtStart = true;
  std::string nameAtStart;
  engine::Connection probe(SceneController::onStartEvent, [&] {
    gameplayAtStart = Loaded("Gameplay");
    nameAtStart = SceneController::Instance->currentSceneName;
  });
  SceneController::LoadScene(SceneType::LOBBY);
  // The name changes only when the old screen is gone.
  EXPECT_EQ(SceneController::Instance->currentSceneName, "Gameplay");
  RunUntil("complete");
  probe.Reset();
  // Seen from inside the start event, the old screen is already gone and the new name is already
  // set. A start listener can therefore rely on currentSceneName being the target.
  EXPECT_FALSE(gameplayAtStart);
  EXPECT_EQ(nameAtStart, "Lobby");
  EXPECT_EQ(log, FullCount());
  EXPECT_TRUE(Loaded("Lobby"));
  EXPECT_FALSE(Loaded("Gameplay"));
}

TEST_F(SceneControllerTest, ReloadLoadsTheLobbyWhenNothingIsLoadedElseTheCurrentScreenAgain) {
  Build(SceneType::NONE);
  int completions = 0;
  SceneController::ReloadScene([&] { ++completions; });
  RunUntil("complete");
  EXPECT_EQ(SceneController::Instance->currentSceneName, "Lobby");
  EXPECT_TRUE(Loaded("Lobby"));
  host.Frame();
  log.clear();
  frames.clear();

  SceneController::ReloadScene([&] { ++completions; });
  host.Frame();
  EXPECT_FALSE(Loaded("Lobby"));  // unloaded first
  RunUntil("complete");
  EXPECT_EQ(log, FullCount());
  EXPECT_TRUE(Loaded("Lobby"));
  // A second build shows that the Lobby was really torn down and made again, not just kept.
  EXPECT_EQ(builds["Lobby"], 2);
  EXPECT_EQ(completions, 2);
}

TEST_F(SceneControllerTest, UnloadWithAnEmptyNameDoesNothingAndOneNotLoadedCompletesAtOnce) {
  SceneController& controller = Build(SceneType::NONE);
  bool emptyDone = false, missingDone = false;
  // With an empty name the callback is dropped, not postponed: it still hasn't run ten frames
  // later. A caller that waits for it must not pass an empty name.
  controller.UnloadScene("", [&] { emptyDone = true; });
  controller.UnloadScene("Gameplay", [&] { missingDone = true; });
  EXPECT_TRUE(missingDone);  // no operation from the engine: at once
  host.Frames(10);
  EXPECT_FALSE(emptyDone);
}

TEST_F(SceneControllerTest, AKindTheCatalogueLacksRaisesStartAndCompleteOnly) {
  Build(SceneType::NONE, {{SceneType::GAMEPLAY, "Gameplay"}});
  bool called = false;
  SceneController::LoadScene(
      SceneType::LOBBY, [&] { called = true; }, [&](int) { called = true; });
  // Both events are raised inside LoadScene, before any frame runs. The caller's own callbacks are
  // not called, and the current name stays empty.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
  EXPECT_EQ(SceneController::Instance->currentSceneName, "");
  host.Frames(200);
  EXPECT_FALSE(called);
  EXPECT_EQ(host.engine.screens().loaded().size(), 1u);

  // With a screen up, the current one is unloaded before the empty load.
  log.clear();
  SceneController::LoadScene(SceneType::GAMEPLAY);
  RunUntil("complete");
  host.Frame();
  log.clear();
  SceneController::LoadScene(SceneType::LOBBY);
  host.Frame();  // the unload is done in this frame's screen step
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(Loaded("Gameplay"));
  host.Frame();  // and seen by the routine in the next
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete"}));
}

// SYSTEM is in the default catalogue as "Missing", so the name lookup succeeds and the start event
// goes out. The load itself then fails for want of a builder, leaving an error in the log but no
// progress and no completion, neither for listeners nor for the caller.
TEST_F(SceneControllerTest, ANameWithoutAScreenStopsTheLoadAtItsFirstStep) {
  Build(SceneType::NONE);
  engine::LogCapture capture;
  bool called = false;
  SceneController::LoadScene(
      SceneType::SYSTEM, [&] { called = true; }, [&](int) { called = true; });
  host.Frames(200);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  EXPECT_FALSE(called);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Missing"));
}

// The lookup takes the first match in list order, and a kind that isn't listed gives nullopt, not
// an empty name.
TEST(SceneDataTest, TheFirstEntryOfAKindWins) {
  SceneData data{{{SceneType::LOBBY, "First"}, {SceneType::LOBBY, "Second"}}};
  EXPECT_EQ(data.GetSceneName(SceneType::LOBBY), "First");
  EXPECT_EQ(data.GetSceneName(SceneType::GAMEPLAY), std::nullopt);
}

TEST(SceneDataTest, DecodesTheAssetAndNamesTheKeyAtFault) {
  // A kind may be written as its name or its number: 3 decodes to GAMEPLAY. The empty third entry
  // is kept, with the kind NONE.
  const auto ok = SceneControllerData::FromJson(
      nlohmann::json::parse(R"({"startScene":"GAMEPLAY","sceneData":{"sceneInfoList":[
        {"sceneType":"LOBBY","sceneName":"Lobby"},{"sceneType":3,"sceneName":"Gameplay"},{}]}})"),
      "scenes.json");
  EXPECT_EQ(ok.startScene, SceneType::GAMEPLAY);
  ASSERT_EQ(ok.sceneData.sceneInfoList.size(), 3u);
  EXPECT_EQ(ok.sceneData.GetSceneName(SceneType::GAMEPLAY), "Gameplay");
  EXPECT_EQ(ok.sceneData.sceneInfoList[2].sceneType, SceneType::NONE);

  struct Case {
    const char* json;
    // Includes the quotes, so a message about "sceneData.sceneInfoList" can't pass for one about
    // "sceneData". List positions in a key count from 0.
    const char* key;
  } cases[] = {
      {R"({"startScene":"MENU"})", "\"startScene\""},
      {R"({"startScene":true})", "\"startScene\""},
      {R"({"sceneData":[]})", "\"sceneData\""},
      {R"({"sceneData":{"sceneInfoList":{}}})", "\"sceneData.sceneInfoList\""},
      {R"({"sceneData":{"sceneInfoList":[{"sceneType":9}]}})",
       "\"sceneData.sceneInfoList[0].sceneType\""},
      {R"({"sceneData":{"sceneInfoList":[{},{"sceneName":7}]}})",
       "\"sceneData.sceneInfoList[1].sceneName\""},
      {R"({"currentSceneName":1})", "\"currentSceneName\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      SceneControllerData::FromJson(nlohmann::json::parse(c.json), "scenes.json");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("scenes.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
}

}  // namespace
