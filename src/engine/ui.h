// UI element state: the components a renderer draws and the system animates.
// They hold state only; the desktop renderer reads it each frame, and headless runs
// and tests read it directly.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/tween.h"

namespace engine {

// A picture handle: the asset's name and its size in world units.
struct Sprite {
  std::string name;
  float width = 0;
  float height = 0;
  bool empty() const { return name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

class Image : public Component {
 public:
  Sprite sprite;
  Color color;
  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
};

class Text : public Component {
 public:
  std::string text;
  Color color;
  float fontSize = 0.5f;  // world units
};

// A click on a hidden button, a non-interactable one, or one under a UI group that
// is not interactable does nothing.
class Button : public Component {
  Event<> click_;

 public:
  bool interactable = true;
  const Sink<> onClick{click_};  // raised by Click only

  bool CanClick() const;
  bool Click();  // true when the listeners were called

  void OnDestroy() override;  // no longer the pointer's pressed button
};

// A shown UI element that takes presses without being a button: a panel, an overlay. A press
// that begins on its rectangle belongs to the UI (it clicks nothing and starts no stroke), and
// buttons it is drawn over are out of reach, like under a topmost button.
class PointerTarget : public Component {};

// Opacity and input blocking for a subtree. A group that blocks raycasts takes presses on its
// rectangle: buttons drawn beneath it there are not pressed, and the press starts no stroke. A
// group with a sorting order above 0 is drawn after, and hit before, everything of a lower
// order, on whatever screen it is, so an overlay on the permanent screen covers the content
// screens loaded after it (order 0: drawn in place, in tree order).
class UIGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  int sortingOrder = 0;
};

// A one-shot or looping particle burst (confetti). Time runs on the game clock.
class ParticleEffect : public Component {
 public:
  ParticleEffect();
  float duration = 2;
  bool loop = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float elapsed() const { return elapsed_; }
  int playCount() const { return plays_; }
  void Update() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0;
  int plays_ = 0;
};

// A polyline renderer: its positions, drawn with a width.
class Polyline : public Component {
 public:
  float width = 0.1f;
  Color color{0, 0, 0, 1};

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int count);  // keeps the storage, so strokes reuse it
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const { return positions_.at(index); }
  const std::vector<Vec3>& positions() const { return positions_; }
  void Reserve(int count) { positions_.reserve(count); }

 private:
  std::vector<Vec3> positions_;
};

// Tweens of element and node properties through the engine's tween service. The
// target key is the element or node, so killing its tweens is Kill(&element).
TweenHandle Fade(Image& image, float to, float duration, TweenOptions options = {});
TweenHandle Fade(UIGroup& group, float to, float duration, TweenOptions options = {});
TweenHandle Fade(Text& text, float to, float duration, TweenOptions options = {});
TweenHandle Scale(Node& node, float to, float duration, TweenOptions options = {});
TweenHandle MoveLocal(Node& node, Vec3 to, float duration, TweenOptions options = {});
TweenHandle PivotY(Node& node, float to, float duration, TweenOptions options = {});

}  // namespace engine
