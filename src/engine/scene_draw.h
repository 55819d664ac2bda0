// The one walk of the scene that every renderer draws by, and that the change signature signs
// (scene_signature.h): which element of a node draws how, with what alpha, in what order. A
// renderer implements only the primitives (ScenePainter) and gets them resolved: positions and
// sizes in display pixels with the origin at the top left, as both the SDL renderer and the
// canvas lay their pixels out, and colours whose alpha is the one drawn.
//
// The order: every loaded screen in load order; in a screen its roots, in a node its components
// and then its children, so later siblings lie on top. A hidden node (activeSelf false) hides
// its subtree; a node's alpha is every UI group's on it and above it multiplied, and a subtree
// below kMinDrawnAlpha is not drawn. A node with a UI group of sortingOrder above 0 is drawn
// after everything else, in order of sortingOrder (tree order among equals), on any screen:
// how overlays on the permanent screen cover the content screens.
//
// What each element draws:
// - `Image`: its picture (`Picture`) at the sprite's size times the world scale with the node's
//   pivot on its anchor, tinted by its colour; without a picture name, its rectangle filled
//   with the colour (`Fill`). A picture with a label gets the label's text across it.
// - `Text`: centred on the node's rectangle, never wider than it or the display.
// - `Polyline`: a stroke of its width through its points.
// - `ParticleEffect`: its confetti (confetti.h) while it plays.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/confetti.h"
#include "engine/math.h"
#include "engine/scene_layout.h"

namespace engine {

class Engine;
class Image;
class Node;

// Nodes whose alpha, with every UI group's above them, is below this are not drawn.
inline constexpr float kMinDrawnAlpha = 1.0f / 512;

struct ScreenRect {
  float x = 0, y = 0;  // the top left
  float w = 0, h = 0;
};

struct PictureDraw {
  std::string_view name;  // the sprite's name
  ScreenRect rect;
  // The size to rasterise it at in output pixels: the sprite's own, not stretched by the node's
  // scale (a pulsing button stretches the picture instead of decoding it again), 1 to the
  // picture side limit.
  int rasterWidth = 1, rasterHeight = 1;
  Color tint;
};

struct TextDraw {
  std::string_view text;  // at most kMaxDrawnTextBytes
  Vec2 centre;
  float size = 0;       // font size
  float maxWidth = 1;   // the box's width within the display's
  float maxHeight = 1;  // the box's height; the display's for a box without one
  Color color;
};

struct ConfettiQuad {
  Vec2 corners[4];
  Color colour;
};

// What a renderer draws with. Called in drawing order, later calls on top.
class ScenePainter {
 public:
  virtual ~ScenePainter() = default;
  virtual void Fill(const ScreenRect& rect, Color color) = 0;
  virtual void Picture(const PictureDraw& picture) = 0;
  virtual void Text(const TextDraw& text) = 0;
  // A round-jointed stroke of `width` through `points` (one point: a dot).
  virtual void Stroke(std::span<const Vec2> points, float width, Color color) = 0;
  virtual void Confetti(std::span<const ConfettiQuad> pieces) = 0;
};

inline constexpr std::size_t kMaxDrawnTextBytes = 512;

struct SceneDrawOptions {
  // Picture name -> the text drawn across it (button captions), in labelColor.
  const std::map<std::string, std::string, std::less<>>* labels = nullptr;
  Color labelColor{1, 1, 1, 1};
  int maxPictureSide = 4096;
};

// Walks the scene for one renderer; its buffers are reused, so a frame allocates nothing once
// the scene has been drawn.
class SceneWalk {
 public:
  explicit SceneWalk(SceneDrawOptions options = {}) : options_(options) {}

  // `outScale`: output pixels per display pixel (where pictures are rasterised and text too
  // small to read is left out).
  void Draw(Engine& engine, const SceneView& view, float outScale, ScenePainter& painter);

 private:
  struct Deferred {
    int order;
    const Node* node;
    NodePlacement parent;
    bool hasParent;
    float alpha;
  };
  void DrawNode(const Node& node, const NodePlacement* parent, float alpha, bool inOrder);
  void DrawImage(const Image& image, const NodePlacement& placement, float alpha);
  void DrawText(std::string_view text, const WorldRect& box, float worldSize, Color color);
  Vec2 ToScreen(Vec2 world) const;
  ScreenRect ToScreen(const WorldRect& rect) const;

  SceneDrawOptions options_;
  // Set for the walk in progress.
  const SceneView* view_ = nullptr;
  float outScale_ = 1;
  ScenePainter* painter_ = nullptr;
  std::vector<Deferred> deferred_;
  std::vector<Vec2> points_;
  std::vector<ConfettiPiece> pieces_;
  std::vector<ConfettiQuad> quads_;
};

}  // namespace engine
