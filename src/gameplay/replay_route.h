// ReplayRoute: the way from the gallery into a replayed level and back out of it. A solved
// tile asks for a replay of its catalogue index and the gameplay screen comes up; the builder
// of that screen hands the request to its GameManager, once, so a later Play resumes the
// stored progress. While a level is replayed, Next and home lead back to the gallery; from
// a level played on the stored progress and from the gallery, home leads to the lobby.
#pragma once

class GameManager;

class ReplayRoute {
 public:
  // A solved gallery tile: the next gameplay screen replays catalogue index `index`.
  void Replay(int index);
  // The gameplay screen has just been built with `game` (null: none): the request, if one is
  // pending, goes to it, and home (BackNavigation) points where the level was opened from.
  void EnterGameplay(GameManager* game);
  // The gallery has just been built: home leads to the lobby.
  static void EnterGallery();

  // The catalogue index the next gameplay screen replays; -1 for the stored progress.
  int pending() const { return pending_; }

 private:
  int pending_ = -1;
};
