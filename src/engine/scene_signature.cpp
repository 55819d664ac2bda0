/*
 * Hashes a frame without drawing it: SignScene runs the ordinary scene walk with a painter that
 * only feeds each primitive's fields into a SceneSignature. Bytes are folded in call order, so
 * drawing order counts as well as content.
 */
#include "engine/scene_signature.h"

namespace engine {

namespace {

// Each primitive with a tag of its own, so the same numbers drawn as another element differ.
class SigningPainter : public ScenePainter {
 public:
  explicit SigningPainter(SceneSignature& s) : s_(s) {}

  void Fill(const ScreenRect& rect, Color color) override {
    s_.Add('F');
    s_.Add(rect);
    s_.Add(color);
  }
  // Fields go in one by one, as the raw struct would sign the address held by the name's view
  // instead of its characters.
  void Picture(const PictureDraw& p) override {
    s_.Add('I');
    s_.Add(p.name);
    s_.Add(p.rect);
    s_.Add(p.rasterWidth);
    s_.Add(p.rasterHeight);
    s_.Add(p.tint);
  }
  void Text(const TextDraw& t) override {
    s_.Add('T');
    s_.Add(t.text);
    s_.Add(t.centre);
    s_.Add(t.size);
    s_.Add(t.maxWidth);
    s_.Add(t.maxHeight);
    s_.Add(t.color);
  }
  void Stroke(std::span<const Vec2> points, float width, Color color) override {
    s_.Add('L');
    s_.Add(width);
    s_.Add(color);
    // Calls to Bytes leave no boundary in the hash, so the count marks where this stroke's points
    // end.
    s_.Add(points.size());
    s_.Bytes(points.data(), points.size_bytes());
  }
  void Confetti(std::span<const ConfettiQuad> pieces) override {
    s_.Add('P');
    s_.Add(pieces.size());
    s_.Bytes(pieces.data(), pieces.size_bytes());
  }

 private:
  SceneSignature& s_;
};

}  // namespace

void SceneSignature::Bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
}

void SignScene(SceneSignature& s, SceneWalk& walk, Engine& engine, const SceneView& view,
               float outScale) {
  SigningPainter painter(s);
  walk.Draw(engine, view, outScale, painter);
}

}  // namespace engine
