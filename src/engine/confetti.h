// The confetti a playing particle effect shows: its pieces at the effect's time, the same for
// the same node name and time on every renderer (a small generator seeded by the name), so the
// desktop and the browser draw one picture. A piece is a rectangle, 0.55 as wide as it is long,
// turned by `angle`.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/scene_layout.h"
#include "engine/ui.h"

namespace engine {

struct ConfettiPiece {
  Vec2 centre;       // world units
  float length = 0;  // world units along the piece
  float angle = 0;   // radians
  Color colour;
};

inline constexpr int kConfettiPieces = 60;

// Fills `pieces` (cleared first) with the effect's pieces where `placement` puts its node and
// returns how far they have faded in (1) or out (towards 0); 0 and no pieces when the effect is
// not playing.
float ConfettiAt(const ParticleEffect& effect, const NodePlacement& placement,
                 std::vector<ConfettiPiece>& pieces);

}  // namespace engine
