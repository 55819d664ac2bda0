// The settings module as the bot driver sees it: built from the shipped scene data, with the
// sound, haptic and shake events in the stream and the setting, accelerometer and detector
// commands.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "bot_driver.h"
#include "bot_session.h"
#include "modules.h"
#include "settings/setting_manager.h"
#include "util/shake_detector.h"

namespace {

using app::Json;

// Picks one kind of event out of a reply line. Matches keep the order they had in the stream, so
// the test can index them by position, and a line with no such event gives an empty vector.
std::vector<Json> Events(const Json& line, const char* kind) {
  std::vector<Json> out;
  for (const Json& e : line["events"])
    if (e["kind"] == kind) out.push_back(e);
  return out;
}

TEST(SettingsModuleBot, StreamsSoundHapticsAndShakesAndTakesSettingCommands) {
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::AppContext ctx{host.core(), options, &host.services};
  // Seven commands, none of them quit, so Serve returns when the input runs out. The reply to
  // command k is lines[k] below, because the ready line takes index 0; the refused "loud" at 3
  // still gets a line of its own.
  std::istringstream in(R"({"cmd":"state"})"
                        "\n"
                        R"({"cmd":"setting","type":"music","on":false})"
                        "\n"
                        R"({"cmd":"setting","type":"loud","on":true})"
                        "\n"
                        R"({"cmd":"shake_detector","on":true})"
                        "\n"
                        R"({"cmd":"accel","x":3,"y":0,"z":-1})"
                        "\n"
                        R"({"cmd":"frames","n":40})"
                        "\n"
                        R"({"cmd":"state"})"
                        "\n");
  std::ostringstream out;
  {
    app::BotDriver driver(host, in, out);
    app::AppModule module = app::SettingsModule();
    // Installed before the screen is built, so what the managers do while starting is recorded
    // too: the ready line already holds the music's play and volume events.
    app::InstallBot(ctx, {module}, driver);
    // The builder keeps module by reference, and module lives in this block, so the load has to
    // happen before the block ends.
    host.engine.screens().Register(app::kSystemScreen, [&](engine::Screen& screen) {
      module.buildSystem(ctx, screen.CreateRoot(app::kSystemScreen));
    });
    host.engine.screens().LoadNow(app::kSystemScreen);
    host.Frame();
    ASSERT_NE(SettingManager::Instance, nullptr);
    ASSERT_NE(ShakeDetector::Instance, nullptr);
    // Both calls come before Serve, so their events land in the ready line instead of in a
    // command's reply. That line has a single haptic, the click's: Play adds exactly one, as the
    // count after the block shows.
    SettingManager::UpdateSettingData(SettingType::VIBRATION, true);
    SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
    driver.Serve();
  }
  // The driver is gone: its haptics recorder, bound before the start, still forwards to the
  // headless haptics and reports nothing any more.
  const std::size_t played = host.services.haptics.Played().size();
  SettingManager::Play(AudioType::BUTTON_CLICK, 1.0f);
  EXPECT_EQ(host.services.haptics.Played().size(), played + 1);

  std::vector<Json> lines;
  // The text is taken after the second Play, so the count of 8 (ready plus seven replies) also
  // shows that the late click wrote no line.
  std::istringstream replies(out.str());
  for (std::string line; std::getline(replies, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 8u);

  const Json& ready = lines[0];
  const auto audio = Events(ready, "audio");
  ASSERT_EQ(audio.size(), 4u);  // music play and volume, the volume again for its key, click
  // Whole objects are compared, so a missing or additional field fails the check as well.
  EXPECT_EQ(audio[0], (Json{{"kind", "audio"},
                            {"op", "play"},
                            {"channel", 0},
                            {"cue", "BACKGROUND"},
                            {"loop", true},
                            {"volume", 0.5},
                            {"pitch", 1.0}}));
  EXPECT_EQ(audio[2], (Json{{"kind", "audio"},
                            {"op", "volume"},
                            {"channel", 0},
                            {"cue", "BACKGROUND"},
                            {"volume", 0.5}}));
  // The click goes out on channel 1 at 0.8, while the music keeps channel 0 at 0.5.
  EXPECT_EQ(audio[3]["cue"], "BUTTON_CLICK");
  EXPECT_EQ(audio[3]["channel"], 1);
  EXPECT_EQ(audio[3]["volume"], 0.8);
  EXPECT_EQ(Events(ready, "haptic"),
            (std::vector<Json>{{{"kind", "haptic"}, {"pattern", "LightImpact"}}}));

  // Vibration is on here because of the direct call before Serve; the script has not touched any
  // setting yet.
  EXPECT_EQ(lines[1]["settings"], (Json{{"sound", true}, {"music", true}, {"vibration", true}}));

  // Switching music off sends volume 0 to channel 0. The full vector is compared, so a stop or a
  // second volume event would fail here.
  EXPECT_EQ(Events(lines[2], "audio"), (std::vector<Json>{{{"kind", "audio"},
                                                           {"op", "volume"},
                                                           {"channel", 0},
                                                           {"cue", "BACKGROUND"},
                                                           {"volume", 0.0}}}));
  // at(0) throws when the reply has no prefs event, so a setting that was not stored fails the
  // test instead of reading past the end.
  EXPECT_EQ(Events(lines[2], "prefs").at(0)["key"], "setting_data_music");

  EXPECT_FALSE(lines[3]["ok"].get<bool>());
  EXPECT_TRUE(lines[4]["ok"].get<bool>());
  EXPECT_TRUE(lines[5]["ok"].get<bool>());
  EXPECT_TRUE(Events(lines[5], "shake").empty());  // read from the next frame on
  // One accel command is enough for 24 shakes over the 40 frames: the reading stays in force until
  // another is sent, and 16 frames' worth pass without a report.
  EXPECT_EQ(Events(lines[6], "shake").size(), 24u);
  // Compared with lines[1], music alone has changed, so the refused "loud" command left the
  // settings as they were.
  EXPECT_EQ(lines[7]["settings"], (Json{{"sound", true}, {"music", false}, {"vibration", true}}));
}

// The first two commands are well formed and fail because nothing was built to take them. The last
// two fail on their arguments, and the fourth names "on" although there is no settings manager
// either, so arguments are checked first.
TEST(SettingsModuleBot, CommandsCheckTheirArguments) {
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  app::AppContext ctx{host.core(), options, &host.services};
  std::istringstream in(R"({"cmd":"shake_detector","on":true})"
                        "\n"
                        R"({"cmd":"setting","type":"sound","on":false})"
                        "\n"
                        R"({"cmd":"accel","x":"a","y":0,"z":0})"
                        "\n"
                        R"({"cmd":"setting","type":"sound"})"
                        "\n");
  std::ostringstream out;
  app::BotDriver driver(host, in, out);
  app::InstallBot(ctx, {app::SettingsModule()}, driver);
  driver.Serve();  // nothing built: no manager, no detector
  std::istringstream replies(out.str());
  std::vector<std::string> errors;
  for (std::string line; std::getline(replies, line);) {
    const Json reply = Json::parse(line);
    // Successful lines are skipped and the errors stay in script order, so four entries mean that
    // all four commands were refused.
    if (!reply["ok"].get<bool>()) errors.push_back(reply["error"]);
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"no shake detector", "no settings manager",
                                              "missing \"x\" (a number)",
                                              "missing \"on\" (true or false)"}));
}

}  // namespace
