// The scene builders' one way to place a node: a named child of `parent` at `at` (local
// position) with `size` (the box its UI components fill).
#pragma once

#include <string>

#include "engine/node.h"

namespace app {

inline engine::Node& Element(engine::Node& parent, std::string name, engine::Vec3 at,
                             engine::Vec2 size) {
  engine::Node& node = parent.CreateChild(std::move(name));
  node.SetLocalPosition(at);
  node.SetSize(size);
  return node;
}

}  // namespace app
