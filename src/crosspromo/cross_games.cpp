/*
 * Builds the event name byte by byte: "Dots & Go 2" gives cross_promo_dots___go_2.
 */
#include "crosspromo/cross_games.h"

namespace CrossPromo {

std::string CrossPromoEventName(std::string_view gameName) {
  std::string name = "cross_promo_";
  name.reserve(name.size() + gameName.size());
  for (const char raw : gameName) {
    char c = raw;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Bytes outside ASCII fail these ranges, so a two-byte UTF-8 letter gives two underscores.
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    name += keep ? c : '_';
  }
  return name;
}

}  // namespace CrossPromo
