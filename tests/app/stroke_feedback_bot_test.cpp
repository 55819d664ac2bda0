// A missed stroke on the bundled first level as the bot sees it: the soft miss cue with its
// haptic (vibration on), and "Almost!" only for the stroke that came close.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bot_lines.h"
#include "bot_session.h"

namespace {

using app::Json;

using bottest::Lines;

std::vector<std::string> Kinds(const Json& reply) {
  std::vector<std::string> out;
  for (const Json& e : reply["events"]) {
    const std::string kind = e["kind"];
    if (kind == "audio") out.push_back("audio " + e["cue"].get<std::string>());
    if (kind == "haptic") out.push_back("haptic " + e["pattern"].get<std::string>());
    if (kind == "toast") out.push_back("toast " + e["text"].get<std::string>());
  }
  return out;
}

TEST(GameplayFeedbackBotTest, MissedStrokesPlayTheSoftCueAndCloseOnesSayAlmost) {
  app::AppOptions options;
  options.headless = true;
  // The first level's seven markers: one of them is far from enough, three (43 %) is close.
  std::istringstream in(
      "{\"cmd\":\"setting\",\"type\":\"vibration\",\"on\":true}\n"
      "{\"cmd\":\"down\",\"x\":1.531,\"y\":0.797}\n"
      "{\"cmd\":\"up\"}\n"
      "{\"cmd\":\"wait\",\"seconds\":2}\n"
      "{\"cmd\":\"down\",\"x\":1.531,\"y\":0.797}\n"
      "{\"cmd\":\"move\",\"x\":2.006,\"y\":0.77}\n"
      "{\"cmd\":\"move\",\"x\":2.388,\"y\":0.498}\n"
      "{\"cmd\":\"up\"}\n"
      "{\"cmd\":\"state\"}\n"
      "{\"cmd\":\"quit\"}\n");
  std::ostringstream out;
  {
    app::BotSession session(options, in, out);
    ASSERT_TRUE(session.Start());
    session.Serve();
  }
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 11u) << out.str();
  EXPECT_EQ(Kinds(lines[3]), (std::vector<std::string>{"audio STROKE_MISS", "haptic SoftImpact"}));
  EXPECT_EQ(Kinds(lines[8]),
            (std::vector<std::string>{"audio STROKE_MISS", "haptic SoftImpact", "toast Almost!"}));
  EXPECT_EQ(lines[9]["level"]["picture"], "question");  // the solve rule is unchanged
  EXPECT_EQ(lines[9]["level"]["gameLevel"], 1);
}

}  // namespace
