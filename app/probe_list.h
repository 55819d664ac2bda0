// The connectivity monitor's scene data, assets/network.json: the interval and the probe
// addresses. Bad entries are refused one by one, each with an error that names the file and the
// key, and the rest stand; an address must be https (plain http only to this machine).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ProbeList {
  int checkIntervalTime = 5;  // 1..3600 seconds
  std::vector<std::string> requestUris;
};

// Never throws: a document that is not a JSON object is logged and gives no probes.
ProbeList DecodeProbeList(std::string_view text, std::string_view where);
// The same for a file (at most 64 KiB); a file that cannot be read gives no probes.
ProbeList ReadProbeList(const std::filesystem::path& path);

}  // namespace app
