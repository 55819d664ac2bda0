// A reminder on a real notification server: Debian's dunst, on a private session bus and a
// private X server. What dunst keeps of it (`dunstctl history`) is what a player sees: the
// game's name and, since the reminder's own picture is not among the assets, the game's icon.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "backends/desktop/desktop_notifications.h"
#include "backends/desktop/desktop_test_util.h"
#include "backends/desktop/notification_server.h"
#include "engine/install_layout.h"

namespace {

using namespace std::chrono;
using sdltest::ChildProcess;
using sdltest::OnPath;

// Runs `dunstctl ARGS` against the private bus; its standard output, or nullopt when it failed.
std::optional<std::string> Dunstctl(const std::vector<std::string>& env,
                                    std::vector<std::string> args) {
  args.insert(args.begin(), "dunstctl");
  ChildProcess run(args, env);
  if (!run.Wait(10) || run.status() != 0) return std::nullopt;
  return run.out();
}

TEST(DesktopNotificationsDunst, AReminderWithoutItsOwnPictureCarriesTheGamesNameAndIcon) {
  engine::Dispatcher dispatcher;
  for (const char* program : {"dunst", "dunstctl", "dbus-daemon", "Xvfb"})
    if (!OnPath(program))
      GTEST_SKIP() << program << " is missing (Debian packages dunst, dbus, xvfb; "
                   << "scripts/test.sh installs them)";
  const std::filesystem::path icon = engine::AppIconFile();
  ASSERT_FALSE(icon.empty()) << "the build renders the game's icon next to the executables";

  desktoptest::TempDir dir;
  sdltest::XServer x = sdltest::StartXvfb();
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start: " << x.process->err();
  desktoptest::PrivateBus bus(dir.path());
  const auto env = sdltest::EnvironmentWith({{"DISPLAY", x.display},
                                             {"WAYLAND_DISPLAY", std::nullopt},
                                             {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                                             {"HOME", dir.path().string()},
                                             {"XDG_CONFIG_HOME", dir.path().string()}});
  std::ofstream(dir.path() / "dunstrc") << "[global]\n";
  ChildProcess dunst({"dunst", "-config", (dir.path() / "dunstrc").string()}, env);
  // Up once it answers on the bus; a reminder sent before would find no server.
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    up = Dunstctl(env, {"is-paused"}).has_value();
    if (!up) std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_TRUE(up) << "dunst did not come up: " << dunst.err();

  backends::desktop::DesktopNotificationsOptions options;
  options.busAddress = bus.address();
  options.iconDir = dir.path() / "ui";  // holds no "icon_0"
  options.appIcon = icon;
  options.desktopEntry = "com.example.onestroke";
  backends::desktop::DesktopNotifications notifications(dispatcher, dir.path() / "reminders.json",
                                                        options);
  notifications.RegisterChannel(
      {"channel_0", "Per 8 Hours", "Generic notifications", engine::NotificationImportance::High});
  engine::LocalNotification reminder;
  reminder.title = "Your next puzzle is waiting";
  reminder.text = "One stroke is all it takes.";
  reminder.largeIcon = "icon_0";
  reminder.fireInstant = time_point_cast<milliseconds>(system_clock::now()) + milliseconds(200);
  reminder.fireTime = engine::LocalTime(reminder.fireInstant.time_since_epoch());
  notifications.Send(reminder, "channel_0");

  bool shown = false;
  for (int i = 0; i < 100 && !shown; ++i) {
    const auto count = Dunstctl(env, {"count", "displayed"});
    shown = count && count->find('1') != std::string::npos;
    if (!shown) std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_TRUE(shown) << "dunst shows no notification: " << dunst.err();
  ASSERT_TRUE(Dunstctl(env, {"close-all"}));  // into the history, where dunstctl can read it
  std::this_thread::sleep_for(milliseconds(200));
  const auto history = Dunstctl(env, {"history"});
  ASSERT_TRUE(history);
  const auto entries = nlohmann::json::parse(*history).at("data").at(0);
  ASSERT_EQ(entries.size(), 1u) << *history;
  const auto& shownEntry = entries.at(0);
  EXPECT_EQ(shownEntry.at("appname").at("data"), "OneStroke");
  EXPECT_EQ(shownEntry.at("summary").at("data"), "Your next puzzle is waiting");
  EXPECT_EQ(shownEntry.at("icon_path").at("data"), std::filesystem::absolute(icon).string());
  notifications.Shutdown();
  dunst.Signal(SIGTERM);
  x.process->Signal(SIGTERM);
}

}  // namespace
