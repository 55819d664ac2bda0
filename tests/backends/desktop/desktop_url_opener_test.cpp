// The desktop opener's launch: the address as one argument, no shell; refusals start nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "backends/desktop/url_opener.h"
#include "engine/log.h"

namespace engine {
namespace {

// A stand-in launcher that writes each argument it gets on its own line.
struct DesktopOpenerTest : ::testing::Test {
  DesktopOpenerTest() {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("onestroke_url_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    out = dir / "args.txt";
    launcher = dir / "launcher.sh";
    // The script writes to a ".tmp" name and then renames it, so `args.txt` appears only when
    // complete. `WaitForArgs` relies on this, as it reads the file as soon as it exists.
    std::ofstream(launcher) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << out.string() << ".tmp\"\nmv \"" << out.string() << ".tmp\" \""
                            << out.string() << "\"\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  }
  ~DesktopOpenerTest() override { std::filesystem::remove_all(dir); }
  std::string WaitForArgs() {
    // Waits at most 500 × 10 ms = 5 seconds. If the file never appears the result is empty, and
    // the caller's comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir, out, launcher;
};

TEST_F(DesktopOpenerTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  backends::desktop::DesktopUrlOpener opener(launcher.string());
  // A shell would split this at `;`, `&` and `|` and run the parts; unchanged on one line, it
  // arrived as one argument.
  const std::string url = "https://example.com/a;touch${IFS}x&b=$(id)|`id`";
  ASSERT_TRUE(opener.Open(url));
  EXPECT_EQ(WaitForArgs(), url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST_F(DesktopOpenerTest, RefusesWithoutStartingAnything) {
  backends::desktop::DesktopUrlOpener opener(launcher.string());
  LogCapture log;
  EXPECT_FALSE(opener.Open("--version"));
  EXPECT_FALSE(opener.Open("file:///etc/passwd"));
  // Nothing signals that a launch did not happen, so a launcher started by mistake gets 100 ms to
  // leave its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "UrlOpener: refused \"--version\""));
  EXPECT_FALSE(
      backends::desktop::DesktopUrlOpener("/nonexistent/launcher").Open("https://example.com"));
}

}  // namespace
}  // namespace engine
