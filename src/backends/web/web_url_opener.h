// Opens links in a new browser tab. Only addresses that pass the shared policy
// (engine/url_policy.h) are opened, with noopener and noreferrer: the new page gets no handle
// on this one. The rest are refused and logged. A blocked pop-up is a refusal too.
#pragma once

#include <string_view>

#include "engine/services/url_opener_service.h"

namespace backends::web {

class WebUrlOpener : public engine::UrlOpener {
 public:
  bool Open(std::string_view url) override;
};

}  // namespace backends::web
