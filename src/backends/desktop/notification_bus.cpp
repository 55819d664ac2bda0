/*
 * Talks to the desktop's notification service through sd-bus: shows a notification and returns the
 * server's id, or closes one by id. Both calls first go through Connect, which keeps an open
 * connection and replaces a lost one, then wait for the server's reply or the timeout. Failure
 * shows in the return value; the error text is written only when the caller passed a string for
 * it.
 */
#include "backends/desktop/notification_bus.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace backends::desktop {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr std::uint64_t kCallTimeoutUs = 5'000'000;  // a hung server must not hold reminders back

// sd-bus returns failures as negative errno values, hence the sign change. The error name and
// message filled in by the call are preferred; a null or unset error falls back to the errno text.
std::string Describe(int r, const sd_bus_error* error) {
  if (error && sd_bus_error_is_set(error))
    return std::string(error->name) + (error->message ? std::string(": ") + error->message : "");
  return std::strerror(-r);
}

}  // namespace

NotificationBus::NotificationBus(std::string address) : address_(std::move(address)) {}

NotificationBus::~NotificationBus() { Drop(); }

void NotificationBus::Drop() {
  // sd_bus_flush_close_unref returns null, so this line also clears the pointer and a second Drop
  // does nothing.
  if (bus_) bus_ = sd_bus_flush_close_unref(bus_);
}

bool NotificationBus::Connect(std::string* error) {
  if (bus_ && sd_bus_is_open(bus_) > 0) return true;
  Drop();
  sd_bus* bus = nullptr;
  int r = 0;
  if (address_.empty()) {
    r = sd_bus_open_user(&bus);
  } else {
    r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address_.c_str());
    // Marks the peer as a message bus, so that starting the connection performs the Hello exchange
    // that gives it a unique name.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
  }
  if (r < 0) {
    if (bus) sd_bus_unref(bus);
    if (error) *error = "no session bus (" + Describe(r, nullptr) + ")";
    return false;
  }
  sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
  bus_ = bus;
  return true;
}

std::optional<std::uint32_t> NotificationBus::Notify(const BusNotification& n, std::string* error) {
  if (!Connect(error)) return std::nullopt;
  sd_bus_error callError = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // After the signature come app name, id to replace (0: none), icon, summary, body, action count
  // 0, hint count, hints and expiry (-1: the server decides). Each hint is a key, a type and a
  // value, and the count must match them: 1 for urgency alone, 2 with desktop-entry.
  const int r =
      n.desktopEntry.empty()
          ? sd_bus_call_method(bus_, kService, kPath, kInterface, "Notify", &callError, &reply,
                               "susssasa{sv}i", n.appName.c_str(), 0u, n.appIcon.c_str(),
                               n.summary.c_str(), n.body.c_str(), 0, 1, "urgency", "y", n.urgency,
                               -1)
          : sd_bus_call_method(bus_, kService, kPath, kInterface, "Notify", &callError, &reply,
                               "susssasa{sv}i", n.appName.c_str(), 0u, n.appIcon.c_str(),
                               n.summary.c_str(), n.body.c_str(), 0, 2, "urgency", "y", n.urgency,
                               "desktop-entry", "s", n.desktopEntry.c_str(), -1);
  std::optional<std::uint32_t> id;
  if (r < 0) {
    if (error) *error = "the notification service did not answer (" + Describe(r, &callError) + ")";
  } else {
    std::uint32_t serverId = 0;
    const int read = sd_bus_message_read(reply, "u", &serverId);
    if (read < 0) {
      if (error)
        *error = "the notification service answered oddly (" + Describe(read, nullptr) + ")";
    } else {
      id = serverId;
    }
  }
  sd_bus_error_free(&callError);
  sd_bus_message_unref(reply);
  // A refused call on a live connection keeps it; only a connection that is no longer open is
  // given up here.
  if (!id && bus_ && sd_bus_is_open(bus_) <= 0) Drop();
  return id;
}

bool NotificationBus::Close(std::uint32_t id, std::string* error) {
  if (!Connect(error)) return false;
  sd_bus_error callError = SD_BUS_ERROR_NULL;
  const int r = sd_bus_call_method(bus_, kService, kPath, kInterface, "CloseNotification",
                                   &callError, nullptr, "u", id);
  if (r < 0 && error) *error = Describe(r, &callError);
  sd_bus_error_free(&callError);
  return r >= 0;
}

}  // namespace backends::desktop
