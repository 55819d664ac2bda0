// The desktop's notification service (org.freedesktop.Notifications) on the session bus,
// reached through sd-bus. One object is used from one thread at a time; it connects on first
// use and again after the connection was lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sd_bus;

namespace backends::desktop {

struct BusNotification {
  std::string appName;
  std::string appIcon;  // a file:// address or an icon name; empty: none
  std::string summary;
  std::string body;
  std::uint8_t urgency = 1;  // 0 low, 1 normal, 2 critical
  std::string desktopEntry;  // the "desktop-entry" hint (the entry's name without .desktop)
};

class NotificationBus {
 public:
  // `address`: a D-Bus address ("unix:path=..."); empty: the user's session bus
  // (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus).
  explicit NotificationBus(std::string address = {});
  ~NotificationBus();
  NotificationBus(const NotificationBus&) = delete;
  NotificationBus& operator=(const NotificationBus&) = delete;

  // The server's identifier of the shown notification; nullopt with `error` set when there is
  // no bus or no notification service on it.
  std::optional<std::uint32_t> Notify(const BusNotification& notification, std::string* error);
  // Closes a notification it showed; false (with `error`) when that failed.
  bool Close(std::uint32_t id, std::string* error);

 private:
  bool Connect(std::string* error);
  void Drop();

  std::string address_;
  sd_bus* bus_ = nullptr;
};

}  // namespace backends::desktop
