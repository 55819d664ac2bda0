/*
 * Works out each confetti piece directly from the effect's elapsed time, keeping nothing between
 * calls. The node's name is hashed into a seed, from which each piece gets its own generator for
 * start, speed and spin; the time then places it on a falling arc. The fade is returned separately
 * and applies to the whole burst.
 */
#include "engine/confetti.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/node.h"

namespace engine {

namespace {

constexpr Color kColours[] = {{0.98f, 0.25f, 0.27f, 1}, {0.95f, 0.45f, 0.17f, 1},
                              {0.98f, 0.78f, 0.31f, 1}, {0.56f, 0.75f, 0.43f, 1},
                              {0.26f, 0.67f, 0.55f, 1}, {0.34f, 0.46f, 0.56f, 1},
                              {0.95f, 0.36f, 0.71f, 1}};

std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// splitmix32: a small deterministic generator.
struct Random {
  std::uint32_t state;
  float Next() {
    std::uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return static_cast<float>(z >> 8) / static_cast<float>(1u << 24);
  }
  float Between(float a, float b) { return a + (b - a) * Next(); }
};

}  // namespace

float ConfettiAt(const ParticleEffect& effect, const NodePlacement& placement,
                 std::vector<ConfettiPiece>& pieces) {
  pieces.clear();
  if (!effect.isPlaying()) return 0;
  const float life = effect.duration > 0 ? effect.duration : 2;
  float t = effect.elapsed();
  if (effect.loop) t = std::fmod(t, life);
  // Full for 67% of the life, then linear down to 0: with a life of 2 s, t = 1.67 gives 0.33 /
  // 0.66 = 0.5.
  const float fade = t < 0.67f * life ? 1 : std::max(0.0f, (life - t) / (0.33f * life));
  const Node& node = effect.node();
  const WorldRect rect = placement.Rect(node, node.size());
  const float s = placement.scale;
  const std::uint32_t seed = Fnv1a(node.name());
  pieces.reserve(kConfettiPieces);
  for (int i = 0; i < kConfettiPieces; ++i) {
    // Seeding by index keeps the pieces independent of how many there are; a draw added midway
    // changes the ones after it.
    Random r{seed ^ (static_cast<std::uint32_t>(i) * 0x27D4EB2Du)};
    ConfettiPiece piece;
    piece.colour = kColours[static_cast<int>(r.Next() * 7) % 7];
    const float x0 = rect.centre().x + r.Between(-0.25f, 0.25f) * rect.width();
    const float y0 = rect.centre().y + r.Between(-0.2f, 0.2f) * rect.height();
    const float vx = r.Between(-0.5f, 0.5f) * rect.width() * 1.1f;
    const float vy = r.Between(0.4f, 1.6f) * rect.height() * 1.2f;
    const float gravity = -2.2f * rect.height();
    const float flutter = r.Between(0.05f, 0.2f) * s * std::sin(r.Between(4, 9) * t + 6 * r.Next());
    // Thrown at 1.2 heights per second against a gravity of 2.2, a piece peaks after about 0.55 s.
    piece.centre = {x0 + vx * t + flutter, y0 + vy * t + 0.5f * gravity * t * t};
    piece.length = r.Between(0.12f, 0.24f) * s;
    piece.angle = r.Between(-8, 8) * t + 6.28f * r.Next();
    pieces.push_back(piece);
  }
  return fade;
}

}  // namespace engine
