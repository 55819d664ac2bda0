// End to end through the real binary: the bot sets the device's clock, sends the game to the
// background and back, scripts the store's answers, raises AskReview through the hub, reaches
// the review pre-prompt after the tenth level and taps a star, and runs an update check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot_process.h"

namespace {

using bottest::Bot;
using bottest::Json;

// Events of the given kinds since the last call, as short texts.
std::vector<std::string> Notes(Bot& bot) {
  std::vector<std::string> notes;
  for (const Json& e : bot.events) {
    if (e["kind"] == "notifications") {
      std::string note = e["op"].get<std::string>();
      if (e.contains("channel")) note += " " + e["channel"].get<std::string>();
      if (e.contains("fireTime")) note += " " + e["fireTime"].get<std::string>();
      if (e.contains("status")) note += " " + e["status"].get<std::string>();
      notes.push_back(note);
    } else if (e["kind"] == "store") {
      notes.push_back("store " + e["op"].get<std::string>() + " " +
                      std::to_string(e["client"].get<int>()));
    } else if (e["kind"] == "hub" && e["event"] == "OnAskReview") {
      notes.push_back("OnAskReview");
    } else if (e["kind"] == "hub" && e["event"] == "OnLogEvent") {
      const Json& args = e["args"]["args"];
      std::string note = "log " + e["args"]["eventName"].get<std::string>();
      if (args.contains("custom_event_data"))
        note += " " + args["custom_event_data"].get<std::string>();
      notes.push_back(note);
    } else if (e["kind"] == "toast") {
      notes.push_back("toast " + e["text"].get<std::string>());
    }
  }
  bot.events.clear();
  return notes;
}

using Lines = std::vector<std::string>;

TEST(StoreAndRemindersBot, ClockBackgroundStoreAnswersHubAndStars) {
  Bot bot({"--pref", "game_level=10"});
  ASSERT_TRUE(bot.ready["ok"]);

  // Reminders: the three of the bundled list, from 20:00.
  EXPECT_EQ(bot.Send({{"cmd", "local_time"}, {"set", "2024-03-09T20:00"}})["localTime"],
            "2024-03-09T20:00:00");
  bot.events.clear();
  bot.Send({{"cmd", "pause"}});
  EXPECT_EQ(Notes(bot), (Lines{"CancelAll", "RegisterChannel channel_0",
                               "Send channel_0 2024-03-10T20:00:00", "Status scheduled",
                               "RegisterChannel channel_1", "Send channel_1 2024-03-12T20:00:00",
                               "Status scheduled", "RegisterChannel channel_2",
                               "Send channel_2 2024-03-16T20:00:00", "Status scheduled"}));
  Json reminders = bot.Send({{"cmd", "state"}})["reminders"];
  EXPECT_EQ(reminders["scheduled"].size(), 3u);
  EXPECT_EQ(reminders["channels"].size(), 3u);
  EXPECT_EQ(reminders["channels"][0]["name"], "Per 8 Hours");
  bot.Send({{"cmd", "resume"}});
  EXPECT_EQ(Notes(bot), Lines{"CancelAll"});
  EXPECT_TRUE(bot.Send({{"cmd", "state"}})["reminders"]["scheduled"].empty());

  // A held review: a second request meanwhile is ignored; released with "ok" it launches.
  bot.Send({{"cmd", "store"}, {"review", "held"}});
  bot.Send({{"cmd", "hub"}, {"raise", "AskReview"}});
  bot.Send({{"cmd", "hub"}, {"raise", "AskReview"}});
  EXPECT_EQ(Notes(bot), (Lines{"OnAskReview", "store CreateReviewClient 1",
                               "store RequestReviewFlow 1", "OnAskReview"}));
  EXPECT_TRUE(bot.Send({{"cmd", "state"}})["store"]["reviewRunning"]);
  bot.Send({{"cmd", "store"}, {"review", "ok"}});
  bot.Send({{"cmd", "frames"}, {"n", 2}});
  EXPECT_EQ(Notes(bot), Lines{"store LaunchReviewFlow 1"});
  EXPECT_FALSE(bot.Send({{"cmd", "state"}})["store"]["reviewRunning"]);
  bot.Send({{"cmd", "store"}, {"review", "error"}});
  bot.Send({{"cmd", "hub"}, {"raise", "AskReview"}});
  bot.Send({{"cmd", "frames"}, {"n", 2}});
  EXPECT_EQ(Notes(bot),
            (Lines{"OnAskReview", "store CreateReviewClient 2", "store RequestReviewFlow 2"}));

  // Level 10 solved: the pre-prompt joins the complete menu; five stars ask for the review.
  bot.Send({{"cmd", "store"}, {"review", "ok"}});
  EXPECT_FALSE(bot.Send({{"cmd", "tap"}, {"button", "star5"}})["clicked"]) << "not shown yet";
  const Json markers = bot.Send({{"cmd", "state"}})["markers"];
  bot.Send({{"cmd", "down"}, {"x", markers[0]["x"]}, {"y", markers[0]["y"]}});
  for (const Json& m : markers) bot.Send({{"cmd", "move"}, {"x", m["x"]}, {"y", m["y"]}});
  bot.Send({{"cmd", "up"}});
  bot.Send({{"cmd", "wait"}, {"seconds", 1}});
  Json store = bot.Send({{"cmd", "state"}})["store"];
  EXPECT_EQ(store["prompt"]["shown"], true);
  EXPECT_EQ(store["reviewPromptAsked"], true);
  Notes(bot);
  EXPECT_TRUE(bot.Send({{"cmd", "tap"}, {"button", "star5"}})["clicked"]);
  bot.Send({{"cmd", "frames"}, {"n", 2}});
  EXPECT_EQ(Notes(bot), (Lines{"log review_prompt 5", "OnAskReview", "store CreateReviewClient 3",
                               "store RequestReviewFlow 3", "store LaunchReviewFlow 3"}));

  // An update check by hand with an update available.
  bot.Send({{"cmd", "store"}, {"update", "available"}});
  bot.Send({{"cmd", "check_update"}});
  bot.Send({{"cmd", "frames"}, {"n", 3}});
  EXPECT_EQ(Notes(bot), (Lines{"store CreateUpdateClient 4", "store RequestUpdateInfo 4",
                               "log app_update_immediate", "store StartUpdate 4"}));
  EXPECT_EQ(bot.Send({{"cmd", "state"}})["store"]["updateCount"], 1);

  EXPECT_FALSE(bot.Send({{"cmd", "store"}, {"review", "maybe"}})["ok"]);
  EXPECT_FALSE(bot.Send({{"cmd", "local_time"}, {"set", "2024-02-30T10:00"}})["ok"]);
  EXPECT_FALSE(bot.Send({{"cmd", "hub"}, {"raise", "Nothing"}})["ok"]);
  EXPECT_EQ(bot.Quit(), 0);
}

}  // namespace
