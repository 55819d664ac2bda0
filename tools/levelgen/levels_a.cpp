// Levels 37-78, easy to medium: household objects, food, tools, plants and clothing. Picture
// space: 512 x 512, y down; angles in degrees with 0 = right and 90 = down.
#include <cmath>

#include "levelgen/art.h"
#include "levelgen/kit.h"

namespace levelgen {
namespace {

}  // namespace

std::vector<Drawing> LevelsA() { return {}; }

}  // namespace levelgen
