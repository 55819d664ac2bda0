/*
 * Keeps a tree of nodes with cached shown flags and transforms worked out on demand. SetActive
 * pushes visibility down the subtree, while world position and scale are computed by walking up
 * the parents on each call, so moving a node needs no update of its children.
 */
#include "engine/node.h"

#include "engine/engine.h"

namespace engine {

Node::Node(Engine& engine, Screen* screen, Node* parent, std::string name)
    : engine_(&engine), screen_(screen), parent_(parent), name_(std::move(name)) {
  activeInHierarchy_ = parent_ ? parent_->activeInHierarchy_ : true;
}

Node::~Node() = default;

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const bool was = activeInHierarchy_;
  UpdateHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
  // Runs after the whole subtree's flags are updated, and not when a parent already hid the node.
  if (was && !activeInHierarchy_) engine_->OnHidden(*this);
}

void Node::UpdateHierarchyActive(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& child : children_) child->UpdateHierarchyActive(activeInHierarchy_);
}

Vec3 Node::WorldPosition() const {
  if (!parent_) return localPosition_;
  const Vec3 p = parent_->WorldPosition();
  const float s = parent_->WorldScale();
  // With the parent at x 10 and scale 2, local x 3 gives 16.
  return {p.x + localPosition_.x * s, p.y + localPosition_.y * s, p.z + localPosition_.z * s};
}

float Node::WorldScale() const { return parent_ ? parent_->WorldScale() * localScale_ : localScale_; }

void Node::SetWorldPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  const Vec3 p = parent_->WorldPosition();
  float s = parent_->WorldScale();
  // Avoids dividing by zero; the offset is then stored unscaled.
  if (s == 0) s = 1;
  localPosition_ = {(world.x - p.x) / s, (world.y - p.y) / s, (world.z - p.z) / s};
}

Node& Node::CreateChild(std::string name) {
  children_.push_back(std::make_unique<Node>(*engine_, screen_, this, std::move(name)));
  return *children_.back();
}

Node* Node::FindChild(std::string_view name) const {
  // Nodes awaiting destruction are skipped; among duplicates the first added wins.
  for (auto& child : children_)
    if (child->name_ == name && !child->destroyRequested_) return child.get();
  return nullptr;
}

Node* Node::Find(std::string_view path) const {
  const Node* node = this;
  // An empty path returns this node itself.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const auto head = path.substr(0, slash);
    node = node->FindChild(head);
    if (!node) return nullptr;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Node*>(node);
}

void Node::Destroy() { engine_->Destroy(*this); }

}  // namespace engine
