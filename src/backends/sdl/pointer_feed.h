// A pointer fed from outside through a file descriptor, for benchmarks and QA runs of the real
// windowed game (the idle benchmark drives the lobby, a level and a stroke with it on SDL's
// dummy video driver, where no outside tool can move a mouse). One line per action:
//   down X Y | move X Y | up X Y
// X and Y in display pixels (engine.display(), origin top left), as whole numbers. Each line
// becomes the SDL mouse event a player's mouse would make, pushed into SDL's queue, which also
// wakes the host's loop. A line that is not one of these is logged and skipped; the feed ends
// at end of file. A thread blocks on the descriptor; the destructor stops and joins it.
#pragma once

#include <string_view>
#include <thread>

namespace backends::sdl {

class PointerFeed {
 public:
  // Reads `fd` (not closed by the feed) and pushes events for window `windowId`.
  PointerFeed(int fd, unsigned windowId);
  ~PointerFeed();
  PointerFeed(const PointerFeed&) = delete;
  PointerFeed& operator=(const PointerFeed&) = delete;

  // Pushes the event of one line; false (and nothing pushed) when the line is not an action.
  static bool Push(std::string_view line, unsigned windowId);

 private:
  void Loop();
  int fd_;
  unsigned windowId_;
  int stop_[2] = {-1, -1};  // a pipe: writing to it ends the loop
  std::thread thread_;
};

}  // namespace backends::sdl
