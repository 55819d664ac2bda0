// The connectivity monitor's probe list (app/probe_list.h), scene data a designer edits: it
// never throws, its interval stays within 1..3600 seconds, and every address it keeps is one
// the game may fetch from.
#include "engine/log.h"
#include "engine/url_policy.h"
#include "fuzz_target.h"
#include "probe_list.h"

ONESTROKE_FUZZ_TARGET(probe_list) {
  const app::ProbeList list = app::DecodeProbeList(fuzz::Text(data, size), "fuzz");
  fuzz::Check(list.checkIntervalTime >= 1 && list.checkIntervalTime <= 3600,
              "an interval outside 1..3600");
  for (const auto& uri : list.requestUris)
    fuzz::Check(engine::ServiceAddressRefusal(uri).empty(), "a refused address kept");
  return 0;
}
