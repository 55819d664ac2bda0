/*
 * Decides each address by the shared policy first and the scripted switch second, so the policy's
 * reason wins when both refuse. An empty reason means opened; the record is stored before onOpen
 * sees it.
 */
#include "backends/headless/headless_url_opener.h"

#include "engine/log.h"
#include "engine/url_policy.h"

namespace backends::headless {

bool HeadlessUrlOpener::Open(std::string_view url) {
  UrlOpenRecord record{std::string(url), false, engine::UrlRefusal(url)};
  if (record.refused.empty() && !opens_) record.refused = "the system refused the address";
  record.opened = record.refused.empty();
  if (!record.opened)
    engine::Log::Warning("UrlOpener: refused \"" + engine::PrintableUrl(url) +
                         "\": " + record.refused);
  opened_.push_back(record);
  if (onOpen) onOpen(opened_.back());
  return record.opened;
}

}  // namespace backends::headless
