// The reminder scheduler on a headless host with the real remote manager: what is left
// scheduled after each moment of the app's life, the channels and fire times, and the limits
// put on reminders that come from outside.
#include "notifications/notification_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "analytics/firebase_sdk.h"
#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "local_time_text.h"
#include "remote/remote_manager.h"

namespace {

using engine::LocalTime;
using namespace std::chrono;

// The parse result is dereferenced unchecked, so the text must be a valid local time; seconds may
// be left out, as in "2024-03-09T20:00".
LocalTime At(const char* text) { return *app::ParseLocalTime(text); }

// Each title carries its position, so {8, 24} gives "Title 0" and "Title 1" and a test can tell
// which entries survived.
LocalNotificationData List(std::vector<double> hours) {
  LocalNotificationData data;
  for (std::size_t i = 0; i < hours.size(); ++i)
    data.notifications.push_back({"Title " + std::to_string(i), "Message", hours[i]});
  return data;
}

// The scheduler (and, when asked, the remote manager) on the permanent screen of a host.
struct Game {
  explicit Game(LocalNotificationData list, std::map<std::string, std::string> remote = {},
                bool withRemote = false) {
    host.services.remoteConfig.SetServerValues(std::move(remote));
    // The lambda captures the list by value because it runs at LoadNow, when the constructor's
    // parameters are gone.
    host.engine.screens().Register("System", [list, withRemote](engine::Screen& s) {
      engine::Node& root = s.CreateRoot("System");
      if (withRemote) {
        root.AddComponent<SDK::Analytics::FirebaseSdk>();
        root.AddComponent<RemoteManager>();
      }
      root.AddComponent<NotificationManager>().notificationData = list;
    });
  }
  // Loading only builds the components; the frame starts them, and that start already makes one
  // CancelAll call.
  void Start() {
    host.engine.screens().LoadNow("System");
    host.Frame();
  }
  backends::headless::HeadlessNotifications& service() { return host.services.notifications; }
  std::size_t Count(const char* op) { return service().calls().Count(op); }
  // Folds each pending reminder into one text such as "channel_0 2024-03-10T04:00:00", so a single
  // comparison checks the order, the channel and the local fire time.
  std::vector<std::string> Scheduled() {
    std::vector<std::string> out;
    for (const auto& p : service().Scheduled())
      out.push_back(p.channelId + " " + app::FormatLocalTime(p.notification.fireTime));
    return out;
  }

  backends::headless::HeadlessHost host;
};

// From 20:00, delays of 8, 24 and 0.5 hours give 04:00, 20:00 the next day and 20:30. In the
// second case the offset grows by an hour at 02:00, which moves the first two but not 20:30, which
// comes before it. The list keeps the reminders' order, not the order of firing: the soonest is
// last.
TEST(NotificationManager, ThreeRemindersAtEightPmGetTheirChannelsAndFireTimes) {
  struct Case {
    const char* name;
    int offsetMinutes;     // the zone's offset at 20:00
    int changeAfterHours;  // the offset changes this long after 20:00 (0: never)
    int changedOffsetMinutes;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"one offset all along",
       60,
       0,
       0,
       {"channel_0 2024-03-10T04:00:00", "channel_1 2024-03-10T20:00:00",
        "channel_2 2024-03-09T20:30:00"}},
      // Clocks go forward an hour in the night: the delays count real time, so eight hours on
      // the wall clock reads 05:00 and a day later 21:00.
      {"clocks go forward in the night",
       60,
       6,
       120,
       {"channel_0 2024-03-10T05:00:00", "channel_1 2024-03-10T21:00:00",
        "channel_2 2024-03-09T20:30:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(List({8, 24, 0.5}));
    auto& device = game.host.services.device;
    // The offset goes in before the wall clock is set; changing it afterwards would shift the
    // 20:00 that the delays count from. The later change is placed relative to Now(), so it comes
    // last.
    device.SetUtcOffset(minutes(c.offsetMinutes));
    device.SetLocalNow(At("2024-03-09T20:00"));
    if (c.changeAfterHours > 0)
      device.AddOffsetChange(device.Now() + hours(c.changeAfterHours),
                             minutes(c.changedOffsetMinutes));
    game.Start();
    game.host.engine.SetPaused(true);
    EXPECT_EQ(game.Scheduled(), c.expected);
    ASSERT_EQ(game.service().channels().size(), 3u);
    // Each reminder has a channel of its own, but they share one name and description whatever the
    // delay.
    for (const auto& [id, channel] : game.service().channels()) {
      EXPECT_EQ(channel.name, "Per 8 Hours");
      EXPECT_EQ(channel.description, "Generic notifications");
      EXPECT_EQ(channel.importance, engine::NotificationImportance::High);
    }
    for (const auto& p : game.service().Scheduled()) {
      EXPECT_EQ(p.notification.largeIcon, "icon_0");
      // The wall-clock time must match the instant converted with the offset valid at that
      // instant, so one taken from the offset at scheduling time would fail in the second case.
      EXPECT_EQ(p.notification.fireTime, device.ToLocal(p.notification.fireInstant));
    }
  }
}

// Going to the background schedules for 04:00 and 20:00, and quitting a minute later schedules
// again. Exactly two entries, both a minute later, show that the second round replaced the first
// instead of adding to it.
TEST(NotificationManager, SchedulingTwiceLeavesEachReminderOnceCountedFromTheSecondTime) {
  Game game(List({8, 24}));
  game.host.services.device.SetLocalNow(At("2024-03-09T20:00"));
  game.Start();
  game.host.engine.SetPaused(true);
  game.host.Seconds(60);  // a minute in the background, then the app quits
  game.host.engine.Quit();
  EXPECT_EQ(game.Scheduled(), (std::vector<std::string>{"channel_0 2024-03-10T04:01:00",
                                                        "channel_1 2024-03-10T20:01:00"}));
  EXPECT_TRUE(game.service().Shown().empty());
}

TEST(NotificationManager, StartAndComingBackOnlyClear) {
  Game game(List({0.5, 1}));
  game.Start();
  EXPECT_EQ(game.Count("CancelAll"), 1u);
  EXPECT_EQ(game.Count("Send"), 0u);
  game.host.engine.SetPaused(true);
  // 45 minutes lie between the two delays: the half-hour reminder has fired, the one-hour reminder
  // is still pending, so coming back has one of each kind to clear.
  game.host.Seconds(45 * 60);  // the first reminder is shown meanwhile
  EXPECT_EQ(game.service().Shown().size(), 1u);
  EXPECT_EQ(game.service().Scheduled().size(), 1u);
  // The final state alone would not reveal a reminder sent and then cancelled on return; the
  // number of Send calls does.
  const std::size_t sends = game.Count("Send");
  game.host.engine.SetPaused(false);
  EXPECT_TRUE(game.service().Scheduled().empty());
  EXPECT_TRUE(game.service().Shown().empty());
  EXPECT_EQ(game.Count("Send"), sends) << "coming back schedules nothing, not even for a moment";
}

// What counts is whether the remote text decodes. An empty list is a valid answer and silences the
// scene's reminders, while a text of the wrong shape or a missing value leaves them in place.
TEST(NotificationManager, RemoteListReplacesTheScenesOneEvenWhenEmpty) {
  struct Case {
    const char* remote;  // the server's text; null: no value
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {nullptr, {"Title 0", "Title 1"}},
      {R"({"notifications":[]})", {}},
      {R"({"notifications":[{"title":"Back?","message":"Go on","hours":3}]})", {"Back?"}},
      {R"({"notifications":"many"})", {"Title 0", "Title 1"}},  // does not decode: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote ? c.remote : "no remote value");
    std::map<std::string, std::string> server;
    if (c.remote) server["local_notification"] = c.remote;
    Game game(List({8, 24}), server, /*withRemote=*/true);
    game.Start();
    game.host.Seconds(1);  // the fetch and the load
    // Without this, the cases that keep the scene's list could pass just because the remote answer
    // had not arrived yet.
    ASSERT_TRUE(RemoteManager::IsFetchCompleted.load());
    game.host.engine.SetPaused(true);
    std::vector<std::string> titles;
    for (const auto& p : game.service().Scheduled()) titles.push_back(p.notification.title);
    EXPECT_EQ(titles, c.titles);
    // With nothing to schedule, no channel is created either.
    if (c.remote && c.titles.empty()) {
      EXPECT_TRUE(game.service().channels().empty());
    }
  }
}

// `posted` and `scheduled` are separate because a reminder that is already due is sent and then
// cancelled, which leaves nothing scheduled or shown, whereas a refused one is never sent and logs
// a warning with its index. The upper limit is inclusive: 8760 hours pass, 8760.5 do not. A value
// like -1e300 must count as due and not break the conversion to a time.
TEST(NotificationManager, RemindersFromOutsideAreCheckedBeforeTheyAreScheduled) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    LocalNotificationInfo info;
    bool scheduled;  // left scheduled after going to the background
    bool posted;     // handed to the platform at all
    const char* warning;
  };
  const Case cases[] = {
      {"a year exactly", {"T", "M", 8760}, true, true, nullptr},
      {"over a year", {"T", "M", 8760.5}, false, false, "at most 8760"},
      {"not a number", {"T", "M", nan}, false, false, "finite"},
      {"infinite", {"T", "M", inf}, false, false, "finite"},
      {"title only", {"T", "", 1}, true, true, nullptr},
      {"message only", {"", "M", 1}, true, true, nullptr},
      {"neither title nor message", {"", "", 1}, false, false, "both empty"},
      // Already due: posted, reported delivered, cancelled at once.
      {"zero hours", {"T", "M", 0}, false, true, nullptr},
      {"negative hours", {"T", "M", -5}, false, true, nullptr},
      {"hugely negative hours", {"T", "M", -1e300}, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    LocalNotificationData data;
    data.notifications = {c.info};
    Game game(data);
    game.Start();
    game.host.engine.SetPaused(true);
    EXPECT_EQ(game.service().Scheduled().size(), c.scheduled ? 1u : 0u);
    EXPECT_EQ(game.Count("Send"), c.posted ? 1u : 0u);
    EXPECT_TRUE(game.service().Shown().empty());
    if (c.warning) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "reminder 0 skipped"));
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
    }
  }
}

// Of 70 reminders, index 1 is refused and does not use up a place, so the 64 scheduled are 0 and 2
// to 64. The remaining five, 65 to 69, are the number in the warning. Channels keep the original
// index, which is why channel_1 is missing and the last is channel_64.
TEST(NotificationManager, SkippedRemindersKeepTheirIndexAndAtMostSixtyFourAreScheduled) {
  std::vector<double> hours(70, 2.0);
  hours[1] = std::numeric_limits<double>::quiet_NaN();  // skipped
  engine::LogCapture log;
  Game game(List(hours));
  game.Start();
  game.host.engine.SetPaused(true);
  const auto scheduled = game.service().Scheduled();
  ASSERT_EQ(scheduled.size(), 64u);
  EXPECT_EQ(scheduled[0].channelId, "channel_0");
  EXPECT_EQ(scheduled[1].channelId, "channel_2");
  EXPECT_EQ(scheduled.back().channelId, "channel_64");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "5 reminders not scheduled: at most 64"));
}

// The counterpart of the zero-hours case above: there a reported delivery led to a cancel. Here
// the status cannot be read, so no cancel is made and the due reminder stays shown.
TEST(NotificationManager, StatusThePlatformCannotTellLeavesADueReminderToThePlatform) {
  LocalNotificationData data;
  data.notifications = {{"T", "M", 0}};
  Game game(data);
  game.service().SetStatusUnavailable(true);
  game.Start();
  game.host.engine.SetPaused(true);
  EXPECT_EQ(game.Count("Cancel"), 0u);
  EXPECT_EQ(game.service().Shown().size(), 1u);
}

}  // namespace
