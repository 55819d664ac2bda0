// The composed game: the permanent screen comes up with the link and share managers, the
// toast and the screen controller, which brings up the gameplay screen; and the bot driver's
// link command, events and screen state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bot_lines.h"
#include "bot_session.h"
#include "game_app.h"
#include "scenes/scene_controller.h"
#include "ui/toast_message.h"
#include "util/memory_check.h"
#include "util/share_manager.h"
#include "util/url_manager.h"

namespace {

using app::Json;

// The start scene override is left at its default, unlike in the lobby tests, which clear it to
// start at the lobby; that is why the controller goes to GAMEPLAY here.
TEST(WidgetsModuleTest, ThePermanentScreenHoldsTheServicesAndTheControllerBringsUpGameplay) {
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::GameApp game(host, options);
  game.Configure();
  // Checked before Start: Configure alone must have settled who owns the screen flow.
  EXPECT_TRUE(game.context().screenFlowOwned);
  game.Start();
  ASSERT_TRUE(game.RunUntilReady());

  // These are ASSERTs because the lines below dereference the instances.
  ASSERT_NE(UrlManager::Instance, nullptr);
  ASSERT_NE(ShareManager::Instance, nullptr);
  ASSERT_NE(ToastMessage::Instance, nullptr);
  ASSERT_NE(SceneController::Instance, nullptr);
  EXPECT_EQ(SceneController::Instance->node().screen()->name(), "System");
  EXPECT_EQ(UrlManager::Instance->OpenUrlDatas.size(), 6u);
  EXPECT_FALSE(ShareManager::Instance->shareData.message.empty());
  EXPECT_EQ(SceneController::Instance->startScene, SceneType::GAMEPLAY);
  EXPECT_EQ(SceneController::Instance->currentSceneName, "Gameplay");
  EXPECT_TRUE(host.engine.screens().IsLoaded("Gameplay"));
  // Counted in: 0.5 s, then 101 steps of the count.
  EXPECT_GE(host.engine.frameCount(), 30u + 101u);
  EXPECT_EQ(MemoryCheck::bound(), &host.engine.services());
}

using bottest::Lines;

// Keeps the stream's order, which the checks on the first, second and last scene events rely on.
std::vector<Json> EventsOfKind(const Json& reply, const char* kind) {
  std::vector<Json> out;
  for (const auto& e : reply["events"])
    if (e["kind"] == kind) out.push_back(e);
  return out;
}

TEST(WidgetsModuleTest, TheBotSeesScreensLinksAndToasts) {
  app::AppOptions options;
  options.headless = true;
  // Five commands and the ready line make six replies, so lines[1] to lines[3] answer the three
  // links in turn.
  std::istringstream in(
      "{\"cmd\":\"open_url\",\"type\":\"RATE_US\"}\n"
      "{\"cmd\":\"open_url\",\"type\":\"ABOUT_US\"}\n"
      "{\"cmd\":\"open_url\",\"type\":\"RATE_ME\"}\n"
      "{\"cmd\":\"state\"}\n"
      "{\"cmd\":\"quit\"}\n");
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    ASSERT_TRUE(session.Start());
    // Shown between Start and Serve, so its event is in the ready line along with the scene events
    // of the start.
    ToastMessage::Show("Ads Break!", {1, 1, 1, 1}, 1.5f, 0.3f);
    // Changes the live list before the script runs, so the second command meets an address that
    // begins with a dash.
    for (auto& link : UrlManager::Instance->OpenUrlDatas)
      if (link.type == UrlType::ABOUT_US) link.url = "-https://example.com";
    session.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 6u) << out.str();

  const auto scene = EventsOfKind(lines[0], "scene");
  // One start, 102 progress events and one complete give 104, with progress at indexes 1 to 102.
  // That is one more than the 101 values from 0 to 100.
  ASSERT_EQ(scene.size(), 1u + 102u + 1u);
  EXPECT_EQ(scene.front(), (Json{{"kind", "scene"}, {"op", "start"}}));
  EXPECT_EQ(scene[1], (Json{{"kind", "scene"}, {"op", "progress"}, {"value", 0}}));
  EXPECT_EQ(scene[102], (Json{{"kind", "scene"}, {"op", "progress"}, {"value", 100}}));
  EXPECT_EQ(scene.back(), (Json{{"kind", "scene"}, {"op", "complete"}}));
  EXPECT_EQ(EventsOfKind(lines[0], "toast"),
            (std::vector<Json>{{{"kind", "toast"}, {"text", "Ads Break!"}}}));

  EXPECT_EQ(EventsOfKind(lines[1], "url"),
            (std::vector<Json>{
                {{"kind", "url"},
                 {"url", "https://play.google.com/store/apps/details?id=com.example.onestroke"}}}));
  // A refused address still produces one url event, carrying the address and the reason.
  const auto refused = EventsOfKind(lines[2], "url");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["url"], "-https://example.com");
  EXPECT_EQ(refused[0]["refused"], "address starts with '-'");
  // RATE_ME is no known link type: the command fails, its error repeats the name, and the state
  // command after it is still answered.
  EXPECT_EQ(lines[3]["ok"], false);
  EXPECT_NE(lines[3]["error"].get<std::string>().find("RATE_ME"), std::string::npos);
  EXPECT_EQ(lines[4]["screens"], (Json{{"current", "Gameplay"}}));
}

}  // namespace
