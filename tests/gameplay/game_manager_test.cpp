// The level controller and the HUD on the real gameplay screen: the solve rule, the saved
// progress, the hub reports, the complete menu and the hint flow, all played through the
// pointer and the HUD's buttons.
#include "gameplay/game_manager.h"

#include <climits>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/log.h"
#include "engine/pointer_buttons.h"
#include "engine/tween.h"
#include "gameplay_fixture.h"
#include "util/prefs_save.h"

namespace gameplay_test {
namespace {

// The base fixture, with its host, is constructed before `hub`, and `hub` before the test body
// calls Open. So the recorder already listens when the first frame loads a level, and the "Start"
// line of that load is in `hub.lines`. Tests that care only about later events clear the list
// first.
struct GameplayGameTest : GameplayScreenFixture {
  HubLog hub;
};

TEST_F(GameplayGameTest, FirstRunPlaysTheFirstLevelAsLevel01) {
  Open({RowLevel("first", 4), RowLevel("second", 4)});
  EXPECT_EQ(g.hud->levelText->text, "Level 01");
  EXPECT_EQ(g.board->questionImage->sprite.name, "first_question");
  EXPECT_EQ(g.board->answerImage->sprite.name, "first_answer");
  EXPECT_FALSE(Answered());
  // Active is not the same as visible: the markers take part in contacts from the start, while
  // their alpha stays 0 until a hint is granted. ShownMarkers counts active nodes, so it gives 4
  // here.
  EXPECT_EQ(ShownMarkers(), 4);
  EXPECT_TRUE(g.draw->isActive);
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"Start 1"}));
  EXPECT_TRUE(Shown(g.hud->hintButton));
  EXPECT_FALSE(Shown(g.hud->nextButton));
  EXPECT_FALSE(g.hud->doneIcon->activeSelf());
  EXPECT_FALSE(Shown(g.hud->confetti));
  EXPECT_EQ(g.hud->nextButton->node().localScale(), 0.0f);
}

// The two digits are a minimum width, not a limit: 9 is padded to "09", while 123 keeps its three
// digits.
TEST(GameplayCaptionTest, AtLeastTwoDigits) {
  EXPECT_EQ(UIManager::Caption(1), "Level 01");
  EXPECT_EQ(UIManager::Caption(9), "Level 09");
  EXPECT_EQ(UIManager::Caption(10), "Level 10");
  EXPECT_EQ(UIManager::Caption(123), "Level 123");
}

// More than half, by integer division: one marker short is not enough, the count is.
TEST_F(GameplayGameTest, OneStrokeMustTouchMoreThanHalfTheMarkers) {
  // `needed` is total / 2 + 1 with the fraction dropped: 9 / 2 is 4, so 5 markers solve; 10 / 2 is
  // 5, so it takes 6. A single marker gives 0 + 1.
  struct Case {
    int total, needed;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {9, 5}, {10, 6}};
  std::vector<LevelData> levels;
  // One level per case, in table order, so that pressing Next at the end of a round brings up the
  // level of the following case.
  for (const Case& c : cases) levels.push_back(RowLevel("n" + std::to_string(c.total), c.total));
  Open(levels);
  for (const Case& c : cases) {
    SCOPED_TRACE("total " + std::to_string(c.total));
    ASSERT_EQ(g.board->currentPoints.size(), static_cast<std::size_t>(c.total));
    // With one marker needed, a stroke one short would have no points, and Stroke reads
    // path.at(0), which throws on an empty path. That case presses on empty board far below the
    // marker rows instead.
    if (c.needed > 1) {
      StrokeThrough(0, c.needed - 1);
      EXPECT_FALSE(Answered());
      EXPECT_EQ(ShownMarkers(), c.total);  // the touched ones came back
      EXPECT_EQ(g.game->pointCount, 0);
    } else {
      Stroke({{0, -3.5f}});  // a stroke that touches nothing
      EXPECT_FALSE(Answered());
    }
    StrokeThrough(0, c.needed);
    EXPECT_TRUE(Answered());
    EXPECT_EQ(ShownMarkers(), 0);
    EXPECT_TRUE(g.board->currentPoints.empty());
    EXPECT_FALSE(g.draw->isActive);
    // Next takes a click only once the complete menu has shown it, 0.3 s after the solve, so the
    // wait has to come before the click.
    host.Seconds(1.2f);
    ASSERT_TRUE(g.hud->nextButton->Click());
    host.Frame();
  }
}

TEST_F(GameplayGameTest, EachStrokeCountsFromZero) {
  // Ten markers need 6. The first two strokes touch 3 + 3 different markers, which would solve the
  // level if the count carried over; the last stroke touches 6 by itself.
  Open({RowLevel("ten", 10)});
  StrokeThrough(0, 3);
  StrokeThrough(3, 3);
  EXPECT_FALSE(Answered());
  StrokeThrough(0, 6);
  EXPECT_TRUE(Answered());
}

TEST_F(GameplayGameTest, AFastStrokeCountsEveryMarkerItPassedOver) {
  // Eight markers need 5. If only the pointer's position in each frame counted, this stroke would
  // touch just the two end markers and fail.
  Open({RowLevel("row", 8)});
  // One frame's move from the first marker to the last sweeps over all eight.
  Stroke({Marker(0), Marker(7)});
  EXPECT_TRUE(Answered());
}

TEST_F(GameplayGameTest, ASolvedLevelReportsSavesAndAsksForTheLevelEndAd) {
  Open({RowLevel("a", 4), RowLevel("b", 4), RowLevel("c", 4)});
  host.prefs().SetInt("game_level", 7);
  host.prefs().SetInt("current_level", 1);
  // Loads again from the values just stored, which are independent of each other: 7 is the number
  // shown and reported, 1 is the catalogue position and selects "b". The line clear after it drops
  // the "Start" reports of both loads.
  g.game->LoadLevel();
  hub.lines.clear();
  EXPECT_EQ(g.hud->levelText->text, "Level 07");

  StrokeThrough(0, 3);
  // The two reports carry different numbers: "Complete" has the level just solved, the ad request
  // the one that follows it.
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"Complete 7", "LevelEndAds 8"}));
  EXPECT_EQ(Pref("game_level", 1), 8);  // saved before Next is pressed
  EXPECT_EQ(Pref("current_level", 0), 2);

  host.Seconds(1.2f);
  ASSERT_TRUE(g.hud->nextButton->Click());
  host.Frame();
  EXPECT_EQ(hub.lines.back(), "Start 8");
  EXPECT_EQ(g.hud->levelText->text, "Level 08");
  EXPECT_EQ(g.board->questionImage->sprite.name, "c_question");
  EXPECT_FALSE(Answered());
  EXPECT_TRUE(g.draw->isActive);
}

TEST_F(GameplayGameTest, TheLastLevelWrapsTheCatalogueButNotTheLevelNumber) {
  std::vector<LevelData> levels;
  for (int i = 0; i < 30; ++i) levels.push_back(RowLevel("l" + std::to_string(i), 2));
  // A matching pair for 30 levels: number 30 belongs to index 29. After the solve the index goes
  // from 29 to 30 and wraps to 0, while the number simply grows to 31.
  host.prefs().SetInt("game_level", 30);
  host.prefs().SetInt("current_level", 29);
  Open(levels);
  EXPECT_EQ(g.board->questionImage->sprite.name, "l29_question");
  StrokeThrough(0, 2);
  EXPECT_EQ(Pref("current_level", -1), 0);
  EXPECT_EQ(Pref("game_level", -1), 31);
  host.Seconds(1.2f);
  g.hud->nextButton->Click();
  host.Frame();
  EXPECT_EQ(g.hud->levelText->text, "Level 31");
  EXPECT_EQ(g.board->questionImage->sprite.name, "l0_question");
}

TEST_F(GameplayGameTest, AStoredIndexOutsideTheCatalogueRestartsItAndKeepsTheLevelNumber) {
  // The first index past the end, one further out, and one below zero. Each is replaced by 0 in
  // the store as well as on the board, so the next start reads a valid index.
  for (int stored : {3, 7, -1}) {
    SCOPED_TRACE(stored);
    host.prefs().SetInt("game_level", 12);
    host.prefs().SetInt("current_level", stored);
    engine::LogCapture log;
    host.engine.screens().UnloadAll();
    Open({RowLevel("a", 2), RowLevel("b", 2), RowLevel("c", 2)});
    EXPECT_EQ(g.board->questionImage->sprite.name, "a_question");
    EXPECT_EQ(Pref("current_level", -1), 0);
    EXPECT_EQ(Pref("game_level", -1), 12);
    EXPECT_EQ(g.hud->levelText->text, "Level 12");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "outside the 3 levels"));
  }
}

TEST_F(GameplayGameTest, AHalfSavedLevelEndFromAnOlderBuildIsRepairedOnceWithAWarning) {
  // Builds that stored the two keys one after the other could be killed between them:
  // `game_level` counts the solve, `current_level` does not. Catalogue of 3 levels.
  struct Case {
    const char* what;
    int game;
    int index;  // -1: not stored
    int expected;
    bool warned;
  };
  const Case cases[] = {
      {"first solve cut short", 2, -1, 1, true},
      {"a later solve cut short", 5, 0, 1, true},
      {"the last level's solve cut short", 4, 2, 0, true},
      {"a consistent pair", 4, 0, 0, false},
      {"neither (set by hand, or another catalogue)", 8, 2, 2, false},
      {"an absent index later on is no tear", 4, -1, 0, false},
      {"a number stopped at the maximum", INT_MAX, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.engine.screens().UnloadAll();
    host.prefs().DeleteAll();
    host.prefs().SetInt("game_level", c.game);
    if (c.index >= 0) host.prefs().SetInt("current_level", c.index);
    const std::vector<LevelData> levels = {RowLevel("a", 2), RowLevel("b", 2), RowLevel("c", 2)};
    {
      engine::LogCapture log;
      Open(levels);
      // -1 is both the table's mark for "not stored" and the fallback of this read. A case without
      // a warning therefore also shows that loading did not write an index that was absent.
      EXPECT_EQ(Pref("current_level", -1), c.warned ? c.expected : c.index);
      EXPECT_EQ(g.board->questionImage->sprite.name,
                std::string(1, char('a' + c.expected)) + "_question");
      EXPECT_EQ(Pref("game_level", -1), c.game) << "the level number is the authority";
      EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "half-saved level end"), c.warned);
    }
    // Stored: the next start finds a quiet pair.
    host.engine.screens().UnloadAll();
    // A second capture, made after the first has gone out of scope, so that it is judged only on
    // what the reopening logs and not on the warning from the repair.
    engine::LogCapture log;
    Open(levels);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "half-saved"));
    EXPECT_EQ(g.board->questionImage->sprite.name,
              std::string(1, char('a' + c.expected)) + "_question");
  }
}

TEST_F(GameplayGameTest, TheLevelNumberStopsAtTheLargestStoredValue) {
  // One more than this would overflow an int, so the solve leaves the number where it is and both
  // hub reports carry the same value. The index still advances from 0 to 1, so play goes on to
  // "b".
  host.prefs().SetInt("game_level", INT_MAX);
  host.prefs().SetInt("current_level", 0);
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  EXPECT_EQ(g.hud->levelText->text, "Level 2147483647");
  hub.lines.clear();
  StrokeThrough(0, 2);
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"Complete 2147483647", "LevelEndAds 2147483647"}));
  EXPECT_EQ(Pref("game_level", 0), INT_MAX);
  EXPECT_EQ(Pref("current_level", -1), 1);
  host.Seconds(1.2f);
  ASSERT_TRUE(g.hud->nextButton->Click());
  host.Frame();
  EXPECT_EQ(g.hud->levelText->text, "Level 2147483647");
  EXPECT_EQ(g.board->questionImage->sprite.name, "b_question");
}

TEST_F(GameplayGameTest, AStoredLevelNumberBelowOneCountsAsMissing) {
  for (int stored : {0, -5, INT_MIN}) {
    SCOPED_TRACE(stored);
    host.engine.screens().UnloadAll();
    host.prefs().SetInt("game_level", stored);
    host.prefs().SetInt("current_level", 1);
    hub.lines.clear();
    engine::LogCapture log;
    Open({RowLevel("a", 2), RowLevel("b", 2), RowLevel("c", 2)});
    EXPECT_EQ(g.hud->levelText->text, "Level 01");
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"Start 1"}));
    EXPECT_EQ(Pref("game_level", 0), 1);
    // Number 1 would normally go with index 0, but correcting the number does not touch the index,
    // so the player stays on "b" under the caption "Level 01".
    EXPECT_EQ(Pref("current_level", -1), 1) << "the index stays";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is below 1"));
  }
}

// A store whose disk can be made to refuse writes, and which records each commit.
class RefusingStore final : public engine::Preferences {
 public:
  bool refusing = false;
  std::map<std::string, int, std::less<>> disk;
  std::vector<std::vector<std::string>> commits;  // the keys of each commit

 protected:
  // A refused write throws before anything is recorded, so neither `disk` nor `commits` changes.
  // An accepted call adds one list holding all its keys, which lets a test tell one write of two
  // keys from two writes of one.
  void StoreInts(std::span<const IntEntry> entries) override {
    // The second text is the reason that reaches the player: the notice reads "Progress could not
    // be saved: disk full".
    if (refusing) throw engine::PreferencesWriteError("prefs.db: cannot write", "disk full");
    commits.emplace_back();
    for (const IntEntry& e : entries) {
      disk[std::string(e.key)] = e.value;
      commits.back().emplace_back(e.key);
    }
  }
  void EraseKey(std::string_view key) override { disk.erase(std::string(key)); }
  void EraseAll() override { disk.clear(); }
};

struct GameplaySaveTest : GameplayScreenFixture {
  // The host takes ownership of the store; `store` is only a view of it, valid as long as the host
  // lives. The cast holds because the host's preferences are the very object passed in here.
  GameplaySaveTest() : GameplayScreenFixture(std::make_unique<RefusingStore>()) {
    store = static_cast<RefusingStore*>(&host.prefs());
  }
  void Notice(const std::string& text) { toasts.push_back(text); }

  RefusingStore* store = nullptr;
  std::vector<std::string> toasts;  // what the player was told
  // Declared after `toasts`, so the listener is disconnected before the list it writes to is
  // destroyed.
  engine::Connection notices{
      PrefsSave::OnNotSaved,
      engine::Event<const std::string&>::Listener::Bind<&GameplaySaveTest::Notice>(this)};
  HubLog hub;
};

TEST_F(GameplaySaveTest, ALevelEndStoresBothProgressKeysInOneCommit) {
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  // Drops whatever the opening wrote, so the count below covers the level end alone. One commit
  // for both keys means a kill can't leave the number advanced and the index behind.
  store->commits.clear();
  StrokeThrough(0, 2);
  ASSERT_EQ(store->commits.size(), 1u);
  EXPECT_EQ(store->commits[0], (std::vector<std::string>{"game_level", "current_level"}));
  EXPECT_EQ(store->disk["game_level"], 2);
  EXPECT_EQ(store->disk["current_level"], 1);
}

TEST_F(GameplaySaveTest, AFailedSaveIsToldKeptAndWrittenAtPause) {
  Open({RowLevel("a", 2), RowLevel("b", 2), RowLevel("c", 2)});
  store->refusing = true;
  hub.lines.clear();
  engine::LogCapture log;
  StrokeThrough(0, 2);
  // The solve happened: it is reported, and the level-end ad is asked for.
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"Complete 1", "LevelEndAds 2"}));
  EXPECT_EQ(toasts, (std::vector<std::string>{"Progress could not be saved: disk full"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "progress not saved"));
  EXPECT_FALSE(store->disk.contains("game_level"));
  EXPECT_TRUE(host.prefs().HasUnsavedChanges());

  // Next goes on to the next level: the progress stayed in memory.
  host.Seconds(1.2f);
  ASSERT_TRUE(g.hud->nextButton->Click());
  host.Frame();
  EXPECT_EQ(g.hud->levelText->text, "Level 02");
  EXPECT_EQ(g.board->questionImage->sprite.name, "b_question");

  // Pausing with the disk still refusing keeps it unsaved; once space returns it is written.
  host.engine.SetPaused(true);
  EXPECT_TRUE(host.prefs().HasUnsavedChanges());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "preferences still unsaved"));
  // The game has to resume before it can be paused again; the second pause, with the disk
  // accepting writes, is the one that stores the progress.
  host.engine.SetPaused(false);
  store->refusing = false;
  host.engine.SetPaused(true);
  EXPECT_FALSE(host.prefs().HasUnsavedChanges());
  EXPECT_EQ(store->disk["game_level"], 2);
  EXPECT_EQ(store->disk["current_level"], 1);
}

TEST_F(GameplaySaveTest, UnsavedProgressGoesWithTheNextWriteOrAtQuit) {
  Open({RowLevel("a", 2), RowLevel("b", 2), RowLevel("c", 2)});
  store->refusing = true;
  StrokeThrough(0, 2);
  store->refusing = false;
  store->commits.clear();
  host.prefs().SetInt("setting_data_sound", 0);  // any later write carries it
  ASSERT_EQ(store->commits.size(), 1u);
  // The sound setting plus the two progress keys left over from the refused save, all in a single
  // commit.
  EXPECT_EQ(store->commits[0].size(), 3u);
  EXPECT_EQ(store->disk["game_level"], 2);

  host.Seconds(1.2f);
  ASSERT_TRUE(g.hud->nextButton->Click());
  host.Frame();
  store->refusing = true;
  StrokeThrough(0, 2);
  // One notice for each refused level end: the first solve and this one.
  EXPECT_EQ(toasts.size(), 2u);
  store->refusing = false;
  host.engine.Quit();
  EXPECT_EQ(store->disk["game_level"], 3);
  EXPECT_EQ(store->disk["current_level"], 2);
}

TEST_F(GameplayGameTest, TheCompleteMenuComesOnRealTimeAndNextPopsThenPulses) {
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  StrokeThrough(0, 2);
  host.engine.SetTimeScale(0);  // an open ad stops the game clock, not the menu's timer
  host.Seconds(0.25f);
  EXPECT_TRUE(Shown(g.hud->hintButton));
  EXPECT_FALSE(Shown(g.hud->nextButton));
  host.Seconds(0.05f);  // 0.3 s after the solve
  EXPECT_FALSE(Shown(g.hud->hintButton));
  EXPECT_TRUE(g.hud->doneIcon->activeSelf());
  EXPECT_TRUE(Shown(g.hud->nextButton));
  EXPECT_TRUE(Shown(g.hud->confetti));
  EXPECT_TRUE(g.hud->confetti->isPlaying());
  EXPECT_EQ(g.hud->nextButton->node().localScale(), 0.0f);

  host.engine.SetTimeScale(1);
  engine::Node& next = g.hud->nextButton->node();
  // Next is already active but at scale 0, so for this half second the player sees no button
  // although the menu is up.
  host.Seconds(0.5f);  // the pop waits half a second
  EXPECT_NEAR(next.localScale(), 0.0f, 1e-4f);
  float peak = 0;
  for (int i = 0; i < 18; ++i) {  // 0.3 s of out-back: it overshoots, then settles on 1
    host.Frame();
    peak = std::max(peak, next.localScale());
  }
  EXPECT_GT(peak, 1.0f);
  EXPECT_NEAR(next.localScale(), 1.0f, 1e-5f);
  // After the pop the pulse takes one second up to 1.1 and one second back to 1. The half second
  // that follows finds the scale between the two, which shows that the pulse repeats.
  host.Seconds(1.0f);
  EXPECT_NEAR(next.localScale(), 1.1f, 1e-4f);
  host.Seconds(1.0f);
  EXPECT_NEAR(next.localScale(), 1.0f, 1e-4f);
  host.Seconds(0.5f);
  EXPECT_GT(next.localScale(), 1.0f);
  EXPECT_LT(next.localScale(), 1.1f);

  // Next: a new level, and Setup stops the pulse at scale 0.
  ASSERT_TRUE(g.hud->nextButton->Click());
  host.Frame();
  EXPECT_FALSE(Shown(g.hud->nextButton));
  EXPECT_EQ(next.localScale(), 0.0f);
  // Setting the scale to 0 would not be enough: a pulse still running would write its own scale
  // again on a later frame.
  EXPECT_FALSE(host.engine.tweens().IsTweening(&next));
  EXPECT_TRUE(Shown(g.hud->hintButton));
  EXPECT_FALSE(g.hud->doneIcon->activeSelf());
  EXPECT_FALSE(Shown(g.hud->confetti));
}

// The pointer on a button is the button's: pressing Hint, or a button lying over a marker,
// clicks it and starts no stroke, so no marker is touched and the board stays as it was.
TEST_F(GameplayGameTest, APressOnAButtonClicksItAndDrawsNothingOnTheBoard) {
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  hub.lines.clear();
  int strokes = 0;
  const engine::Connection started(g.draw->OnDrawStartEvent,
                                   engine::Event<>::Listener::From([&strokes] { ++strokes; }));
  // A one-unit button centred on the first marker, so a press there has both a button and a marker
  // under it.
  engine::Node& cover = g.hud->node().CreateChild("Cover");
  cover.SetLocalPosition({Marker(0).x, Marker(0).y, 0});
  cover.SetSize({1, 1});
  int covered = 0;
  cover.AddComponent<engine::Button>().onClick.Subscribe([&covered] { ++covered; });
  host.Frame();

  const auto hint = engine::PointerButtons::CentreOf(host.engine, *g.hint);
  ASSERT_TRUE(hint.has_value());
  for (const Vec2 at : {*hint, ToScreen(Marker(0))}) {
    host.input.Down(at);
    host.Frame();
    host.input.Up();
    host.Frame();
  }
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"log button show_hint"}));
  EXPECT_EQ(covered, 1);
  EXPECT_EQ(strokes, 0);
  EXPECT_EQ(g.game->pointCount, 0);
  EXPECT_EQ(ShownMarkers(), 2);
  EXPECT_FALSE(Shown(g.cursor));

  // A stroke that begins beside the button still draws and solves.
  Stroke({{Marker(0).x - 1.5f, Marker(0).y}, Marker(0), Marker(1)});
  // The path starts 1.5 units left of the marker, one unit outside the button's edge, and then
  // crosses the button. Where the press begins decides who gets it, so the whole stroke draws and
  // touches both markers.
  EXPECT_EQ(strokes, 1);
  EXPECT_TRUE(Answered());
}

TEST_F(GameplayGameTest, NextIsIgnoredUntilTheMenuShowsIt) {
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  EXPECT_FALSE(g.hud->nextButton->Click());
  StrokeThrough(0, 2);
  EXPECT_FALSE(g.hud->nextButton->Click());
  host.Seconds(0.3f);
  // Click is called directly, so it works as soon as the menu shows the button, even though its
  // scale is still 0 at this moment.
  EXPECT_TRUE(g.hud->nextButton->Click());
}

TEST_F(GameplayGameTest, AGrantedHintFadesTheMarkersInAndRemovesTheButton) {
  FakeAds ads;
  // Four markers need 3, which is why the stroke further down that solves this level touches
  // three.
  Open({RowLevel("a", 4), RowLevel("b", 4)});
  hub.lines.clear();
  ASSERT_TRUE(g.hud->hintButton->Click());
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"log button show_hint"}));
  EXPECT_EQ(ads.asked, (std::vector<AdsType>{AdsType::REWARDED}));
  EXPECT_FALSE(g.hud->hintButton->interactable);
  EXPECT_FALSE(g.hud->hintButton->Click());  // no second request while one is out

  ads.Answer(true);
  // The answer makes the button usable again and then hides it: a granted hint has nothing more to
  // offer on this level, and the next load only has to show it.
  EXPECT_TRUE(g.hud->hintButton->interactable);
  EXPECT_FALSE(Shown(g.hud->hintButton));
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"log button show_hint", "log hint_success: 1",
                                                 "log ad_rewarded_shohint"}));
  host.Seconds(0.1f);
  for (auto* m : g.board->currentPoints) EXPECT_EQ(m->alpha(), 1.0f);

  // The next level hides the markers again and gives the button back.
  StrokeThrough(0, 3);
  host.Seconds(1);
  g.hud->nextButton->Click();
  host.Frame();
  EXPECT_TRUE(Shown(g.hud->hintButton));
  for (auto* m : g.board->currentPoints) EXPECT_EQ(m->alpha(), 0.0f);
}

TEST_F(GameplayGameTest, ARefusedHintGivesTheButtonBackAndShowsNothing) {
  FakeAds ads;
  Open({RowLevel("a", 4)});
  g.hud->hintButton->Click();
  ads.Answer(false);
  EXPECT_TRUE(g.hud->hintButton->interactable);
  EXPECT_TRUE(Shown(g.hud->hintButton));
  // Far longer than the 0.1 s in which a granted hint becomes fully visible, so a fade started by
  // mistake would show up here.
  host.Seconds(0.5f);
  for (auto* m : g.board->currentPoints) EXPECT_EQ(m->alpha(), 0.0f);
  EXPECT_EQ(std::count(hub.lines.begin(), hub.lines.end(), "log hint_success: 1"), 0);
}

TEST_F(GameplayGameTest, WithNoAdSystemTheHintButtonComesBackOnTheNextLevel) {
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  // Nobody listens for the ad request, so no answer ever comes back to re-enable the button.
  // Loading the next level has to do that by itself.
  g.hud->hintButton->Click();
  EXPECT_FALSE(g.hud->hintButton->interactable);
  StrokeThrough(0, 2);
  host.Seconds(1);
  g.hud->nextButton->Click();
  host.Frame();
  EXPECT_TRUE(Shown(g.hud->hintButton));  // never dead for the run
  EXPECT_TRUE(g.hud->hintButton->interactable);
}

TEST_F(GameplayGameTest, TheHintTakesNoPressOnceTheLevelIsSolved) {
  FakeAds ads;
  Open({RowLevel("a", 2), RowLevel("b", 2)});
  StrokeThrough(0, 2);  // solved; the complete menu comes 0.3 s later
  // Hint is still on screen during the 0.3 s before the menu replaces it, so being disabled is
  // what keeps a late press from asking for an ad.
  EXPECT_FALSE(g.hud->hintButton->interactable);
  EXPECT_FALSE(g.hud->hintButton->Click());
  EXPECT_EQ(std::count(hub.lines.begin(), hub.lines.end(), "log button show_hint"), 0);
}

TEST_F(GameplayGameTest, AHintAnsweredAfterTheScreenWentAwayDoesNothing) {
  FakeAds ads;
  Open({RowLevel("a", 2)});
  g.hud->hintButton->Click();
  host.engine.screens().UnloadAsync(app::kGameplayScreen);
  host.Frame();
  ASSERT_FALSE(host.engine.screens().IsLoaded(app::kGameplayScreen));
  hub.lines.clear();
  ads.Answer(true);
  // The ad system still holds the callback after the screen is gone. The ad's own log line is
  // sent, but no "hint_success" follows. Only the hub is checked, since the pointers in `g` belong
  // to the unloaded screen.
  EXPECT_EQ(hub.lines, (std::vector<std::string>{"log ad_rewarded_shohint"}));
}

TEST_F(GameplayGameTest, AHintAnswerAfterTheLevelChangedDoesNothing) {
  FakeAds ads;
  // With no index stored, play starts at "a" as level 4, and the solve moves on to "b" as level 5.
  // That is the number a hint wrongly given to the new level would log, and the three markers
  // confirm that "b" is on the board.
  host.prefs().SetInt("game_level", 4);
  Open({RowLevel("a", 2), RowLevel("b", 3)});
  g.hud->hintButton->Click();
  StrokeThrough(0, 2);
  host.Seconds(1);
  g.hud->nextButton->Click();
  host.Frame();
  hub.lines.clear();
  ads.Answer(true);
  EXPECT_EQ(std::count(hub.lines.begin(), hub.lines.end(), "log hint_success: 5"), 0);
  host.Seconds(0.1f);
  ASSERT_EQ(g.board->currentPoints.size(), 3u);
  for (auto* m : g.board->currentPoints) EXPECT_EQ(m->alpha(), 0.0f);
  // The new level's Hint is untouched by the old answer: shown and usable.
  EXPECT_TRUE(Shown(g.hud->hintButton));
  EXPECT_TRUE(g.hud->hintButton->interactable);
}

TEST_F(GameplayGameTest, TheAuthoringOverrideAppliesOnlyInsideTheEditor) {
  struct Case {
    bool editor;
    bool isDebug;
    int debugLevel;
    const char* question;
    int gameLevel;
  };
  const Case cases[] = {
      {true, true, 3, "c_question", 3},   // the override
      {false, true, 3, "a_question", 1},  // a device build ignores it
      {true, false, 3, "a_question", 1},  // switched off
      {true, true, 0, "a_question", 1},   // levels count from 1: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question + std::to_string(c.debugLevel) + (c.editor ? " editor" : ""));
    host.engine.screens().UnloadAll();
    // The override stores its level number, so without this the 3 from the first case would carry
    // into the cases that expect level 1.
    host.prefs().DeleteAll();
    host.services.device.SetEditor(c.editor);
    const std::vector<LevelData> levels = {RowLevel("a", 2), RowLevel("b", 2), RowLevel("c", 2)};
    // Open can't be used here: it runs the first frame, in which the level loads, right after
    // building. The two debug fields must be set before that frame to have an effect.
    host.engine.screens().Register(app::kGameplayScreen, [&](engine::Screen& s) {
      g = app::BuildGameplayScreen(s, levels);
      g.game->isDebug = c.isDebug;
      g.game->debugLevel = c.debugLevel;
    });
    host.engine.screens().LoadNow(app::kGameplayScreen);
    host.Frame();
    // `debugLevel` counts from 1, so 3 selects index 2, "c", and also becomes the stored level
    // number.
    EXPECT_EQ(g.board->questionImage->sprite.name, c.question);
    EXPECT_EQ(Pref("game_level", 1), c.gameLevel);
  }
}

}  // namespace
}  // namespace gameplay_test
