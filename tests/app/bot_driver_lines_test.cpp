// The bot driver's line limit through the real binary: a line far over the limit, fed through
// a pipe as it is made (never held whole, here or on disk), is answered with the usual error,
// the next command is served, and the driver's peak memory stays near the limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Json = nlohmann::ordered_json;

// Peak resident memory of a process, in KiB (VmHWM in /proc/<pid>/status).
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

class Driver {
 public:
  explicit Driver(const std::filesystem::path& dataDir) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {ONESTROKE_BINARY, "--headless", "--data-dir",
                                     dataDir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toDriver_ = in[1];
    fromDriver_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  ~Driver() {
    if (toDriver_ >= 0) close(toDriver_);
    close(fromDriver_);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  bool Write(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = write(toDriver_, data.data(), data.size());
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  Json Reply() {
    std::string line;
    char c;
    while (read(fromDriver_, &c, 1) == 1 && c != '\n') line += c;
    return Json::parse(line, nullptr, false);
  }

  pid_t pid = -1;

 private:
  int toDriver_ = -1;
  int fromDriver_ = -1;
};

TEST(BotDriverLines, AHugeLineIsRefusedUnstoredAndTheNextCommandIsServed) {
  const auto start = std::chrono::steady_clock::now();
  const auto dataDir =
      std::filesystem::temp_directory_path() / ("onestroke-lines-" + std::to_string(getpid()));
  std::filesystem::create_directories(dataDir);
  {
    Driver driver(dataDir);
    ASSERT_EQ(driver.Reply().value("ready", false), true);
    ASSERT_TRUE(driver.Write("{\"cmd\":\"state\"}\n"));
    ASSERT_EQ(driver.Reply().value("ok", false), true);
    const long before = PeakKiB(driver.pid);
    ASSERT_GT(before, 0);

    // 256 MiB of one command, written in pieces as they are made.
    const std::string piece(1 << 20, 'a');
    ASSERT_TRUE(driver.Write("{\"cmd\":\"state\",\"pad\":\""));
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(driver.Write(piece));
    ASSERT_TRUE(driver.Write("\"}\n{\"cmd\":\"frames\",\"n\":2}\n"));

    const Json refused = driver.Reply();
    EXPECT_EQ(refused.value("ok", true), false) << refused;
    EXPECT_EQ(refused.value("error", ""), "command longer than 64 KiB") << refused;
    const Json next = driver.Reply();
    EXPECT_EQ(next.value("ok", false), true) << next;

    const long after = PeakKiB(driver.pid);
    EXPECT_LT(after - before, 4 * 1024)
        << "peak memory grew from " << before << " KiB to " << after << " KiB";
    ASSERT_TRUE(driver.Write("{\"cmd\":\"quit\"}\n"));
    EXPECT_EQ(driver.Reply().value("ok", false), true);
  }
  std::filesystem::remove_all(dataDir);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
}

}  // namespace
