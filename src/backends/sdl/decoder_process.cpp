/*
 * Decodes pictures in a child process reached over a socket pair. Decode starts the child when
 * there is none, sends the request, name and file bytes, then reads a reply header followed by
 * pixels or an error text, all under one deadline. The child is kept for the next picture unless
 * the exchange breaks off; then it is killed and reaped, because leftover bytes would be taken for
 * the next reply. Stop may come from another thread: the mutex guards the process id, the stop
 * flag and the start count, while the socket is used without it in Decode.
 */
#include "backends/sdl/decoder_process.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "backends/sdl/decoder_protocol.h"
#include "engine/install_layout.h"

extern char** environ;

namespace backends::sdl {

namespace {

using Clock = std::chrono::steady_clock;

// Gives "2 s" for 2.0 and "0.25 s" for 0.25.
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", s);
  return text;
}

// Waits until `fd` is ready for `events` or the deadline passes; false at the deadline.
bool Ready(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Rounds down to whole milliseconds, so 0.4 ms left already counts as the deadline. The time
    // is worked out anew on each pass, so interrupted waits do not extend it.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (n > 0) return true;  // ready, or hung up: the read or write that follows tells
    // A failed poll also counts as ready: the send or receive that follows meets the error and
    // reports it.
    if (n < 0 && errno != EINTR) return true;
  }
}

enum class Io { Done, Timeout, Closed };

// Each send takes only what fits and never blocks, so the wait in Ready is the only one and the
// deadline holds even if the child stops reading. MSG_NOSIGNAL turns a vanished child into Closed
// instead of a SIGPIPE that would end the game.
Io SendAll(int fd, const void* from, std::size_t size, Clock::time_point deadline) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    if (!Ready(fd, POLLOUT, deadline)) return Io::Timeout;
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Io::Closed;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return Io::Done;
}

Io ReceiveAll(int fd, void* to, std::size_t size, Clock::time_point deadline) {
  auto* p = static_cast<char*>(to);
  while (size > 0) {
    if (!Ready(fd, POLLIN, deadline)) return Io::Timeout;
    const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // 0 is the end of the stream: the child has closed its end, usually by exiting.
    if (n <= 0) return Io::Closed;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return Io::Done;
}

}  // namespace

std::filesystem::path PictureDecoderOfExecutable(std::string& error) {
  std::string why;
  std::filesystem::path path = engine::HelperFile(kPictureDecoderFile, &why);
  if (path.empty()) error = why;
  return path;
}

DecoderProcess::DecoderProcess(std::filesystem::path program, DecodeBudget budget)
    : program_(std::move(program)), budget_(budget) {}

DecoderProcess::~DecoderProcess() {
  Stop();
  Reap();
}

pid_t DecoderProcess::pid() const {
  std::lock_guard lock(mutex_);
  return pid_;
}

int DecoderProcess::starts() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

// Only flags and kills. A Decode under way then sees its socket close and does the reaping itself.
// Nothing here clears the flag, so later calls to Decode throw.
void DecoderProcess::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  // The check matters: kill with process id 0 would signal the caller's whole process group.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

void DecoderProcess::Reap() {
  std::lock_guard lock(mutex_);
  if (pid_ > 0) {
    // Killed first: whatever it was doing, the wait is for a process that is already ending.
    // The lock is held until it is reaped, so Stop never signals a process id reused since.
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }
  if (socket_ >= 0) ::close(socket_);
  // A negative socket is what makes the next Decode start a new child.
  socket_ = -1;
}

// Always throws, and callers rely on not getting control back. Takes the mutex through Reap, so it
// must not be called with the mutex held.
void DecoderProcess::Abandon(std::string_view name, const std::string& why) {
  Reap();
  throw std::runtime_error("picture '" + std::string(name) + "': " + why);
}

void DecoderProcess::Start(std::string_view name) {
  if (program_.empty()) {
    std::string error;
    // Looked up on first use and kept; after a failed lookup the path stays empty and the next
    // Decode tries again.
    program_ = PictureDecoderOfExecutable(error);
    if (program_.empty()) Abandon(name, "cannot be decoded: no picture decoder: " + error);
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    Abandon(name, std::string("cannot be decoded: no socket for the picture decoder: ") +
                      std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its own standard input and output are nothing (the bot driver speaks on the game's); its
  // errors go where the game's go. The socket is descriptor 3, and nothing else is open.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The originals close on exec; the duplicate does not carry that flag, so it alone reaches the
  // new program.
  posix_spawn_file_actions_adddup2(&actions, fds[1], kPictureDecoderFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kPictureDecoderFd + 1);
  const std::string program = program_.string();
  // Whole MiB: 268435456 bytes are passed as "256".
  const std::string memory = std::to_string(budget_.memoryBytes >> 20);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--memory-mib"),
                  const_cast<char*>(memory.c_str()), nullptr};
  int spawned = 0;
  {
    // Spawning and storing the id under one lock leaves Stop no gap: it either comes first and
    // prevents the start, or comes after and finds a process id to kill.
    std::lock_guard lock(mutex_);
    if (stopped_) {
      // posix_spawn returns 0 or a positive error number, so -1 is free to mean stopped.
      spawned = -1;
    } else {
      pid_t pid = 0;
      spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
      if (spawned == 0) {
        pid_ = pid;
        ++starts_;
      }
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // Stored even when the start failed, so that Abandon closes it. The child's end was closed
  // above; a copy left open here would hide the child's exit.
  socket_ = fds[0];
  if (spawned == -1) Abandon(name, "not decoded: the game is quitting");
  if (spawned != 0)
    Abandon(name, "cannot be decoded: the picture decoder \"" + program +
                      "\" cannot be started: " + std::strerror(spawned));
}

SurfacePtr DecoderProcess::Decode(std::string_view bytes, std::string_view name, int width,
                                  int height, const PictureLimits& limits) {
  CheckPicture(bytes, name, width, height, limits);
  {
    std::lock_guard lock(mutex_);
    if (stopped_)
      throw std::runtime_error("picture '" + std::string(name) +
                               "': not decoded: the game is quitting");
  }
  if (socket_ < 0) Start(name);
  // Taken after Start, so spawning is not counted, but whatever the child still has to load is.
  // One deadline covers both sending and receiving.
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(budget_.seconds, 0.001)));
  const std::string late =
      "not decoded within " + Seconds(budget_.seconds) + "; abandoned, the decoder was stopped";
  // An answer that ends early: the child was stopped (quitting), or ended by itself.
  auto ended = [&]() -> std::string {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return "not decoded: the game is quitting";
    }
    return "cannot be decoded: the decoder ended while decoding it (over its budget of " +
           std::to_string(budget_.memoryBytes >> 20) + " MiB, or a fault in a decoder)";
  };
  DecodeRequest request;
  request.width = width;
  request.height = height;
  // The child exits on names over 4096 bytes, so a longer one is cut here; messages made on this
  // side keep it whole.
  request.nameBytes = static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), 4096));
  request.pictureBytes = bytes.size();
  request.maxFileBytes = limits.maxFileBytes;
  request.maxSide = limits.maxSide;
  request.maxJpegScans = limits.maxJpegScans;
  request.maxSvgBytes = limits.maxSvgBytes;
  request.maxSvgElements = limits.maxSvgElements;
  request.maxSvgDashes = limits.maxSvgDashes;
  // The child reads all three parts before it replies, so sending everything first cannot leave
  // both sides waiting on each other.
  for (auto [data, size] : {std::pair<const void*, std::size_t>{&request, sizeof request},
                            {name.data(), request.nameBytes},
                            {bytes.data(), bytes.size()}}) {
    const Io io = SendAll(socket_, data, size, deadline);
    if (io == Io::Timeout) Abandon(name, late);
    if (io == Io::Closed) Abandon(name, ended());
  }
  DecodeReply reply;
  if (const Io io = ReceiveAll(socket_, &reply, sizeof reply, deadline); io != Io::Done)
    Abandon(name, io == Io::Timeout ? late : ended());
  if (reply.magic != kDecodeMagic)
    Abandon(name, "cannot be decoded: the picture decoder answered something else");
  if (!reply.ok) {
    // A claimed 70000 bytes gives a buffer of 65536 and is refused below, as the rest would stay
    // in the stream.
    std::string error(std::min<std::uint32_t>(reply.errorBytes, 64 * 1024), '\0');
    if (reply.errorBytes > error.size())
      Abandon(name, "cannot be decoded: the picture decoder answered something else");
    if (const Io io = ReceiveAll(socket_, error.data(), error.size(), deadline); io != Io::Done)
      Abandon(name, io == Io::Timeout ? late : ended());
    // The reply was read to its end, so the child stays usable and is not abandoned.
    throw std::runtime_error(error);  // names the picture already
  }
  // Checked before the surface is created, so maxSide bounds what a reply can make the game
  // allocate.
  if (reply.width < 1 || reply.height < 1 || reply.width > limits.maxSide ||
      reply.height > limits.maxSide)
    Abandon(name, "cannot be decoded: the picture decoder answered a size outside the limits");
  SurfacePtr surface(
      SDL_CreateRGBSurfaceWithFormat(0, reply.width, reply.height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) Abandon(name, std::string("cannot be decoded: ") + SDL_GetError());
  // The child sends rows without padding. At 100 by 50 a row is 400 bytes: with a pitch of 400 one
  // receive takes all 20000, with a wider pitch each row is received on its own and the padding is
  // skipped.
  const std::size_t rowBytes = static_cast<std::size_t>(reply.width) * 4;
  const bool packed = static_cast<std::size_t>(surface->pitch) == rowBytes;
  for (int y = 0; y < (packed ? 1 : reply.height); ++y) {
    char* row = static_cast<char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
    const std::size_t size = packed ? rowBytes * static_cast<std::size_t>(reply.height) : rowBytes;
    if (const Io io = ReceiveAll(socket_, row, size, deadline); io != Io::Done)
      Abandon(name, io == Io::Timeout ? late : ended());
  }
  return surface;
}

}  // namespace backends::sdl
