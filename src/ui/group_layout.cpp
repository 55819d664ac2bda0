/*
 * Arranges children with two tweens each: a very short snap of the local y and a staggered move to
 * the final place. UpdatePosition records the children, Spacing and LayoutType it used, and Update
 * compares the present ones with that record to decide whether to run it again. Both kinds of
 * tween carry the id from TweenId, so Update can stop them together.
 */
#include "ui/group_layout.h"

#include <cstdint>
#include <utility>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace {

constexpr float kSnap = 0.001f;
constexpr float kMove = 0.3f;
constexpr float kStagger = 0.1f;

// The local y alone, so the snap leaves x and z to the move that follows.
engine::TweenHandle MoveLocalY(engine::Node& node, float to, float duration,
                               engine::TweenOptions options) {
  engine::TweenProperty y{
      &node,
      [](void* o, const float* v) {
        auto* n = static_cast<engine::Node*>(o);
        // The position is read afresh at each step, so x and z changes made meanwhile are kept.
        auto p = n->localPosition();
        p.y = v[0];
        n->SetLocalPosition(p);
      },
      [](void* o, float* v) { v[0] = static_cast<engine::Node*>(o)->localPosition().y; }, 1};
  return node.engine().tweens().To(&node, y, {to}, duration, std::move(options));
}

}  // namespace

void GroupLayout::Start() { UpdatePosition(); }

void GroupLayout::Update() {
  // The member LayoutType hides the enum of the same name inside the class, hence the leading
  // colons.
  if (!m_IsUpdate || LayoutType == ::LayoutType::NONE) return;
  shown_.clear();
  for (const auto& child : node().children())
    if (child->activeInHierarchy()) shown_.push_back(child.get());
  // The lists are compared in order, so a changed sibling order also leads to a new arrangement.
  if (arranged_ && shown_ == childList && Spacing == arrangedSpacing_ &&
      LayoutType == arrangedType_)
    return;
  // This has to come before UpdatePosition, whose new tweens use the same id and would be stopped
  // as well.
  engine().tweens().KillById(TweenId());
  UpdatePosition();
}

void GroupLayout::UpdatePosition() {
  if (LayoutType == ::LayoutType::NONE) return;
  childList.clear();
  for (const auto& child : node().children())
    if (child->activeInHierarchy()) childList.push_back(child.get());

  arranged_ = true;
  arrangedSpacing_ = Spacing;
  arrangedType_ = LayoutType;

  const auto n = static_cast<float>(childList.size());
  // Three children with Spacing 2 give a start of -2 and offsets -2, 0 and 2; negated below, they
  // become the places 2, 0 and -2. A single child lands at 0.
  const float start = -Spacing * (n - 1) / 2;
  engine::TweenOptions snap;
  snap.id = TweenId();
  for (engine::Node* child : childList) MoveLocalY(*child, start, kSnap, snap);

  float offset = start;
  for (std::size_t i = 0; i < childList.size(); ++i) {
    engine::Node& child = *childList[i];
    // Read before this arrangement's animations move anything: they begin in the tween step.
    const engine::Vec3 p = child.localPosition();
    const engine::Vec3 target = LayoutType == ::LayoutType::HORIZONTAL
                                    ? engine::Vec3{-offset, p.y, p.z}
                                    : engine::Vec3{p.x, -offset, p.z};
    engine::TweenOptions options;
    options.id = TweenId();
    // The third child waits 0.2 seconds and arrives at 0.5.
    options.delay = static_cast<float>(i) * kStagger;
    options.ease = engine::Ease::OutBack;
    engine::MoveLocal(child, target, kMove, options);
    offset += Spacing;
  }
}
