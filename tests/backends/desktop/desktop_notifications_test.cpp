// Desktop reminders against a real private session bus that each test starts (dbus-daemon),
// with a recording notification server on it; and the schedule file they keep.
#include "backends/desktop/desktop_notifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/notification_server.h"
#include "backends/desktop/reminder_schedule.h"
#include "engine/log.h"

namespace {

using namespace std::chrono;
using backends::desktop::DesktopNotifications;
using desktoptest::NotifyCall;
using desktoptest::PrivateBus;
using desktoptest::RecordingNotificationServer;
using desktoptest::TempDir;
using engine::LocalNotification;
using engine::NotificationStatus;

engine::SysTime Now() { return time_point_cast<milliseconds>(system_clock::now()); }

LocalNotification Reminder(std::string title, milliseconds in) {
  LocalNotification n;
  n.title = std::move(title);
  n.text = "A puzzle waits";
  n.largeIcon = "icon_0";
  n.fireInstant = Now() + in;
  n.fireTime = engine::LocalTime(n.fireInstant.time_since_epoch());
  return n;
}

const engine::NotificationChannel kChannel{"channel_0", "Per 8 Hours", "Generic notifications",
                                           engine::NotificationImportance::High};

// Options whose bus address leads nowhere: a socket path in `dir` that nothing listens on.
backends::desktop::DesktopNotificationsOptions NoBus(const std::filesystem::path& dir) {
  backends::desktop::DesktopNotificationsOptions o;
  o.busAddress = "unix:path=" + (dir / "no-bus").string();
  return o;
}

backends::desktop::DesktopNotificationsOptions On(const PrivateBus& bus,
                                                  std::filesystem::path icons = {}) {
  backends::desktop::DesktopNotificationsOptions o;
  o.busAddress = bus.address();
  o.iconDir = std::move(icons);
  return o;
}

TEST(DesktopNotificationsThreaded, ADueReminderIsShownOnTheSessionBusAndCancellingClosesIt) {
  engine::Dispatcher dispatcher;
  TempDir dir;
  PrivateBus bus(dir.path());
  RecordingNotificationServer server(bus.address());
  std::filesystem::create_directories(dir.path() / "ui");
  std::ofstream(dir.path() / "ui" / "icon_0.svg") << "<svg/>";
  DesktopNotifications notifications(dispatcher, dir.path() / "reminders.json",
                                     On(bus, dir.path() / "ui"));
  notifications.RegisterChannel(kChannel);
  const int later = notifications.Send(Reminder("Later", hours(1)), "channel_0");
  const int soon = notifications.Send(Reminder("Come back", milliseconds(300)), "channel_0");
  EXPECT_EQ(notifications.Status(soon), NotificationStatus::Scheduled);

  ASSERT_TRUE(server.WaitForNotified(1));
  const NotifyCall call = server.notified().at(0);
  EXPECT_EQ(call.appName, "OneStroke");
  EXPECT_EQ(call.summary, "Come back");
  EXPECT_EQ(call.body, "A puzzle waits");
  EXPECT_EQ(call.urgency, 1);
  EXPECT_EQ(call.appIcon, "file://" + (dir.path() / "ui" / "icon_0.svg").string());
  EXPECT_EQ(notifications.Status(soon), NotificationStatus::Delivered);
  EXPECT_EQ(notifications.Status(later), NotificationStatus::Scheduled);

  notifications.CancelAll();  // the player is back
  ASSERT_TRUE(server.WaitForClosed(1));
  EXPECT_EQ(server.closed(), std::vector<std::uint32_t>{call.id});
  EXPECT_EQ(notifications.Status(later), NotificationStatus::Unknown);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(server.notified().size(), 1u) << "the later one was never shown";
}

TEST(DesktopNotificationsThreaded, AReminderCancelledBeforeItIsDueIsNeverShown) {
  engine::Dispatcher dispatcher;
  TempDir dir;
  PrivateBus bus(dir.path());
  RecordingNotificationServer server(bus.address());
  DesktopNotifications notifications(dispatcher, dir.path() / "reminders.json", On(bus));
  notifications.RegisterChannel(kChannel);
  const int a = notifications.Send(Reminder("A", milliseconds(400)), "channel_0");
  notifications.Send(Reminder("B", milliseconds(400)), "channel_0");
  notifications.Cancel(a);
  ASSERT_TRUE(server.WaitForNotified(1));
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_EQ(server.notified().size(), 1u);
  EXPECT_EQ(server.notified()[0].summary, "B");
}

TEST(DesktopNotificationsThreaded, WithoutABusOrAServiceItLogsOnceAndShowsNothing) {
  engine::Dispatcher dispatcher;
  struct Case {
    const char* name;
    bool daemon;  // a bus without a notification service on it
  };
  for (const Case c : {Case{"no bus", false}, Case{"no notification service", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::unique_ptr<PrivateBus> bus;
    backends::desktop::DesktopNotificationsOptions options = NoBus(dir.path());
    if (c.daemon) {
      bus = std::make_unique<PrivateBus>(dir.path());
      options.busAddress = bus->address();
    }
    engine::LogCapture log;
    {
      DesktopNotifications notifications(dispatcher, dir.path() / "reminders.json", options);
      notifications.RegisterChannel(kChannel);
      const int a = notifications.Send(Reminder("A", milliseconds(0)), "channel_0");
      const int b = notifications.Send(Reminder("B", milliseconds(50)), "channel_0");
      const auto end = steady_clock::now() + seconds(10);
      while (notifications.Snapshot().reminders.back().shown == false && steady_clock::now() < end)
        std::this_thread::sleep_for(milliseconds(5));
      std::this_thread::sleep_for(milliseconds(100));
      EXPECT_EQ(notifications.Status(a), NotificationStatus::Delivered);
      EXPECT_EQ(notifications.Status(b), NotificationStatus::Delivered);
    }
    int warnings = 0;
    for (const auto& line : log.Lines())
      warnings += line.level == engine::LogLevel::Warning &&
                  line.text.find("reminders are not shown") != std::string::npos;
    EXPECT_EQ(warnings, 1);
  }
}

TEST(DesktopNotificationsThreaded, TheScheduleIsOnDiskAfterEveryChangeAndComesBack) {
  engine::Dispatcher dispatcher;
  TempDir dir;
  const auto file = dir.path() / "reminders.json";
  backends::desktop::DesktopNotificationsOptions noBus = NoBus(dir.path());
  {
    DesktopNotifications first(dispatcher, file, noBus);
    first.RegisterChannel(kChannel);
    first.Send(Reminder("Tomorrow", hours(24)), "channel_0");
    first.Send(Reminder("Next week", hours(168)), "channel_0");
    // The worker writes the file; once it has, a crash leaves it as written, read by someone
    // else.
    first.Flush();
    const auto onDisk = backends::desktop::ReminderSchedule::Load(file);
    ASSERT_EQ(onDisk.reminders.size(), 2u);
    EXPECT_EQ(onDisk.reminders[1].title, "Next week");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "reminders.json.tmp"));
  }
  DesktopNotifications second(dispatcher, file, noBus);
  const auto back = second.Snapshot();
  ASSERT_EQ(back.reminders.size(), 2u);
  EXPECT_EQ(back.channels.size(), 1u);
  EXPECT_EQ(second.Status(back.reminders[0].id), NotificationStatus::Scheduled);
  const int next = second.Send(Reminder("Third", hours(1)), "channel_0");
  EXPECT_GT(next, back.reminders[1].id) << "identifiers are not reused";
  second.CancelAll();
  second.Flush();
  EXPECT_TRUE(backends::desktop::ReminderSchedule::Load(file).reminders.empty());
  // The last change before a shutdown is written by it, and one after it by the caller.
  second.Send(Reminder("Quit", hours(2)), "channel_0");
  second.Shutdown();
  EXPECT_EQ(backends::desktop::ReminderSchedule::Load(file).reminders.size(), 1u);
  second.CancelAll();
  EXPECT_TRUE(backends::desktop::ReminderSchedule::Load(file).reminders.empty());
}

// Without a writer thread (the browser's case) the schedule is written by a main-thread step:
// not inside Send, but when the dispatcher's steps run; Flush writes at once; the last change
// before a shutdown is written by it, even with its step never run.
TEST(DesktopNotificationsThreaded, WithoutAWriterThreadTheScheduleIsWrittenInMainThreadSteps) {
  engine::Dispatcher dispatcher;
  TempDir dir;
  const auto file = dir.path() / "reminders.json";
  backends::desktop::DesktopNotificationsOptions noBus = NoBus(dir.path());
  noBus.writerThreads = engine::Worker::Threads::None;
  DesktopNotifications notifications(dispatcher, file, noBus);
  notifications.RegisterChannel(kChannel);
  notifications.Send(Reminder("Tomorrow", hours(24)), "channel_0");
  EXPECT_FALSE(std::filesystem::exists(file)) << "the frame does not wait on the disk";
  dispatcher.Drain();
  ASSERT_EQ(backends::desktop::ReminderSchedule::Load(file).reminders.size(), 1u);

  notifications.Send(Reminder("Next week", hours(168)), "channel_0");
  notifications.Flush();
  EXPECT_EQ(backends::desktop::ReminderSchedule::Load(file).reminders.size(), 2u);

  notifications.CancelAll();
  notifications.Shutdown();
  EXPECT_TRUE(backends::desktop::ReminderSchedule::Load(file).reminders.empty());
  notifications.Send(Reminder("After", hours(1)), "channel_0");
  EXPECT_EQ(backends::desktop::ReminderSchedule::Load(file).reminders.size(), 1u)
      << "written by the caller once the writer is closed";
  dispatcher.Drain();  // the steps left behind find nothing to do
}

// The game registers its channels and cancels at every start; when that changes nothing the
// file is not written again (a save replaces the file, so its inode tells a rewrite).
TEST(DesktopNotificationsThreaded, AStartThatChangesNothingWritesNothing) {
  engine::Dispatcher dispatcher;
  TempDir dir;
  const auto file = dir.path() / "reminders.json";
  backends::desktop::DesktopNotificationsOptions noBus = NoBus(dir.path());
  auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  {
    DesktopNotifications first(dispatcher, file, noBus);
    first.RegisterChannel(kChannel);
    first.CancelAll();
  }
  const ino_t written = inode();
  ASSERT_NE(written, ino_t{0});
  DesktopNotifications second(dispatcher, file, noBus);
  second.RegisterChannel(kChannel);
  second.CancelAll();
  second.Flush();
  EXPECT_EQ(inode(), written);
  engine::NotificationChannel renamed = kChannel;
  renamed.name = "Other name";
  second.RegisterChannel(renamed);
  second.Flush();
  EXPECT_NE(inode(), written) << "a changed channel is saved";
  const ino_t renamedFile = inode();
  second.Send(Reminder("Tomorrow", hours(24)), "channel_0");
  second.Flush();
  EXPECT_NE(inode(), renamedFile) << "a reminder is saved";
  second.CancelAll();
  second.Flush();
  EXPECT_TRUE(backends::desktop::ReminderSchedule::Load(file).reminders.empty());
}

TEST(DesktopNotificationsThreaded, AnUnreadableScheduleIsSetAsideNamingTheFile) {
  engine::Dispatcher dispatcher;
  const char* bad[] = {
      "{ not json",
      R"({"nextId":1,"channels":[],"reminders":[{"id":5}]})",
      R"({"nextId":2,"channels":[],"reminders":[{"id":1,"channel":"c","title":"t","text":"x",)"
      R"("largeIcon":"","fireInstantMs":1e300,"fireLocalMs":0,"shown":false}]})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    TempDir dir;
    const auto file = dir.path() / "reminders.json";
    std::ofstream(file) << text;
    engine::LogCapture log;
    backends::desktop::DesktopNotificationsOptions noBus = NoBus(dir.path());
    DesktopNotifications notifications(dispatcher, file, noBus);
    EXPECT_TRUE(notifications.Snapshot().reminders.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file.string()));
    std::ifstream aside(dir.path() / "reminders.json.bad");
    std::string kept((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(kept, text) << "nothing is lost";
  }
}

TEST(DesktopNotificationsThreaded, SendingOnAnUnknownChannelIsRefused) {
  engine::Dispatcher dispatcher;
  TempDir dir;
  backends::desktop::DesktopNotificationsOptions noBus = NoBus(dir.path());
  DesktopNotifications notifications(dispatcher, dir.path() / "reminders.json", noBus);
  EXPECT_THROW(notifications.Send(Reminder("A", hours(1)), "channel_9"), std::invalid_argument);
}

}  // namespace
