#include "engine/scene_signature.h"

#include "engine/node.h"
#include "engine/scene_layout.h"
#include "engine/screens.h"
#include "engine/ui.h"

namespace engine {

namespace {

void SignNode(SceneSignature& s, const Node& node, const NodePlacement* parent, float alpha) {
  if (!node.activeSelf()) return;
  const NodePlacement placement = NodePlacement::Of(node, parent);
  for (const auto& c : node.components())
    if (!c->destroyed())
      if (const auto* group = dynamic_cast<const UIGroup*>(c.get())) alpha *= group->alpha;
  if (alpha < kMinDrawnAlpha) return;
  s.Add(&node);
  s.Add(placement.anchor);
  s.Add(placement.scale);
  s.Add(placement.rectCentre);
  s.Add(node.size());
  s.Add(node.pivot());
  s.Add(alpha);
  for (const auto& c : node.components()) {
    if (c->destroyed()) continue;
    const Component* component = c.get();
    if (const auto* image = dynamic_cast<const Image*>(component)) {
      s.Add('I');
      s.Add(image->sprite.name);
      s.Add(image->sprite.width);
      s.Add(image->sprite.height);
      s.Add(image->color);
    } else if (const auto* text = dynamic_cast<const Text*>(component)) {
      s.Add('T');
      s.Add(text->text);
      s.Add(text->fontSize);
      s.Add(text->color);
    } else if (const auto* line = dynamic_cast<const Polyline*>(component)) {
      s.Add('L');
      s.Add(line->width);
      s.Add(line->color);
      s.Add(line->positions().size());
      s.Bytes(line->positions().data(), line->positions().size() * sizeof(Vec3));
    } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(component)) {
      s.Add('P');
      s.Add(effect->isPlaying());
      if (effect->isPlaying()) {
        s.Add(effect->elapsed());
        s.Add(effect->duration);
        s.Add(effect->loop);
        s.Add(node.name());
      }
    }
  }
  for (const auto& child : node.children()) SignNode(s, *child, &placement, alpha);
  s.Add('^');  // the end of a subtree: the same nodes in another nesting differ
}

}  // namespace

void SceneSignature::Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
}

void SignScene(SceneSignature& s, Engine& engine) {
  for (const auto& screen : engine.screens().loaded()) {
    s.Add(screen.get());
    for (const auto& root : screen->roots()) SignNode(s, *root, nullptr, 1);
  }
}

}  // namespace engine
