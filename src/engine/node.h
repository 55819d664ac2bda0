// Scene nodes: a tree per screen. A node owns its children and its components;
// destroying a node destroys its children first, then its own components, calling
// their OnDestroy. While the engine walks its lists (any frame step), destruction is
// deferred to the end of that step, so nothing is freed under a running handler.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Engine;
class Screen;

void RegisterComponent(Engine& engine, Component& component);

class Node {
 public:
  Node(Engine& engine, Screen* screen, Node* parent, std::string name);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Engine& engine() const { return *engine_; }
  Screen* screen() const { return screen_; }
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  // Shown flags: the node's own one, and whether it and all its parents are shown.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Transform: local position and uniform scale relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  float localScale() const { return localScale_; }
  void SetLocalScale(float s) { localScale_ = s; }
  Vec3 WorldPosition() const;
  float WorldScale() const;
  void SetWorldPosition(Vec3 p);

  // Rectangle nodes (UI): size in parent units and pivot (0..1); the vertical pivot
  // is what slides a panel in and out.
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s) { size_ = s; }
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 p) { pivot_ = p; }
  float pivotY() const { return pivot_.y; }
  void SetPivotY(float y) { pivot_.y = y; }

  Node& CreateChild(std::string name);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& component = *owned;
    component.node_ = this;
    component.engine_ = engine_;
    components_.push_back(std::move(owned));
    RegisterComponent(*engine_, component);
    return component;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // A direct child by name, or a descendant by a path "a/b/c".
  Node* FindChild(std::string_view name) const;
  Node* Find(std::string_view path) const;

  // Destroys the node with its subtree (deferred while the engine walks).
  void Destroy();

 private:
  friend class Engine;
  friend class Screen;
  void UpdateHierarchyActive(bool parentActive);

  Engine* engine_;
  Screen* screen_;
  Node* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  Vec3 localPosition_;
  float localScale_ = 1;
  Vec2 size_{1, 1};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
