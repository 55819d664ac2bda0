/*
 * Turns JSON text into a check interval and a list of probe addresses. ReadProbeList loads the
 * file under a size cap and hands its text to DecodeProbeList, with the path as the name used in
 * errors. A fault in the document as a whole gives a default ProbeList, while a bad interval or
 * address costs only itself.
 */
#include "probe_list.h"

#include "engine/json_record.h"
#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace app {

ProbeList DecodeProbeList(std::string_view text, std::string_view whereText) {
  ProbeList list;
  const std::string where(whereText);
  try {
    const engine::RecordJson j = engine::ParseRecordText(text, where);
    if (!j.is_object()) throw engine::RecordError(where + ": expected a JSON object");
    if (auto it = j.find("checkIntervalTime"); it != j.end()) {
      // The type is tested first, because get on a string would throw and lose the whole list.
      // 3600 is taken; 3601, 5.0 and "5" are logged and leave the default 5.
      if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 3600)
        engine::Log::Error(where +
                           ": key \"checkIntervalTime\": expected a whole number of "
                           "seconds from 1 to 3600; 5 is used");
      else
        list.checkIntervalTime = static_cast<int>(it->get<std::int64_t>());
    }
    if (auto it = j.find("requestUris"); it != j.end()) {
      if (!it->is_array())
        throw engine::RecordError(where + ": key \"requestUris\": expected a list");
      for (std::size_t i = 0; i < it->size(); ++i) {
        // The index is the place in the file: if entry 0 is skipped, entry 1 is still named
        // requestUris[1].
        const std::string key = "requestUris[" + std::to_string(i) + "]";
        const auto& entry = (*it)[i];
        if (!entry.is_string()) {
          engine::Log::Error(where + ": key \"" + key + "\": expected an address; skipped");
          continue;
        }
        const std::string url = entry.get<std::string>();
        // An empty reason means the address is accepted.
        if (const std::string why = engine::ServiceAddressRefusal(url); !why.empty()) {
          engine::Log::Error(where + ": key \"" + key + "\": \"" + engine::PrintableUrl(url) +
                             "\" refused: " + why + "; skipped");
          continue;
        }
        list.requestUris.push_back(url);
      }
    }
  } catch (const engine::DataError& e) {
    engine::Log::Error(std::string(e.what()) + "; the connectivity monitor has no probes");
    return {};
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Error(where + ": " + e.what() + "; the connectivity monitor has no probes");
    return {};
  }
  return list;
}

ProbeList ReadProbeList(const std::filesystem::path& path) {
  std::string text;
  try {
    text = engine::ReadFileCapped(path, 64 * 1024);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + "; the connectivity monitor has no probes");
    return {};
  }
  return DecodeProbeList(text, path.string());
}

}  // namespace app
