/*
 * Checks a link against the URL policy, starts the launcher program with it and leaves a detached
 * thread to collect the exit status. A true result means that the launcher was started, not that
 * the link opened.
 */
#include "backends/desktop/url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/log.h"
#include "engine/url_policy.h"

extern char** environ;

namespace backends::desktop {

bool DesktopUrlOpener::Open(std::string_view url) {
  const std::string refusal = engine::UrlRefusal(url);
  if (!refusal.empty()) {
    engine::Log::Warning("UrlOpener: refused \"" + engine::PrintableUrl(url) + "\": " + refusal);
    return false;
  }
  // The copy supplies the terminating null and the writable characters that argv needs; a
  // string_view guarantees neither.
  std::string address(url);
  char* argv[] = {program_.data(), address.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The launcher reads nothing from the game's input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number directly, so errno is not consulted.
  if (error != 0) {
    engine::Log::Warning("UrlOpener: could not start " + program_ + ": " + std::strerror(error));
    return false;
  }
  // The pid is captured by value because this call returns before the child exits. Without the
  // wait, each finished launcher would stay behind as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace backends::desktop
