// A private session bus for tests, with a recording notification service on it: dbus-daemon
// started by the test on a socket in a temporary directory, and an
// org.freedesktop.Notifications server written with sd-bus that keeps every call it gets.
#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/child_process.h"

namespace desktoptest {

// dbus-daemon --session on unix:path=<dir>/bus, for as long as this lives.
class PrivateBus {
 public:
  // The address is fixed by the caller's directory, so it is known before the daemon runs and
  // address() needs no parsing of its output.
  explicit PrivateBus(const std::filesystem::path& dir)
      : address_("unix:path=" + (dir / "bus").string()),
        daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_,
                 "--print-address=1"},
                sdltest::EnvironmentWith({})) {
    // The daemon prints its address on standard output because of --print-address=1, so seeing
    // "unix:" there means that clients can connect. After 10 s without it the constructor throws
    // with the daemon's error output.
    if (!daemon_.WaitFor(10, [this] { return daemon_.out().find("unix:") != std::string::npos; }))
      throw std::runtime_error("dbus-daemon did not start: " + daemon_.err());
  }
  const std::string& address() const { return address_; }

 private:
  // Must stay ahead of daemon_, whose command line is built from it.
  std::string address_;
  sdltest::ChildProcess daemon_;
};

struct NotifyCall {
  std::string appName;
  std::uint32_t replacesId = 0;
  std::string appIcon;
  std::string summary;
  std::string body;
  int urgency = -1;  // -1: no urgency hint
  int timeout = 0;
  std::uint32_t id = 0;  // what the server answered
};

// Owns org.freedesktop.Notifications on the bus at `address` and records Notify and
// CloseNotification, served on its own thread.
class RecordingNotificationServer {
 public:
  // Each step runs only while r is not negative, so the first failure skips the rest and reaches
  // the one check below. The object is added before the name is requested: a client that sees the
  // name on the bus then finds the methods behind it.
  explicit RecordingNotificationServer(const std::string& address) {
    int r = sd_bus_new(&bus_);
    if (r >= 0) r = sd_bus_set_address(bus_, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus_, 1);
    if (r >= 0) r = sd_bus_start(bus_);
    if (r >= 0)
      r = sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", kVtable, this);
    // With flags 0 the request fails if the name already has an owner, instead of queueing for it.
    if (r >= 0) r = sd_bus_request_name(bus_, "org.freedesktop.Notifications", 0);
    if (r < 0) {
      // The destructor does not run when a constructor throws, so the connection is released here;
      // sd_bus_unref accepts null, which covers a failed sd_bus_new.
      sd_bus_unref(bus_);
      throw std::runtime_error("notification server cannot start on " + address);
    }
    // Started last, once the setup calls are done: from here until the join in the destructor only
    // this thread uses bus_.
    thread_ = std::thread([this] { Serve(); });
  }
  ~RecordingNotificationServer() {
    stop_ = true;
    // The join comes before the connection is closed, because Serve may still be using it. Serve
    // looks at stop_ again after a wait of at most 20 ms.
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }

  std::vector<NotifyCall> notified() const {
    // The lock covers the copy, so a test can go through its own list while the bus thread appends
    // to the original.
    std::lock_guard lock(mutex_);
    return notified_;
  }
  std::vector<std::uint32_t> closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Waits (at most `seconds`) until `count` notifications arrived.
  bool WaitForNotified(std::size_t count, double seconds = 10) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (notified().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last look after the deadline counts a call that arrived during the final sleep; with
    // `seconds` 0 it is the only look.
    return notified().size() >= count;
  }
  bool WaitForClosed(std::size_t count, double seconds = 10) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (closed().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return closed().size() >= count;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0) return;
      // A positive result means a message was handled, so the loop asks again at once and drains
      // what is queued. Zero means nothing is pending: wait up to 20,000 microseconds, or 20 ms,
      // so that stop_ is noticed soon.
      if (r == 0) sd_bus_wait(bus_, 20'000);
    }
  }

  // Reads the arguments strictly in signature order, since sd-bus keeps a read position in the
  // message. A negative return makes sd-bus answer the caller with an error, and nothing is
  // recorded for that call.
  static int Notify(sd_bus_message* m, void* self, sd_bus_error*) {
    auto& server = *static_cast<RecordingNotificationServer*>(self);
    NotifyCall call;
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    int r = sd_bus_message_read(m, "susss", &app, &call.replacesId, &icon, &summary, &body);
    if (r < 0) return r;
    // The pointers refer to memory owned by the message, so the text is copied into the record.
    call.appName = app;
    call.appIcon = icon;
    call.summary = summary;
    call.body = body;
    if ((r = sd_bus_message_skip(m, "as")) < 0) return r;
    if ((r = sd_bus_message_enter_container(m, 'a', "{sv}")) < 0) return r;
    // Gives 0 at the end of the hints, which ends the loop; a negative error also ends it and is
    // returned just after.
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
      const char* key = nullptr;
      if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
      if (std::string(key) == "urgency") {
        std::uint8_t urgency = 0;
        // The hint has to be a byte inside the variant; another type is an error and the whole
        // call is refused.
        if ((r = sd_bus_message_read(m, "v", "y", &urgency)) < 0) return r;
        call.urgency = urgency;
      } else if ((r = sd_bus_message_skip(m, "v")) < 0) {
        return r;
      }
      // The entry must be left before the next one can be entered.
      if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    if ((r = sd_bus_message_read(m, "i", &call.timeout)) < 0) return r;
    {
      std::lock_guard lock(server.mutex_);
      // Incremented before use, so the first notification gets 101. A call that replaces an
      // earlier one also gets a new id; what it asked for stays in replacesId.
      call.id = ++server.nextId_;
      server.notified_.push_back(call);
    }
    // Answered after recording, so a client that holds the reply can already find its call in
    // notified(), and outside the lock.
    return sd_bus_reply_method_return(m, "u", call.id);
  }
  static int Close(sd_bus_message* m, void* self, sd_bus_error*) {
    auto& server = *static_cast<RecordingNotificationServer*>(self);
    std::uint32_t id = 0;
    const int r = sd_bus_message_read(m, "u", &id);
    if (r < 0) return r;
    {
      std::lock_guard lock(server.mutex_);
      // Any id is recorded, including one that Notify never gave out.
      server.closed_.push_back(id);
    }
    return sd_bus_reply_method_return(m, "");
  }

  // The Notify signature is the sum of the reads in its handler: susss, then as for the skipped
  // actions, a{sv} for the hints and i for the timeout. A change to one needs the other.
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &RecordingNotificationServer::Notify,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("CloseNotification", "u", "", &RecordingNotificationServer::Close,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END};

  sd_bus* bus_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards the two lists and nextId_, which the bus thread writes while tests read the lists.
  mutable std::mutex mutex_;
  std::vector<NotifyCall> notified_;
  std::vector<std::uint32_t> closed_;
  std::uint32_t nextId_ = 100;
};

}  // namespace desktoptest
