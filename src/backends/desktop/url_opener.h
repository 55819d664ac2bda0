// Opens links on a desktop through the freedesktop launcher (xdg-open).
//
// Only addresses that pass the shared policy (engine/url_policy.h) are handed over; the
// rest are refused and logged. The launcher is started with an argument vector, never
// through a shell, with the address as its one argument: the policy's http/https check
// means it can never read as an option (xdg-open takes no "--" separator). The child is
// reaped by a detached waiter thread, so the frame never blocks on it.
#pragma once

#include <string>
#include <string_view>

#include "engine/services/url_opener_service.h"

namespace backends::desktop {

class DesktopUrlOpener : public engine::UrlOpener {
 public:
  // `program` is looked up on PATH unless it contains a '/'.
  explicit DesktopUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

  bool Open(std::string_view url) override;

 private:
  std::string program_;
};

}  // namespace backends::desktop
