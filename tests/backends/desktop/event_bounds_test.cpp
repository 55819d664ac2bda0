// What one analytics event may store: names, parameter names and texts past their bounds are
// cut at a character with an ellipsis, parameters past the count left out, and each cut is
// logged once per event name (a 100,000-character event name was once stored as it came).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/event_store.h"
#include "engine/log.h"
#include "engine/outside_data.h"

namespace {

using backends::desktop::EventParam;
using backends::desktop::EventStore;

TEST(EventStoreBounds, LongNamesTextsAndParameterListsAreCutAndLoggedOnce) {
  desktoptest::TempDir dir;
  engine::LogCapture log;
  EventStore store(dir.path() / "events.db");
  const std::string longName(100'000, 'n');
  std::string accents;
  while (accents.size() < 10'000) accents += "\xC3\xA9";
  std::vector<EventParam> params{{"text", accents}, {std::string(1000, 'p'), std::int32_t{1}}};
  for (int i = 0; i < 70; ++i) params.push_back({"p" + std::to_string(i), std::int32_t{i}});
  store.Enqueue("first", longName, params);
  store.Enqueue("first", longName, params);  // the same cuts: not logged again
  store.Append("first", "level_start", {{"level", std::int32_t{3}}});  // within the bounds

  const auto events = store.Last(10);
  ASSERT_EQ(events.size(), 3u);
  const std::string ellipsis = "\xE2\x80\xA6";
  for (int i = 0; i < 2; ++i) {
    const auto& e = events[i];
    EXPECT_EQ(e.name.size(), EventStore::kMaxNameBytes);
    EXPECT_TRUE(e.name.starts_with("nnnn") && e.name.ends_with(ellipsis));
    ASSERT_EQ(e.params.size(), EventStore::kMaxParams);
    const auto& text = std::get<std::string>(e.params[0].value);
    EXPECT_LE(text.size(), EventStore::kMaxTextBytes);
    EXPECT_GE(text.size(), EventStore::kMaxTextBytes - 4);
    EXPECT_EQ(engine::InvalidUtf8At(text), std::string::npos) << "cut inside a character";
    EXPECT_EQ(e.params[1].name.size(), EventStore::kMaxNameBytes);
    EXPECT_EQ(e.params.back().name, "p61");
  }
  EXPECT_EQ(events[2].name, "level_start");
  EXPECT_EQ(events[2].params.size(), 1u);

  int warnings = 0;
  for (const auto& line : log.Lines())
    if (line.level == engine::LogLevel::Warning &&
        line.text.find("within the bounds") != std::string::npos) {
      ++warnings;
      for (const char* part :
           {"name of 100000 bytes is cut to 256", "8 parameters past 64 are left out",
            "a parameter name of 1000 bytes", "the text of \"text\" (10000 bytes)"})
        EXPECT_NE(line.text.find(part), std::string::npos) << part << " in " << line.text;
      EXPECT_LT(line.text.size(), 1000u) << "the warning holds the whole name";
    }
  EXPECT_EQ(warnings, 1);
}

}  // namespace
