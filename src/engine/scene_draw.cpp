/*
 * Turns the node trees of the loaded screens into calls on a ScenePainter. Draw keeps the view,
 * scale and painter in members, sends the roots through DrawNode, then replays the subtrees that
 * DrawNode put aside in deferred_. On the way down DrawNode resolves placement and alpha, and
 * passes pictures and captions on to DrawImage and DrawText. Those methods read view_ and
 * painter_, which are set only while Draw runs, so they must be reached through it.
 */
#include "engine/scene_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/ui.h"

namespace engine {

namespace {

// World units: the labels of larger pictures (the editor's placeholder card) stop growing.
constexpr float kLabelHeightCap = 1.6f;

Color Faded(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

}  // namespace

Vec2 SceneWalk::ToScreen(Vec2 world) const {
  const Vec2 s = view_->WorldToScreen(world);
  // The view counts y up from the bottom, painters count it down from the top: on a display 1080
  // high, 1000 becomes 80.
  return {s.x, view_->displayHeight - s.y};
}

ScreenRect SceneWalk::ToScreen(const WorldRect& rect) const {
  const Vec2 topLeft = ToScreen(Vec2{rect.left, rect.top});
  return {topLeft.x, topLeft.y, rect.width() * view_->ppu, rect.height() * view_->ppu};
}

void SceneWalk::Draw(Engine& engine, const SceneView& view, float outScale, ScenePainter& painter) {
  view_ = &view;
  // Zero, negative and NaN scales all fail the test and count as 1.
  outScale_ = outScale > 0 ? outScale : 1;
  painter_ = &painter;
  deferred_.clear();
  for (const auto& screen : engine.screens().loaded())
    for (const auto& root : screen->roots()) DrawNode(*root, nullptr, 1, false);
  std::stable_sort(deferred_.begin(), deferred_.end(),
                   [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
  // By index, on a copy of each entry: a sorted group inside a deferred subtree is deferred
  // in turn, appended while this loop runs, and drawn after the entries already sorted.
  for (std::size_t i = 0; i < deferred_.size(); ++i) {
    // Appending can reallocate deferred_, which would leave a reference, and the &d.parent passed
    // down, dangling in the middle of the subtree.
    const Deferred d = deferred_[i];
    // With inOrder true the node skips its own sorting test; otherwise it would be deferred again
    // on every turn and the loop would never end.
    DrawNode(*d.node, d.hasParent ? &d.parent : nullptr, d.alpha, true);
  }
  painter_ = nullptr;
  view_ = nullptr;
}

void SceneWalk::DrawNode(const Node& node, const NodePlacement* parent, float alpha, bool inOrder) {
  if (!node.activeSelf()) return;
  if (!inOrder)
    if (const auto* group = node.GetComponent<UIGroup>(); group && group->sortingOrder > 0) {
      // The parent's placement is copied because it lives in a caller's stack frame that is gone
      // by the replay. The alpha leaves out this node's own group, which the replay multiplies in.
      deferred_.push_back({group->sortingOrder, &node, parent ? *parent : NodePlacement{},
                           parent != nullptr, alpha});
      return;
    }
  const NodePlacement placement = NodePlacement::Of(node, parent);
  // Groups get a pass of their own before anything is drawn, so a group listed after an image
  // still fades it. Two groups of 0.5 leave 0.25.
  for (const auto& c : node.components())
    if (!c->destroyed())
      if (const auto* group = dynamic_cast<const UIGroup*>(c.get())) alpha *= group->alpha;
  if (alpha < kMinDrawnAlpha) return;  // nothing below it can show
  for (const auto& c : node.components()) {
    if (c->destroyed()) continue;
    const Component* component = c.get();
    if (const auto* image = dynamic_cast<const Image*>(component)) {
      DrawImage(*image, placement, alpha);
    } else if (const auto* text = dynamic_cast<const class Text*>(component)) {
      DrawText(text->text, placement.Rect(node, node.size()), text->fontSize * placement.scale,
               Faded(text->color, alpha));
    } else if (const auto* line = dynamic_cast<const Polyline*>(component)) {
      const Color color = Faded(line->color, alpha);
      const float width = line->width * view_->ppu;
      if (line->positions().empty() || width <= 0 || color.a < kMinDrawnAlpha) continue;
      points_.clear();
      for (const Vec3& p : line->positions()) points_.push_back(ToScreen(Vec2{p.x, p.y}));
      painter_->Stroke(points_, width, color);
    } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(component)) {
      const float fade = ConfettiAt(*effect, placement, pieces_);
      if (pieces_.empty() || fade * alpha < kMinDrawnAlpha) continue;
      quads_.clear();
      for (const ConfettiPiece& piece : pieces_) {
        const Vec2 c = ToScreen(piece.centre);
        const float size = piece.length * view_->ppu;
        // (ux, uy) is half the long side and (vx, vy) half the short one, at right angles to it.
        // At size 20 and angle 0 they are (10, 0) and (0, 5.5), a piece of 20 by 11 pixels.
        const float ux = std::cos(piece.angle) * size / 2, uy = std::sin(piece.angle) * size / 2;
        const float vx = -uy * 0.55f, vy = ux * 0.55f;  // the short side
        quads_.push_back({{{c.x - ux - vx, c.y - uy - vy},
                           {c.x + ux - vx, c.y + uy - vy},
                           {c.x + ux + vx, c.y + uy + vy},
                           {c.x - ux + vx, c.y - uy + vy}},
                          Faded(piece.colour, alpha * fade)});
      }
      painter_->Confetti(quads_);
    }
  }
  // Children start with inOrder false, so a sorted group among them is still deferred.
  for (const auto& child : node.children()) DrawNode(*child, &placement, alpha, false);
}

void SceneWalk::DrawImage(const Image& image, const NodePlacement& placement, float alpha) {
  const Color tint = Faded(image.color, alpha);
  if (tint.a < kMinDrawnAlpha) return;
  const Node& node = image.node();
  const Sprite& sprite = image.sprite;
  const Vec2 extent =
      sprite.width > 0 && sprite.height > 0 ? Vec2{sprite.width, sprite.height} : node.size();
  const WorldRect rect = placement.Rect(node, extent);
  if (sprite.empty()) {
    painter_->Fill(ToScreen(rect), tint);
    return;
  }
  const float out = view_->ppu * outScale_;  // output pixels per world unit
  // At least 1, since std::clamp is undefined when its upper bound lies below the lower one.
  const int limit = std::max(1, options_.maxPictureSide);
  PictureDraw picture;
  picture.name = sprite.name;
  picture.rect = ToScreen(rect);
  // An extent of 2 units at 100 pixels per unit and an outScale of 1.5 gives 300 pixels.
  picture.rasterWidth = std::clamp(static_cast<int>(std::lround(extent.x * out)), 1, limit);
  picture.rasterHeight = std::clamp(static_cast<int>(std::lround(extent.y * out)), 1, limit);
  picture.tint = tint;
  painter_->Picture(picture);
  // A picture 1 unit high gets a caption of 0.45 units, one 4 units high 0.45 * 1.6 = 0.72. The
  // caption takes only the tint's alpha, so it fades with its picture but keeps its own colour.
  if (options_.labels)
    if (auto label = options_.labels->find(sprite.name); label != options_.labels->end())
      // A button's caption fills about half its height; on a large card it stays at a
      // caption's size.
      DrawText(label->second, rect, 0.45f * std::min(rect.height(), kLabelHeightCap),
               Faded(options_.labelColor, tint.a));
}

void SceneWalk::DrawText(std::string_view text, const WorldRect& box, float worldSize,
                         Color color) {
  if (text.empty() || color.a < kMinDrawnAlpha) return;
  const float size = worldSize * view_->ppu;
  if (size * outScale_ < 2) return;  // under two pixels: nothing to read
  const float displayWidth = view_->displayWidth, displayHeight = view_->displayHeight;
  const float boxWidth = box.width() > 0 ? box.width() * view_->ppu : displayWidth;
  if (text.size() > kMaxDrawnTextBytes) {  // cut between characters
    // Steps back over UTF-8 continuation bytes until text[end] starts a character. If one fills
    // bytes 511 to 513, the cut falls at 511 and drops it whole.
    std::size_t end = kMaxDrawnTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
  TextDraw draw;
  draw.text = text;
  draw.centre = ToScreen(box.centre());
  draw.size = size;
  draw.maxWidth = std::max(1.0f, std::min(boxWidth, displayWidth));
  draw.maxHeight = box.height() > 0 ? box.height() * view_->ppu : displayHeight;
  draw.color = color;
  painter_->Text(draw);
}

}  // namespace engine
