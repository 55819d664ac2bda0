// Levels 79-120 (medium to hard). Placeholder until the batch is drawn.
#include "levelgen/art.h"

namespace levelgen {

std::vector<Drawing> LevelsB() { return {}; }

}  // namespace levelgen
