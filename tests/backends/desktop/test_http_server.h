// A tiny HTTP/1.1 server for tests: listens on 127.0.0.1 on an ephemeral port and answers
// each path with a scripted reply (status, body, delay or hang, body without a declared
// length, raw bytes). One thread accepts, one thread serves each connection; every
// connection is closed after one reply. The server stops by itself after its lifetime, so a
// test that forgets it (or a client that hangs) cannot keep the test binary alive.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testhttp {

// Serve looks at these fields in a fixed order: hang first, then the delay, then raw, and last the
// well-formed reply. A raw reply can therefore be delayed, but its status, headers and body are
// ignored.
struct Reply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  double delaySeconds = 0;    // wait before answering
  bool hang = false;          // never answer; the connection stays open until the server stops
  bool declareLength = true;  // false: no Content-Length, the body ends when the socket closes
  // Empty means unset, so a reply of zero bytes cannot be scripted this way.
  std::string raw;            // when set, sent as it is instead of a well-formed reply
};

// Short forms for the replies the tests use.
inline Reply Ok(std::string body = {}) {
  Reply r;
  r.body = std::move(body);
  return r;
}
inline Reply Status(int status, std::string body = {}) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}
// The location goes out as given, so a bare path such as "/1" stays on this server.
inline Reply Redirect(std::string location, int status = 302) {
  Reply r;
  r.status = status;
  r.headers.emplace_back("Location", std::move(location));
  return r;
}
inline Reply Hang() {
  Reply r;
  r.hang = true;
  return r;
}
inline Reply Delayed(double seconds, std::string body) {
  Reply r = Ok(std::move(body));
  r.delaySeconds = seconds;
  return r;
}
inline Reply Streamed(std::string body) {  // no Content-Length
  Reply r = Ok(std::move(body));
  r.declareLength = false;
  return r;
}
inline Reply Raw(std::string bytes) {
  Reply r;
  r.raw = std::move(bytes);
  return r;
}

struct Received {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

class TestHttpServer {
 public:
  using Handler = std::function<Reply(const Received&)>;

  // The lifetime counts from construction, not from the first request. Binding and listening are
  // done before the constructor returns, so a client may connect at once; its connection waits in
  // the backlog until the acceptor takes it.
  explicit TestHttpServer(double lifetimeSeconds = 30)
      : deadline_(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(lifetimeSeconds))) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("test server: socket failed");
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, so servers of parallel tests do not collide;
    // getsockname reads the choice back.
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
      ::close(listener_);
      throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, since Accept needs the listener and the mutex from its first step.
    acceptor_ = std::thread([this] { Accept(); });
  }

  ~TestHttpServer() { Stop(); }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  void Route(std::string path, Reply reply) {
    std::lock_guard lock(mutex_);
    // A second reply for the same path replaces the first. Serve copies the reply for each
    // request, so one already being answered keeps the old.
    routes_[std::move(path)] = std::move(reply);
  }
  // Answers every path that has no route (default: 404).
  void SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    // The handler is called with mutex_ held, so it must not call Route, Requests, Count or Stop
    // on this server: the mutex is not recursive and the call would deadlock.
    handler_ = std::move(handler);
  }

  int port() const { return port_; }
  std::string Url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  std::vector<Received> Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::size_t Count(std::string_view path) const {
    std::lock_guard lock(mutex_);
    // The path is compared exactly, query string included. Requests answered with 404 or left
    // hanging count too.
    return static_cast<std::size_t>(std::count_if(
        received_.begin(), received_.end(), [&](const Received& r) { return r.path == path; }));
  }

  // Closes the listener and every open connection; idempotent.
  void Stop() {
    {
      // The flag is set under the lock that Wait uses, so a thread about to sleep cannot miss the
      // notification.
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
    }
    wake_.notify_all();
    // The acceptor is joined before the list is taken, so no connection thread can be added
    // afterwards and be left unjoined.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      // The threads are moved out and joined without the lock, because they need mutex_ themselves
      // to see that the server has stopped; joining them under it would deadlock.
      connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
    ::close(listener_);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // The socket loops ask this after polls of at most 20 ms, which bounds how long an idle one
  // keeps running after Stop or the deadline.
  bool Over() {
    std::lock_guard lock(mutex_);
    return stopped_ || Clock::now() >= deadline_;
  }

  // Sleeps up to `seconds` (forever: until the end); false when the server ended meanwhile.
  bool Wait(double seconds, bool forever) {
    std::unique_lock lock(mutex_);
    // A delay never outlasts the server: with a 30 s lifetime, a 60 s delay asked for at the start
    // ends at 30 s. `seconds` is ignored when `forever` is set.
    auto until =
        forever ? deadline_
                : std::min(deadline_, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds)));
    wake_.wait_until(lock, until, [&] { return stopped_; });
    return !stopped_ && Clock::now() < deadline_;
  }

  void Accept() {
    while (!Over()) {
      pollfd p{listener_, POLLIN, 0};
      // The short timeout exists to look at Over again when nobody connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // Held while the thread is started and stored, so Stop sees the whole list. Finished threads
      // stay in it until Stop joins them.
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] {
        // Serve has several early returns; closing the socket out here covers each of them.
        Serve(fd);
        ::close(fd);
      });
    }
  }

  // Reads until `done` says the request is complete; false on close, error or the end.
  bool Read(int fd, std::string& data, const std::function<bool()>& done) {
    char buffer[4096];
    // `done` is asked before any receive, so a body that arrived together with the head needs no
    // further data.
    while (!done()) {
      if (Over()) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      // Zero means that the client closed its side, a negative value is an error.
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
      // Caps what one request may hold, head included, at 16 × 1,048,576 = 16,777,216 bytes.
      if (data.size() > (16u << 20)) return false;
    }
    return true;
  }

  void Send(int fd, std::string_view data) {
    while (!data.empty() && !Over()) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would end the test binary.
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return;  // the client went away (e.g. it aborted an oversized body)
      // A send may take just part of the data, so the rest goes round again.
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  static std::string Lower(std::string text) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  static const char* Reason(int status) {
    switch (status) {
      case 200:
        return "OK";
      case 204:
        return "No Content";
      case 301:
        return "Moved Permanently";
      case 302:
        return "Found";
      case 404:
        return "Not Found";
      case 429:
        return "Too Many Requests";
      case 500:
        return "Internal Server Error";
      case 503:
        return "Service Unavailable";
      // Clients go by the number, so a code without its own phrase here still works.
      default:
        return "Status";
    }
  }

  void Serve(int fd) {
    std::string data;
    if (!Read(fd, data, [&] { return data.find("\r\n\r\n") != std::string::npos; })) return;
    const std::size_t headEnd = data.find("\r\n\r\n");
    Received request;
    std::string_view head(data.data(), headEnd);
    // Without header lines there is no line break in the head: `first` is then all of it and the
    // header loop is skipped.
    std::size_t lineEnd = head.find("\r\n");
    std::string_view first = head.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 6 - 3 - 1 = 2 characters
    // from 4 on, "/a". With fewer than two spaces the connection is closed without a reply or a
    // record.
    std::size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return;
    request.method = std::string(first.substr(0, sp1));
    request.path = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
    // lineEnd marks the break that ends the previous line, so the next one starts 2 further on.
    // The last header has no break after it, which ends the loop.
    while (lineEnd != std::string_view::npos) {
      std::size_t start = lineEnd + 2;
      lineEnd = head.find("\r\n", start);
      std::string_view line = head.substr(
          start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      // Lower-cased names make the lookups independent of the client's spelling; a repeated header
      // keeps its last value.
      request.headers[Lower(std::string(line.substr(0, colon)))] = std::string(value);
    }
    std::size_t bodyLength = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
      bodyLength = std::stoul(it->second);
    // The 4 is the blank line's "\r\n\r\n": with the head ending at 40 and a body of 10, 54 bytes
    // are needed. Without a Content-Length the body counts as empty.
    if (!Read(fd, data, [&] { return data.size() >= headEnd + 4 + bodyLength; })) return;
    request.body = data.substr(headEnd + 4, bodyLength);

    Reply reply;
    {
      std::lock_guard lock(mutex_);
      // Recorded before any reply is sent, so a test that has its answer also finds the request,
      // and a hanging one is visible as well.
      received_.push_back(request);
      // A route wins over the handler, and the 404 is left for when neither exists.
      if (auto it = routes_.find(request.path); it != routes_.end()) {
        reply = it->second;
      } else if (handler_) {
        reply = handler_(request);
      } else {
        reply.status = 404;
        reply.body = "not found";
      }
    }
    if (reply.hang) {
      // The client sees an open, silent connection until the server stops or its lifetime ends.
      Wait(0, true);
      return;
    }
    if (reply.delaySeconds > 0 && !Wait(reply.delaySeconds, false)) return;
    if (!reply.raw.empty()) {
      Send(fd, reply.raw);
      return;
    }
    std::string out =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    // Without a declared length the client can tell the end of the body only by the close, which
    // the shutdown after sending provides.
    if (reply.declareLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    Send(fd, out);
    ::shutdown(fd, SHUT_WR);
  }

  const Clock::time_point deadline_;
  int listener_ = -1;
  int port_ = 0;
  // Guards stopped_, routes_, handler_, received_ and connections_. The deadline is const and the
  // port is set before any thread starts, so both are read without it.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::map<std::string, Reply> routes_;
  Handler handler_;
  std::vector<Received> received_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace testhttp
