// The simulated ad network's script settings (backends/adsim): a --ad-network KEY=VALUE
// option's text, or a key with a JSON value as the ad_network command gives it. A setting is
// applied whole or refused with std::invalid_argument, leaving the script as it was.
#include <nlohmann/json.hpp>

#include "backends/adsim/simulated_ad_network.h"
#include "fuzz_target.h"

ONESTROKE_FUZZ_TARGET(ad_network_setting) {
  const std::string_view text = fuzz::Text(data, size);
  const auto eq = text.find('=');
  const std::string key(text.substr(0, eq));
  const std::string rest(eq == std::string_view::npos ? std::string_view() : text.substr(eq + 1));
  std::vector<nlohmann::json> values{backends::adsim::AdNetworkOptionValue(rest)};
  try {
    // As the bot driver reads a command: nested 16 deep at most.
    values.push_back(nlohmann::json::parse(rest, [](int depth, nlohmann::json::parse_event_t,
                                                    nlohmann::json&) { return depth <= 16; }));
  } catch (const nlohmann::json::exception&) {
  }
  for (const nlohmann::json& value : values) {
    backends::adsim::AdNetworkScript script;
    const backends::adsim::AdNetworkScript before = script;
    try {
      backends::adsim::ApplyAdNetworkSetting(script, key, value);
      fuzz::Check(script.openSeconds >= 0 && script.loadSeconds >= 0 && script.initSeconds >= 0,
                  "a negative delay accepted");
    } catch (const std::invalid_argument&) {
      fuzz::Check(script.openSeconds == before.openSeconds && script.init == before.init &&
                      script.worker == before.worker && script.rewardedShow == before.rewardedShow,
                  "a refused setting changed the script");
    }
  }
  return 0;
}
