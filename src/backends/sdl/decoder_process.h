// Pictures decoded in a child process, onestroke-picture-decoder, one of the game's helpers
// (engine/install_layout.h: lib/onestroke/ when installed, next to the executable in a build
// tree; where the HTTP module is). A thread stuck inside a decoding library cannot be
// stopped, and SDL_image can spin for ever on a small SVG or take seconds on a JPEG of many
// scans; a process can be killed. So every picture the game draws goes through here:
//
//   - the child is started at the first picture (a game that draws none starts none) and then
//     serves one picture after another; after it was killed or ended, the next picture starts
//     another;
//   - each picture has a deadline (`seconds`, from the moment it is sent): one that misses it
//     kills the child and fails naming the picture;
//   - the child's address space is limited to what its libraries take plus `memoryBytes`
//     (setrlimit, not in sanitizer builds); a picture that needs more fails;
//   - Stop (when the game quits) kills the child at once: nothing waits for a decoder.
//
// What it costs per picture on top of decoding in the game (bench/bench_picture_decode.cpp):
// the copy of the file and of the pixels through a socket, and once, the child's start.
//
// Decode is called from one thread at a time (the picture worker); Stop from any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "backends/sdl/picture_decoder.h"

namespace backends::sdl {

struct DecodeBudget {
  double seconds = 3;                    // per picture
  std::size_t memoryBytes = 256u << 20;  // on top of the decoder's libraries
};

// The decoder's path among this executable's helpers (engine::HelperFile); empty with `error`
// set when the executable's own path cannot be read.
std::filesystem::path PictureDecoderOfExecutable(std::string& error);

class DecoderProcess {
 public:
  // `program` empty: PictureDecoderOfExecutable.
  explicit DecoderProcess(std::filesystem::path program = {}, DecodeBudget budget = {});
  ~DecoderProcess();  // Stop()
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  // Checks `bytes` here (CheckPicture), then has the child decode them. Throws
  // std::runtime_error naming `name` on a refusal, a missed deadline, a child that ended
  // (over its memory budget, or a fault in a decoder), one that cannot be started, or after
  // Stop.
  SurfacePtr Decode(std::string_view bytes, std::string_view name, int width, int height,
                    const PictureLimits& limits);

  // Kills the child, if any, and refuses every later Decode; a Decode under way fails.
  void Stop();

  // The child's process id, 0 when none runs (tests).
  pid_t pid() const;
  int starts() const;  // children started so far

 private:
  void Start(std::string_view name);
  void Reap();  // the worker's thread: kills and waits for the child, closes the socket
  [[noreturn]] void Abandon(std::string_view name, const std::string& why);

  std::filesystem::path program_;
  const DecodeBudget budget_;
  int socket_ = -1;  // Decode's thread only
  mutable std::mutex mutex_;
  pid_t pid_ = 0;  // guarded: Stop kills it from another thread
  bool stopped_ = false;
  int starts_ = 0;
};

}  // namespace backends::sdl
