// The signature of what a renderer of the node tree would draw: 64 bits (FNV-1a) folded over
// every loaded screen's shown nodes by the walk the renderers draw with — per node its
// placement, alpha and the drawn state of each element (picture, colour, text, line points,
// confetti time). A renderer adds its own view first; two equal signatures mean the same
// picture, so an unchanged frame need not be drawn. The state is read, not tracked: a change
// made by anything is seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/engine.h"

namespace engine {

class SceneSignature {
 public:
  void Bytes(const void* data, std::size_t size);
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&value, sizeof value);
  }
  void Add(const std::string& text) {
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Nodes whose alpha, with every UI group's above them, is below this are not drawn.
inline constexpr float kMinDrawnAlpha = 1.0f / 512;

// Folds every loaded screen, in load order, into `s`: hidden subtrees and nodes below
// kMinDrawnAlpha are left out, as the renderers leave them out.
void SignScene(SceneSignature& s, Engine& engine);

}  // namespace engine
