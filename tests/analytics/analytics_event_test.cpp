/*
 * Follows a report from the hub's static calls, or from TarvoAnalytics itself, to the event raised
 * on TarvoAnalytics::OnLogEvent. The fixture loads a "System" screen holding an AnalyticsManager,
 * which turns hub reports into events, and its own listener stores each event so the tests can
 * compare name, category and parameters. The lists involved are static, so the manager has to
 * leave them when its screen goes. The last test needs no host and builds events by hand.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analytics/analytics_manager.h"
#include "analytics/tarvo_analytics.h"
#include "hub/system_manager.h"
#include "backends/headless/headless_host.h"

namespace {

using CustomSystem::SystemManager;
using SDK::Analytics::AnalyticsManager;
using Tarvo::SDK::Internal::EventType;
using Tarvo::SDK::Internal::TarvoAnalytics;
using Tarvo::SDK::Internal::TarvoBase;
using Tarvo::SDK::Internal::TarvoEvent;

// An analytics manager on the permanent screen, and a service that records every event.
class AnalyticsEventModel : public ::testing::Test {
 protected:
  // LoadNow creates the manager and hooks it to the hub at once, so the tests report without
  // running a frame first.
  AnalyticsEventModel() {
    host.engine.screens().Register("System", [](engine::Screen& s) {
      s.CreateRoot("System").AddComponent<AnalyticsManager>();
    });
    host.engine.screens().LoadNow("System");
    listener_ = engine::Connection(TarvoAnalytics::OnLogEvent,
                                   [this](const TarvoEvent& e) { events.push_back(e); });
  }

  backends::headless::HeadlessHost host;
  std::vector<TarvoEvent> events;

 private:
  // Declared last and so destroyed first: its callback writes to `events`, which has to outlive
  // it.
  engine::Connection listener_;
};

TEST_F(AnalyticsEventModel, ProgressReportsBecomeLevelEventsWithAScoreOfZeroSent) {
  struct Case {
    ProgressType type;
    std::optional<std::string> name;  // none: no event
  };
  // A score of 0 still travels as an entry, so level 7 gives three parameters. None and the cast
  // value 9 give no event at all rather than one with a default name.
  const Case cases[] = {
      {ProgressType::Start, "level_start"}, {ProgressType::Complete, "level_complete"},
      {ProgressType::Fail, "level_failed"}, {ProgressType::Restart, "level_restart"},
      {ProgressType::None, std::nullopt},   {static_cast<ProgressType>(9), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LowerName(c.type));
    events.clear();
    SystemManager::Progress(c.type, 7, 0);
    if (!c.name) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].EventName, *c.name);
    EXPECT_EQ(events[0].EventType, EventType::Level);
    EXPECT_EQ(events[0].EventParams,
              (ParamMap{{"event_type", "level"}, {"level", int32_t{7}}, {"score", int32_t{0}}}));
  }
}

TEST_F(AnalyticsEventModel, LevelEventWithoutAScoreLeavesTheScoreOut) {
  TarvoAnalytics::LevelStart(3);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].EventParams, (ParamMap{{"event_type", "level"}, {"level", int32_t{3}}}));
}

// The hub lowers both the name and the data, so "Show_Hint" arrives as "show_hint". Without data
// the map is empty; there is no entry holding an empty text.
TEST_F(AnalyticsEventModel, HubReportBecomesACustomEventWithExactlyItsParameters) {
  SystemManager::LogEvent("Button", "Show_Hint");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].EventName, "button");
  EXPECT_EQ(events[0].EventType, EventType::Custom);
  EXPECT_EQ(events[0].EventParams, (ParamMap{{"custom_event_data", "show_hint"}}));

  SystemManager::LogEvent("ad_rewarded_shohint");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[1].EventParams.Empty()) << "no \"event_type\" on a custom event";
}

TEST_F(AnalyticsEventModel, CustomEventCopiesTheCallersMapAbsentValuesIncluded) {
  ParamMap args{{"a", int64_t{5}}, {"b", ParamValue()}};
  TarvoAnalytics::LogEvent("two", args);
  // The recorded event must not follow later changes to the caller's map: "a" is still 5 there.
  // The absent "b" keeps its entry, whereas AddParam ignores an absent value.
  args.Set("a", "changed later");
  TarvoAnalytics::LogEvent("none", nullptr);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].EventParams, (ParamMap{{"a", int64_t{5}}, {"b", ParamValue()}}));
  EXPECT_EQ(events[0].EventType, EventType::Custom);
  EXPECT_TRUE(events[1].EventParams.Empty());
}

TEST_F(AnalyticsEventModel, ManagerLeavesTheHubWhenDestroyed) {
  EXPECT_EQ(AnalyticsManager::Instance,
            host.engine.FindNode("System/System")->GetComponent<AnalyticsManager>());
  host.engine.screens().UnloadAsync("System");
  host.Frame();
  EXPECT_EQ(AnalyticsManager::Instance, nullptr);
  EXPECT_TRUE(SystemManager::OnLogEvent.Empty());
  EXPECT_TRUE(SystemManager::OnProgressEvent.Empty());
  // The fixture's own listener is still connected, so an empty list shows that the hub no longer
  // reaches analytics.
  SystemManager::Progress(ProgressType::Start, 1, 0);
  EXPECT_TRUE(events.empty());
}

TEST(AnalyticsTarvoEvent, CarriesItsCategoryAndKeepsOneEntryPerName) {
  struct Case {
    EventType type;
    const char* name;
  };
  // A category value without a name, here 12, is written as its number in text.
  for (const Case& c : {Case{EventType::Undefined, "undefined"}, Case{EventType::Ads, "ads"},
                        Case{EventType::Level, "level"}, Case{EventType::Custom, "custom"},
                        Case{EventType::IAP, "iap"}, Case{static_cast<EventType>(12), "12"}}) {
    TarvoEvent e("x", c.type);
    EXPECT_EQ(e.EventParams, (ParamMap{{"event_type", c.name}}));
  }

  TarvoEvent e("x", EventType::Ads);
  e.AddParam("level", int32_t{1});
  e.AddParam("level", ParamValue());  // absent: ignored, also over an existing entry
  e.AddParam("fresh", ParamValue());
  EXPECT_EQ(e.EventParams, (ParamMap{{"event_type", "ads"}, {"level", int32_t{1}}}));
  e.AddParam("event_type", 2.5);  // replaces in place
  EXPECT_EQ(e.EventParams, (ParamMap{{"event_type", 2.5}, {"level", int32_t{1}}}));

  // A default base has no "event_type" entry, unlike a TarvoEvent made with Undefined, which
  // carries "undefined".
  TarvoBase base;
  EXPECT_TRUE(base.EventParams.Empty());
  EXPECT_EQ(base.EventType, EventType::Undefined);
}

}  // namespace
