// The cross-promotion record: the maker's other games, as remote configuration delivers them
// under "cross_promo" (and as the game ships them in assets/remote/cross_promo.json).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_record.h"

namespace CrossPromo {

struct CrossGameData {
  std::string gameName;     // the tile's caption and object name; the tap event's suffix
  std::string gameUrl;      // opened when the tile is tapped (the store page)
  std::string gameIconUrl;  // the tile's icon picture
};
ONESTROKE_RECORD(CrossGameData, gameName, gameUrl, gameIconUrl)

// A new record is inactive, of version 0, with no entries.
struct CrossGames {
  std::string remoteKey;
  bool isActive = false;
  int32_t versionCode = 0;
  std::vector<CrossGameData> crossGameData;
};
ONESTROKE_RECORD(CrossGames, remoteKey, isActive, versionCode, crossGameData)

// The analytics event of a tap on the tile of `gameName`: "cross_promo_" and the name in lower
// case, each blank an underscore. Event names are plain lower-case ASCII, so every other
// character that is not a letter, a digit or an underscore becomes an underscore too.
std::string CrossPromoEventName(std::string_view gameName);

}  // namespace CrossPromo
