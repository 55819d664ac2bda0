// Headless link opening: every address is recorded, opened or refused with the reason.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/url_opener_service.h"

namespace backends::headless {

struct UrlOpenRecord {
  std::string url;
  bool opened = false;
  std::string refused;  // why it was not opened; empty when opened
};

// Applies the same address policy as the desktop opener (engine/url_policy.h): refusals
// are recorded with their reason and logged.
class HeadlessUrlOpener : public engine::UrlOpener {
 public:
  bool Open(std::string_view url) override;
  void SetOpens(bool opens) { opens_ = opens; }  // false: every address is refused
  const std::vector<UrlOpenRecord>& Opened() const { return opened_; }
  // Called with every record as it is made (the bot driver's event stream).
  std::function<void(const UrlOpenRecord&)> onOpen;

 private:
  bool opens_ = true;
  std::vector<UrlOpenRecord> opened_;
};

}  // namespace backends::headless
