/*
 * Decides whether a button may be clicked, runs the clock of particle bursts, stores polyline
 * points and starts tweens on UI elements and nodes. The fades pass through FadeElement and the
 * node tweens go straight to Animate; both end in the engine's TweenService, which then writes the
 * value from its own Advance. With no duration and no delay the value is set, and onComplete run,
 * before the call returns.
 */
#include "engine/ui.h"

#include <stdexcept>

#include "engine/engine.h"

namespace engine {

// The walk begins at the button's own node and goes up to the root, so one non-interactable
// UIGroup at any level blocks the click, whatever the groups nearer the button say.
bool Button::CanClick() const {
  if (destroyed() || !interactable || !node().activeInHierarchy()) return false;
  for (const Node* n = &node(); n; n = n->parent()) {
    const auto* group = n->GetComponent<UIGroup>();
    if (group && !group->interactable) return false;
  }
  return true;
}

bool Button::Click() {
  if (!CanClick()) return false;
  click_.Raise();
  return true;
}

void Button::OnDestroy() { engine().pointerButtons().Forget(*this); }

ParticleEffect::ParticleEffect() { SetUpdateEveryFrame(false); }

// Calling this during a burst restarts it: the elapsed time goes back to 0 and the play count
// still rises.
void ParticleEffect::Play() {
  playing_ = true;
  elapsed_ = 0;
  ++plays_;
  SetUpdateEveryFrame(true);  // the burst moves with time
}

void ParticleEffect::Stop() {
  playing_ = false;
  SetUpdateEveryFrame(false);
}

void ParticleEffect::Update() {
  if (!playing_) return;
  elapsed_ += engine().deltaTime();
  // A looping effect runs until Stop is called. With a duration of 0, a non-looping one stops in
  // the first Update after Play.
  if (!loop && elapsed_ >= duration) Stop();
}

void Polyline::SetPositionCount(int count) {
  // Checked before the cast, which would turn -1 into a huge size.
  if (count < 0) throw std::invalid_argument("negative position count");
  positions_.resize(static_cast<std::size_t>(count));
}

void Polyline::SetPosition(int index, Vec3 position) { positions_.at(index) = position; }

namespace {

TweenHandle Animate(Engine& engine, const void* target, TweenProperty property,
                    std::array<float, 3> to, float duration, TweenOptions options) {
  return engine.tweens().To(target, property, to, duration, std::move(options));
}

// An element's only tweened property is its alpha, so a fade that sets the alpha at once
// (duration 0, no delay) ends any fade still running on it: otherwise a hint's fade-in
// started just before would overwrite "invisible" on the next frame.
TweenHandle FadeElement(Engine& engine, const void* element, float* alpha, float to,
                        float duration, TweenOptions options) {
  // Must come before the new tween is added, since it ends whatever is keyed by this element. It
  // is a plain kill, so the onComplete of the older fade does not run.
  if (duration <= 0 && options.delay <= 0) engine.tweens().Kill(element);
  return Animate(engine, element, TweenProperty::Floats(alpha), {to}, duration,
                 std::move(options));
}

}  // namespace

TweenHandle Fade(Image& image, float to, float duration, TweenOptions options) {
  // The key is the image, not its node: Kill with the node's address leaves this fade running.
  return FadeElement(image.engine(), &image, &image.color.a, to, duration, std::move(options));
}

TweenHandle Fade(UIGroup& group, float to, float duration, TweenOptions options) {
  return FadeElement(group.engine(), &group, &group.alpha, to, duration, std::move(options));
}

TweenHandle Fade(Text& text, float to, float duration, TweenOptions options) {
  return FadeElement(text.engine(), &text, &text.color.a, to, duration, std::move(options));
}

TweenHandle Scale(Node& node, float to, float duration, TweenOptions options) {
  // The getter runs when the delay ends, so scaling starts from the node's scale at that moment.
  TweenProperty p{&node,
                  [](void* o, const float* v) { static_cast<Node*>(o)->SetLocalScale(v[0]); },
                  [](void* o, float* v) { v[0] = static_cast<Node*>(o)->localScale(); }, 1};
  return Animate(node.engine(), &node, p, {to}, duration, std::move(options));
}

TweenHandle MoveLocal(Node& node, Vec3 to, float duration, TweenOptions options) {
  TweenProperty p{&node,
                  [](void* o, const float* v) {
                    static_cast<Node*>(o)->SetLocalPosition({v[0], v[1], v[2]});
                  },
                  [](void* o, float* v) {
                    const Vec3 p = static_cast<Node*>(o)->localPosition();
                    v[0] = p.x;
                    v[1] = p.y;
                    v[2] = p.z;
                  },
                  3};
  // One eased fraction drives all three values, so the path is straight: from (0, 0, 0) to (10,
  // 20, 0), a fraction of 0.5 gives (5, 10, 0).
  return Animate(node.engine(), &node, p, {to.x, to.y, to.z}, duration, std::move(options));
}

TweenHandle PivotY(Node& node, float to, float duration, TweenOptions options) {
  TweenProperty p{&node, [](void* o, const float* v) { static_cast<Node*>(o)->SetPivotY(v[0]); },
                  [](void* o, float* v) { v[0] = static_cast<Node*>(o)->pivotY(); }, 1};
  // Shares its key with Scale and MoveLocal, so Kill(&node) ends all three kinds together.
  return Animate(node.engine(), &node, p, {to}, duration, std::move(options));
}

}  // namespace engine
