// `onestroke reminders` over schedules written the way the desktop game writes them, and the
// desktop store's answers.
#include "reminders_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backends/desktop/desktop_store.h"
#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/reminder_schedule.h"
#include "engine/log.h"
#include "local_time_text.h"
#include "command_run.h"

namespace {

using commandtest::CommandRun;

CommandRun Reminders(const std::filesystem::path& dataDir, std::vector<std::string> args) {
  return commandtest::RunCommand(app::RunRemindersCommand, dataDir, "reminders", args);
}

// Builds one entry with a channel derived from the id, so id 3 gets "channel_2". The local time
// must parse, because the result is dereferenced unchecked.
backends::desktop::ScheduledReminder Entry(int id, const char* title, const char* local,
                                           bool shown) {
  backends::desktop::ScheduledReminder r;
  r.id = id;
  r.channel = "channel_" + std::to_string(id - 1);
  r.title = title;
  r.text = "Come back";
  r.fireTime = *app::ParseLocalTime(local);
  // Takes the local clock reading as if it were UTC, so the entry does not depend on the time zone
  // of the machine. The expected lines show fireTime.
  r.fireInstant = engine::SysTime(r.fireTime.time_since_epoch());
  r.shown = shown;
  return r;
}

TEST(RemindersCommand, ListsWhatIsScheduledWithOutsideTextEscaped) {
  desktoptest::TempDir dir;
  backends::desktop::ReminderSchedule schedule;
  // One above the highest id used below.
  schedule.nextId = 4;
  schedule.reminders = {Entry(1, "Shown already", "2024-03-09T20:30:00", true),
                        Entry(2, "Tomorrow", "2024-03-10T20:00:00", false),
                        Entry(3, "Bell\x1b[31m", "2024-03-16T20:00:00", false)};
  schedule.Save(dir.path() / "reminders.json");

  CommandRun run = Reminders(dir.path(), {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "2 reminders scheduled in " + (dir.path() / "reminders.json").string() +
                "\n"
                "#2  2024-03-10T20:00:00  \"channel_1\"  \"Tomorrow\"  \"Come back\"\n"
                "#3  2024-03-16T20:00:00  \"channel_2\"  \"Bell\\u001b[31m\"  \"Come back\"\n");

  // With --all the shown entry returns, and as JSON each reminder takes a line of its own, so
  // reading the first line is enough to find id 1.
  run = Reminders(dir.path(), {"--all", "--json"});
  EXPECT_EQ(run.status, 0);
  std::istringstream lines(run.out);
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, R"({"channel":"channel_0","fireTime":"2024-03-09T20:30:00","id":1,"shown":true,)"
                   R"("text":"Come back","title":"Shown already"})");
}

TEST(RemindersCommand, ArgumentAndFileFaultsAreNamed) {
  desktoptest::TempDir dir;
  CommandRun run = Reminders(dir.path(), {});
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(run.out.rfind("0 reminders scheduled", 0), 0u) << "no file yet: nothing scheduled";

  run = Reminders(dir.path(), {"--bogus"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--bogus"), std::string::npos);

  // An array cut off before its end is not valid JSON. The temporary stream closes at the
  // semicolon, so the text is written before the command reads it. The fault gives status 1 and
  // names the file, while a bad option gives 2.
  std::ofstream(dir.path() / "reminders.json") << "[1,2";
  run = Reminders(dir.path(), {});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((dir.path() / "reminders.json").string()), std::string::npos);
}

TEST(DesktopAppStore, AReviewLaunchThanksInTheWindowAndAnUpdateCheckIsNotSuccessful) {
  backends::desktop::DesktopAppStore store;
  int thanks = 0;
  store.onReviewLaunched = [&] { ++thanks; };
  auto review = store.CreateReviewClient();
  const auto request = review->RequestReviewFlow();
  ASSERT_TRUE(request.IsCompleted());
  EXPECT_EQ(request.Result().error, engine::ReviewErrorCode::NoError);
  // Requesting the flow only yields a ticket; the callback fires once that ticket is launched.
  EXPECT_EQ(thanks, 0);
  EXPECT_TRUE(review->LaunchReviewFlow(request.Result().ticket).IsCompleted());
  EXPECT_EQ(thanks, 1);

  engine::LogCapture log;
  // Each pass asks a newly created update client, and all three requests fault. A single log line
  // therefore shows that the message is not repeated for each client.
  for (int i = 0; i < 3; ++i) {
    const auto info = store.CreateUpdateClient()->RequestUpdateInfo();
    ASSERT_TRUE(info.IsCompleted());
    EXPECT_TRUE(info.IsFaulted());
  }
  ASSERT_EQ(log.Lines().size(), 1u) << "logged once";
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
}

}  // namespace
