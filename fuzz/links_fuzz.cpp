// The link list (assets/links.json): DecodeUrlDatas and ShareData::FromJson, as the widgets
// module reads them. Refusals are std::runtime_error.
#include <stdexcept>

#include "fuzz_target.h"
#include "json_asset.h"
#include "util/share_manager.h"
#include "util/url_manager.h"

ONESTROKE_FUZZ_TARGET(links) {
  engine::DataJson json;
  if (!fuzz::ParseAsset(fuzz::Text(data, size), json)) return 0;
  const engine::DataJson& links =
      json.is_object() && json.contains("OpenUrlDatas") ? json["OpenUrlDatas"] : json;
  try {
    (void)DecodeUrlDatas(links, "links.json", "OpenUrlDatas");
  } catch (const std::runtime_error&) {
  }
  const engine::DataJson& share =
      json.is_object() && json.contains("shareData") ? json["shareData"] : json;
  try {
    (void)ShareData::FromJson(share, "links.json", "shareData");
  } catch (const std::runtime_error&) {
  }
  return 0;
}
