// One `onestroke --headless` process for end-to-end tests, spoken to line by line: spawned
// with an argument vector (no shell), every reply awaited at most 30 s.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

// Drives a child `onestroke --headless` process over two pipes, one into its stdin and one out of
// its stdout. The constructor spawns it and keeps the first line it prints in `ready`; after that,
// Send writes one JSON command per line and takes the next line as its reply, so the two sides
// must stay in step. Events found in replies pile up in one list across calls. Quit collects the
// exit code, and without it the destructor kills the process.
extern char** environ;

namespace bottest {

using Json = nlohmann::ordered_json;

// One running `onestroke --headless`, spoken to line by line.
class Bot {
 public:
  explicit Bot(const std::vector<std::string>& extraArgs) {
    signal(SIGPIPE, SIG_IGN);  // a bot that died fails the write instead of killing the test
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> args = {ONESTROKE_BINARY, "--headless"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Closed in the child after the dup2 calls: a leftover copy of in[1] there would keep its
    // stdin from ever reaching end of file.
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the child's ends closed here, read returns 0 once the child is gone instead of waiting
    // for the timeout.
    close(in[0]);
    close(out[1]);
    toBot_ = in[1];
    fromBot_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    ready = ReadLine();
  }
  ~Bot() {
    if (toBot_ >= 0) close(toBot_);
    if (fromBot_ >= 0) close(fromBot_);
    // After Quit the pid is already reaped and may belong to another process, so it must not be
    // signalled again.
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  Json Send(const Json& command) {
    const std::string line = command.dump() + "\n";
    if (write(toBot_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("write to the bot failed");
    Json reply = ReadLine();
    for (auto& e : reply.value("events", Json::array())) events.push_back(e);
    return reply;
  }
  int Quit() {
    Send({{"cmd", "quit"}});
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  Json ready;
  std::vector<Json> events;

 private:
  Json ReadLine() {
    std::string line;
    for (;;) {
      // One read may bring several lines or part of one: with "{}\n{" buffered, "{}" is returned
      // and "{" waits for the next call.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return Json::parse(line);
      }
      pollfd p{fromBot_, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) throw std::runtime_error("the bot did not answer in 30 s");
      char chunk[65536];
      const ssize_t n = read(fromBot_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("the bot closed its output");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int toBot_ = -1;
  int fromBot_ = -1;
  bool waited_ = false;
  std::string buffer_;
};

}  // namespace bottest
