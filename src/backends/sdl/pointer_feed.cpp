/*
 * Turns lines of text from a descriptor into SDL mouse events. Loop runs on its own thread,
 * sleeping in poll on both the feed and a stop pipe, and gathers bytes until a newline completes a
 * line for Push. Push uses no state of the object, and SDL lets any thread push events. The
 * destructor wakes the loop through the pipe and joins it before closing the pipe.
 */
#include "backends/sdl/pointer_feed.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "engine/log.h"

namespace backends::sdl {

namespace {

// Takes one number from 0 to 100000 off the front, after any spaces: "12 34" yields 12 and leaves
// " 34" for the next call.
bool Number(std::string_view& rest, int& value) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || value < 0 || value > 100000) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return true;
}

}  // namespace

bool PointerFeed::Push(std::string_view line, unsigned windowId) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view action = line.substr(0, space);
  std::string_view rest = line.substr(space);
  int x = 0, y = 0;
  // Anything left after Y refuses the line, even a trailing space.
  if (!Number(rest, x) || !Number(rest, y) || !rest.empty()) return false;
  SDL_Event e{};
  if (action == "move") {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
  } else if (action == "down" || action == "up") {
    e.type = action == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = action == "down" ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  } else {
    return false;
  }
  return SDL_PushEvent(&e) == 1;
}

PointerFeed::PointerFeed(int fd, unsigned windowId) : fd_(fd), windowId_(windowId) {
  // On failure no thread starts, which the destructor notices through joinable().
  if (pipe2(stop_, O_CLOEXEC) != 0) {
    engine::Log::Error("pointer feed: no pipe; the feed is off");
    return;
  }
  thread_ = std::thread([this] { Loop(); });
}

PointerFeed::~PointerFeed() {
  if (thread_.joinable()) {
    const char byte = 0;
    if (write(stop_[1], &byte, 1) != 1) engine::Log::Error("pointer feed: cannot stop its thread");
    thread_.join();
  }
  for (int fd : stop_)
    if (fd >= 0) close(fd);
}

void PointerFeed::Loop() {
  std::string pending;
  char buffer[512];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the feed, so a stop wins over input still waiting.
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    // A hang-up also sets revents and ends up here, where read reports the end. A read may stop
    // mid-line: "down 10 2" waits in pending until "0" and a newline complete it as 10, 20.
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;  // end of the feed
    pending.append(buffer, static_cast<std::size_t>(n));
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
      const std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!line.empty() && !Push(line, windowId_))
        engine::Log::Warning("pointer feed: skipped \"" + line.substr(0, 80) + "\"");
    }
    if (pending.size() > 4096) pending.clear();  // no line is that long
  }
}

}  // namespace backends::sdl
