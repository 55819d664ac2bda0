/*
 * Carries a level index across a scene change: Replay stores it, then EnterGameplay consumes it.
 */
#include "gameplay/replay_route.h"

#include <utility>

#include "gameplay/game_manager.h"
#include "scenes/back_navigation.h"
#include "scenes/scene_controller.h"

void ReplayRoute::Replay(int index) {
  pending_ = index;
  SceneController::LoadScene(SceneType::GAMEPLAY);
}

void ReplayRoute::EnterGameplay(GameManager* game) {
  // Cleared even when game is null: after Replay(3), replay is 3 and pending_ is -1 again.
  const int replay = std::exchange(pending_, -1);
  if (replay >= 0 && game) {
    game->replayIndex = replay;
    game->onReplayEnd = [] { SceneController::LoadScene(SceneType::GALLERY); };
  }
  // Must test the local copy, since pending_ is already -1 here.
  if (BackNavigation::Instance)
    BackNavigation::Instance->homeScene = replay >= 0 ? SceneType::GALLERY : SceneType::LOBBY;
}

void ReplayRoute::EnterGallery() {
  if (BackNavigation::Instance) BackNavigation::Instance->homeScene = SceneType::LOBBY;
}
