// The bot driver's line limit through the real binary: a line far over the limit, fed through
// a pipe as it is made (never held whole, here or on disk), is answered with the usual error,
// the next command is served, and the driver's peak memory stays near the limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "backends/sdl/child_process.h"

namespace {

using Json = nlohmann::ordered_json;

// Peak resident memory of a process, in KiB (VmHWM in /proc/<pid>/status).
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// The reply lines the driver has written so far.
std::vector<Json> Replies(const sdltest::ChildProcess& driver) {
  std::vector<Json> replies;
  std::istringstream out(driver.out());
  for (std::string line; std::getline(out, line);)
    replies.push_back(Json::parse(line, nullptr, false));
  return replies;
}

TEST(BotDriverLines, AHugeLineIsRefusedUnstoredAndTheNextCommandIsServed) {
  signal(SIGPIPE, SIG_IGN);  // a driver that died fails the write instead of killing the test
  const auto start = std::chrono::steady_clock::now();
  const auto dataDir = std::filesystem::temp_directory_path() /
                       ("onestroke-lines-" + std::to_string(getpid()));
  std::filesystem::create_directories(dataDir);
  {
    sdltest::ChildProcess driver({ONESTROKE_BINARY, "--headless", "--data-dir", dataDir.string()},
                                 sdltest::EnvironmentWith({}), -1, /*pipedInput=*/true);
    auto repliesReach = [&](std::size_t n) {
      return driver.WaitFor(5, [&] { return Replies(driver).size() >= n; });
    };
    ASSERT_TRUE(driver.WriteInput("{\"cmd\":\"state\"}\n"));
    ASSERT_TRUE(repliesReach(2)) << driver.err();
    const long before = PeakKiB(driver.pid());
    ASSERT_GT(before, 0);

    // 256 MiB of one command, written in pieces as they are made.
    const std::string piece(1 << 20, 'a');
    ASSERT_TRUE(driver.WriteInput("{\"cmd\":\"state\",\"pad\":\""));
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(driver.WriteInput(piece));
    ASSERT_TRUE(driver.WriteInput("\"}\n{\"cmd\":\"frames\",\"n\":2}\n"));
    ASSERT_TRUE(repliesReach(4)) << driver.err();
    const long after = PeakKiB(driver.pid());

    const std::vector<Json> replies = Replies(driver);
    EXPECT_EQ(replies[2].value("ok", true), false) << replies[2];
    EXPECT_EQ(replies[2].value("error", ""), "command longer than 64 KiB") << replies[2];
    EXPECT_EQ(replies[3].value("ok", false), true) << replies[3];
    EXPECT_LT(after - before, 4 * 1024)
        << "peak memory grew from " << before << " KiB to " << after << " KiB";

    ASSERT_TRUE(driver.WriteInput("{\"cmd\":\"quit\"}\n"));
    EXPECT_TRUE(driver.Wait(5));
    EXPECT_EQ(driver.status(), 0);
  }
  std::filesystem::remove_all(dataDir);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
}

}  // namespace
