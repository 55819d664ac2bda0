// A child process for tests that run real programs (the game binary, Xvfb, xdotool): started
// with posix_spawn from an argument vector (no shell), its standard output and error collected
// through pipes, every wait bounded, and killed on destruction if it still runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace sdltest {

// This process's environment with `changes` applied (nullopt removes a variable).
inline std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (value) env.push_back(name + "=" + *value);
  return env;
}

class ChildProcess {
 public:
  // `extraFd`: when >= 0, the write end of a pipe is given to the child as that descriptor
  // and its read end is extraOutput() (Xvfb's -displayfd). `pipedInput`: standard input is a
  // pipe that WriteInput feeds (otherwise /dev/null).
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int extraFd = -1, bool pipedInput = false) {
    int out[2], err[2], extra[2] = {-1, -1}, in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
      throw std::runtime_error("pipe failed");
    if (extraFd >= 0 && pipe2(extra, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    if (pipedInput && pipe2(in, O_CLOEXEC)) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipedInput)
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extra[1], extraFd);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, argv.at(0).c_str(), &actions, nullptr, args.data(),
                                envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (extra[1] >= 0) close(extra[1]);
    if (in[0] >= 0) close(in[0]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    extra_ = extra[0];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
  }
  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
    for (int fd : {in_, out_, err_, extra_})
      if (fd >= 0) close(fd);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& out() const { return outText_; }
  const std::string& err() const { return errText_; }
  const std::string& extraOutput() const { return extraText_; }
  bool exited() const { return exited_; }
  int status() const { return status_; }
  const rusage& usage() const { return usage_; }

  // Writes all of `data` to the child's standard input (a pipedInput child); false when the
  // child no longer reads it. What the child prints meanwhile waits in its pipes.
  bool WriteInput(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::write(in_, data.data(), data.size());
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void Signal(int signal) {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
  }

  // Collects output until `done()` holds or the process ended, for at most `seconds`.
  template <class F>
  bool WaitFor(double seconds, F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      Reap();
      if (exited_)
        for (int i = 0; i < 1000 && Pump(0); ++i) {
        }  // what it wrote before it ended
      if (done()) return true;
      if (exited_) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      Pump(static_cast<int>(std::min<long long>(left.count(), 20)));
    }
  }
  // Waits for the process to end, for at most `seconds`.
  bool Wait(double seconds) {
    return WaitFor(seconds, [this] { return exited_; });
  }

 private:
  // Reads what is available; false when nothing was read.
  bool Pump(int timeoutMs) {
    pollfd fds[3];
    std::string* texts[3];
    int* owners[3];
    int n = 0;
    for (auto [fd, text] : {std::pair{&out_, &outText_}, std::pair{&err_, &errText_},
                            std::pair{&extra_, &extraText_}}) {
      if (*fd < 0) continue;
      fds[n] = {*fd, POLLIN, 0};
      texts[n] = text;
      owners[n] = fd;
      ++n;
    }
    if (n == 0) {
      // Its output is closed but it is not yet reaped: the exit is a moment away, and a
      // longer sleep would add to the start-up benchmark's figures.
      if (!exited_) usleep(static_cast<useconds_t>(std::min(timeoutMs, 1)) * 1000);
      return false;
    }
    if (poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return false;
    bool read = false;
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
        read = true;
      } else {
        close(*owners[i]);
        *owners[i] = -1;
      }
    }
    return read;
  }
  void Reap() {
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) == pid_) {
      exited_ = true;
      status_ = status;
    }
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1, extra_ = -1;
  std::string outText_, errText_, extraText_;
  bool exited_ = false;
  int status_ = 0;
  rusage usage_{};
};

// Runs a program to its end (at most `seconds`); the process object holds what it printed.
inline bool RunToEnd(ChildProcess& child, double seconds) { return child.Wait(seconds); }

// True when `program` is an executable in one of PATH's folders (Xvfb, xdotool: the window
// tests and benchmarks skip a display they cannot start).
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "";
  std::size_t from = 0;
  while (from <= dirs.size()) {
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string dir = dirs.substr(from, to - from);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

// A private X server without a screen: Xvfb picks a free display number and tells it on
// descriptor 3. `display` is ":N" once it is up; empty when it did not start within 20 s
// (`process->err()` says why). The server runs while `process` lives.
struct XServer {
  std::unique_ptr<ChildProcess> process;
  std::string display;
};
inline XServer StartXvfb() {
  XServer x;
  x.process = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "800x1100x24",
                               "-nolisten", "tcp"},
      EnvironmentWith({}), 3);
  ChildProcess& p = *x.process;
  if (p.WaitFor(20, [&] { return p.extraOutput().find('\n') != std::string::npos; }))
    x.display = ":" + p.extraOutput().substr(0, p.extraOutput().find('\n'));
  return x;
}

}  // namespace sdltest
