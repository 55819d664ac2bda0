// The second half of the catalogue's new drawings (medium to hard): animals, vehicles and
// scenes whose missing part is small or less expected, or a longer curving path.
#pragma once

#include <vector>

#include "levelgen/art.h"

namespace levelgen {

// In rising difficulty.
std::vector<Drawing> LevelsB();

}  // namespace levelgen
