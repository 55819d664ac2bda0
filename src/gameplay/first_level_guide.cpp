#include "gameplay/first_level_guide.h"

#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/preferences.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "gameplay/draw_manager.h"
#include "hub/system_manager.h"
#include "util/prefs_save.h"

using CustomSystem::SystemManager;

bool FirstLevelGuide::done() const {
  // The level number only grows, and a fresh install starts at 1: past 1, a level was solved.
  const engine::Preferences& prefs = engine().prefs();
  return prefs.GetInt(kDoneKey, 0) == 1 || prefs.GetInt(kGameLevelKey, 1) > 1;
}

void FirstLevelGuide::Remember() {
  engine::Preferences& prefs = engine().prefs();
  // Not in the level end's own save, and never added to progress that a full disk holds back.
  if (prefs.GetInt(kDoneKey, 0) == 1 || prefs.HasUnsavedChanges()) return;
  PrefsSave::Write(prefs, kDoneKey, 1);
}

bool FirstLevelGuide::shown() const {
  return label && label->node().activeInHierarchy() && label->color.a > 0;
}

void FirstLevelGuide::Start() {
  if (drawManager)
    onDrawEnd_ =
        engine::Connection(drawManager->OnDrawEndEvent,
                           engine::Delegate<void()>::Bind<&FirstLevelGuide::OnDrawEnd>(this));
  onProgress_ = engine::Connection(
      SystemManager::OnProgressEvent,
      SystemManager::ProgressEventListener::Bind<&FirstLevelGuide::OnProgress>(this));
  // The first level loaded before this started (the level controller is made first).
  if (done()) {
    // Nothing is stored here: this screen may be a replay from the gallery, which stores
    // nothing; a level's load (its progress report) remembers it.
    if (label) label->node().SetActive(false);
  } else {
    Show();
  }
}

void FirstLevelGuide::OnDestroy() {
  onDrawEnd_.Reset();
  onProgress_.Reset();
  if (label) engine().tweens().Kill(label);
}

void FirstLevelGuide::OnProgress(ProgressType type, int32_t, int32_t) {
  if (type == ProgressType::Complete) {
    FadeOut();
  } else if (type == ProgressType::Start) {
    if (done())
      Remember();
    else
      Show();
  }
}

void FirstLevelGuide::OnDrawEnd() { FadeOut(); }

void FirstLevelGuide::Show() {
  if (!label) return;
  engine().tweens().Kill(label);
  label->text = kGuideText;
  label->color.a = 1;
  label->node().SetActive(true);
}

void FirstLevelGuide::FadeOut() {
  if (!label || !label->node().activeSelf() || label->color.a <= 0) return;
  engine().tweens().Kill(label);
  engine::TweenOptions options;
  engine::Node* node = &label->node();
  options.onComplete = [node] { node->SetActive(false); };
  engine::Fade(*label, 0, kFadeSeconds, options);
}
