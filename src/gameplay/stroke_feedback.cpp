/*
 * Answers each missed stroke reported by GameManager with a count, a shake of the board and a
 * sound, and raises a notice when the stroke came close. Start must run first, as it records the
 * resting position that Shake returns to.
 */
#include "gameplay/stroke_feedback.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "gameplay/game_manager.h"
#include "settings/setting_manager.h"

namespace {
constexpr int kShakeStrokes = 4;  // there, back, there, back
}  // namespace

bool StrokeFeedback::IsAlmost(int32_t touched, int32_t total) {
  // With 5 markers only 2 qualifies (20 >= 20, 4 <= 5); with 3 markers no count does.
  if (total <= 0 || touched <= 0) return false;
  // In whole numbers: touched / total >= 0.4 and touched / total <= 0.5.
  return touched * 10 >= total * 4 && touched * 2 <= total;
}

void StrokeFeedback::Start() {
  if (board) rest_ = board->localPosition();
  if (gameManager)
    onMissed_ = engine::Connection(
        gameManager->OnStrokeMissed,
        engine::Delegate<void(int32_t, int32_t)>::Bind<&StrokeFeedback::OnStrokeMissed>(this));
}

void StrokeFeedback::OnDestroy() {
  // The delegate holds a bare this, so it must not outlive the component.
  onMissed_.Reset();
  if (board) engine().tweens().Kill(board);
}

void StrokeFeedback::OnStrokeMissed(int32_t touched, int32_t total) {
  ++misses_;
  Shake();
  SettingManager::Play(AudioType::STROKE_MISS, 1.0f);
  if (IsAlmost(touched, total)) notice_.Raise(kAlmostText);
}

void StrokeFeedback::Shake() {
  if (!board) return;
  // A new miss during a shake starts again from the resting place, so shakes never add up.
  engine().tweens().Kill(board);
  board->SetLocalPosition(rest_);
  engine::TweenOptions options;
  options.ease = engine::Ease::InOutSine;
  // An even number of strokes ends at rest_; by default each takes 0.24 / 4 = 0.06 s.
  options.loops = kShakeStrokes;
  options.loopType = engine::LoopType::Yoyo;
  options.onComplete = [node = board, rest = rest_] { node->SetLocalPosition(rest); };
  engine::MoveLocal(*board, {rest_.x + shakeDistance, rest_.y, rest_.z},
                    shakeSeconds / kShakeStrokes, options);
}
