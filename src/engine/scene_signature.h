// The signature of what a renderer would draw: 64 bits (FNV-1a) folded over every primitive
// that the renderers' walk (scene_draw.h) hands them, with its resolved positions, sizes,
// colours, texts and points. A renderer adds its own view first; two equal signatures mean the
// same picture, so an unchanged frame need not be drawn. The state is read, not tracked: a
// change made by anything is seen, and whatever is drawn is signed, as it is one walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene_draw.h"

namespace engine {

class SceneSignature {
 public:
  void Bytes(const void* data, std::size_t size);
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&value, sizeof value);
  }
  void Add(std::string_view text) {
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  void Add(const std::string& text) { Add(std::string_view(text)); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Folds what `walk` would draw of the scene through `view` at `outScale` into `s`.
void SignScene(SceneSignature& s, SceneWalk& walk, Engine& engine, const SceneView& view,
               float outScale);

}  // namespace engine
