// Where a node's rectangle sits in the world, and where the world sits on the display: as the
// desktop renderer draws it, as the pointer hits it (pointer_buttons.h) and as the bot driver
// aims its taps. One rule for all of them, so a button is pressed where it is seen.
//
// A node's anchor is its parent's rectangle centre plus its local position times the parent's
// world scale (a root's anchor is its local position). Its rectangle, of `size` times its
// world scale, puts the pivot on the anchor. For the usual centred pivot the anchor is the
// node's world position; a pivot away from the centre moves the whole subtree, which is how a
// panel hanging from the screen edge slides in with its contents (a tween of the pivot).
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

class Camera;
class Engine;
class Node;

struct WorldRect {
  float left = 0, bottom = 0, right = 0, top = 0;
  Vec2 centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
  float width() const { return right - left; }
  float height() const { return top - bottom; }
  bool Contains(Vec2 p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
};

// A node's placement, worked out from its parent's (null for a root).
struct NodePlacement {
  Vec2 anchor;
  float scale = 1;
  Vec2 rectCentre;  // where children are anchored

  static NodePlacement Of(const Node& node, const NodePlacement* parent);
  // The rectangle of `extent` (world units before scale) with the node's pivot on the anchor.
  WorldRect Rect(const Node& node, Vec2 extent) const;
};

// Walks up the parents; for one-off questions (hit tests), not for drawing a whole tree.
NodePlacement PlacementOf(const Node& node);

// The view used while no screen has a camera: half height in world units, centred on the origin.
inline constexpr float kFallbackOrthographicSize = 8;

// The first camera on a shown node, screens in load order and nodes depth first in child
// order; null when there is none.
Camera* FindCamera(Engine& engine);

// The mapping between world units and display pixels (origin bottom left) that is drawn: the
// first camera's (FindCamera), or the fallback view centred on the origin.
struct SceneView {
  Camera* camera = nullptr;
  float displayWidth = 0, displayHeight = 0;
  float ppu = 1;  // display pixels per world unit

  static SceneView Of(Engine& engine);
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;
};

}  // namespace engine
