// The engine: owns the clocks, the screens and everything that runs per frame.
// The host (a back end) owns time and input: it calls Frame(realDelta) and fills the
// input through an InputSource. One frame runs, in this order:
//   1 clocks   2 input (presses on buttons go to the buttons: pointer_buttons.h)
//   3 start   4 update   5 routines and delayed calls   6 tweens   7 contacts
//   8 main-thread dispatcher   9 screen operations   10 render
// Destruction requested during a step happens at the end of that step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/dispatcher.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/pointer_buttons.h"
#include "engine/routine.h"
#include "engine/screens.h"
#include "engine/services.h"

namespace engine {

class TweenService;
class ContactDetector;
class Preferences;
class CircleCollider;

// A template makes a subtree under the given parent and returns its root.
using Template = std::function<Node&(Node& parent)>;

enum class SleepTimeout { SystemSetting, NeverSleep };

// Runtime options that a game sets at start and a back end honours.
struct AppSettings {
  int targetFrameRate = -1;
  SleepTimeout sleepTimeout = SleepTimeout::SystemSetting;
};

struct Display {
  int width = 540;  // pixels
  int height = 960;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(Engine& engine) = 0;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void Frame(float realDelta);

  // Frame scheduling, for a host that sleeps while nothing is due (the desktop host; the
  // headless one runs every frame it is asked for). Real seconds from now until the engine
  // next has something to do: 0 when the next frame has work (the last frame did any: a
  // start, input, a routine or delayed call that ran, a tween, a dispatched step, a screen
  // operation; a routine waits for the next frame or a condition; a shown component's Update
  // runs every frame, see Component::SetUpdateEveryFrame), the time until the earliest
  // routine wait, delayed call or tween delay ends otherwise (game-clock waits through the
  // time scale), infinity when only something from outside (input, a step posted to the
  // dispatcher, the app's lifecycle) can give it work. Running frames more often than this
  // changes nothing; running them less often would.
  //
  // With `ambientSeconds` above 0 a host samples ambient motion less often: when the last
  // frame's only work was endless tweens moving (a pulse that loops for ever; no input, start,
  // routine, delayed call, finite tween, dispatched step or screen operation), those tweens are
  // due `ambientSeconds` from now instead of at once, and everything else keeps its own due
  // time. Game time is not touched: the next frame advances the clocks by all the time that
  // passed, and a tween's value depends on its clock alone.
  double IdleSeconds(double ambientSeconds = 0) const;
  // Makes IdleSeconds 0 until the next frame ran: something outside the frame changed the
  // game (a click the host delivered, a resume), or a component wants one more frame.
  void RequestFrame() { frameRequested_ = true; }

  const Clock& clock() const { return clock_; }
  float time() const { return static_cast<float>(clock_.time); }
  float realTime() const { return static_cast<float>(clock_.realTime); }
  float deltaTime() const { return clock_.deltaTime; }
  float timeScale() const { return clock_.timeScale; }
  void SetTimeScale(float scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
  std::uint64_t frameCount() const { return clock_.frameCount; }

  Input& input() { return input_; }
  PointerButtons& pointerButtons() { return pointerButtons_; }
  void SetInputSource(InputSource* source) { inputSource_ = source; }
  AppSettings& app() { return app_; }
  Display& display() { return display_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  TweenService& tweens() { return *tweens_; }
  ContactDetector& contacts() { return *contacts_; }
  ScreenManager& screens() { return screens_; }
  RoutineScheduler& routines() { return routines_; }

  // Back-end services; each pointer may be null where a back end lacks the service. Read-only:
  // the host decides the set once, before the engine starts (HostCore::Bind).
  const Services& services() const { return services_; }
  Preferences& prefs();  // throws when no store is set
  void SetPreferences(Preferences* prefs) { prefs_ = prefs; }
  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }

  // Overlays that take the pointer from the game (an ad break, a full-screen ad) hold it here,
  // once per owner; while any holds it, the game's own use of the pointer (the drawing input)
  // ignores it. Buttons on the overlay still take presses through the pointer hit test.
  void SetPointerCapture(const void* owner, bool captured) {
    auto it = std::find(pointerCapturers_.begin(), pointerCapturers_.end(), owner);
    if (captured && it == pointerCapturers_.end()) pointerCapturers_.push_back(owner);
    if (!captured && it != pointerCapturers_.end()) pointerCapturers_.erase(it);
  }
  bool pointerCaptured() const { return !pointerCapturers_.empty(); }

  // App lifecycle, reaching every component's handlers in creation order. Pausing and
  // quitting then write the preferences that a failed save left unsaved
  // (Preferences::RetryUnsaved); failing again is logged as an error.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  // Makes a template's subtree; its components wake after the whole template ran.
  Node& Instantiate(const Template& make, Node& parent);
  // Components created between Begin and End wake (Awake) together at End.
  void BeginCreation() { ++creationDepth_; }
  void EndCreation();

  void Destroy(Node& node);
  std::size_t ComponentCount() const;
  // Finds a node across loaded screens by "screen/root/child" path.
  Node* FindNode(std::string_view path) const;

  // Observers of the frame for tools (bot driver, tests); called at the frame's end.
  std::function<void()> onFrameEnd;

 private:
  friend class HostCore;  // binds the services, before the start
  void SetServices(const Services& services) { services_ = services; }

  friend void RegisterComponent(Engine&, Component&);
  friend class Component;
  friend class Node;
  friend class Screen;
  friend class ScreenManager;
  friend class CircleCollider;

  struct Invocation {
    Component* owner;
    std::string name;
    double until;
    std::uint64_t frame;
    std::function<void()> call;
    bool cancelled = false;
  };

  void Register(Component& component);
  void Wake(Component& component);
  bool RunStarts();  // true when a Start ran
  void RunUpdates();
  bool RunInvocations();  // true when a call ran
  void StepContacts();
  void FlushDestroys();
  void RetryUnsavedPreferences();
  void DestroyNow(Node& node);
  void TearDown(Component& component);
  void OnHidden(Node& node);  // a subtree left the hierarchy's shown state
  void CompactComponents();

  Clock clock_;
  Input input_;
  InputSource* inputSource_ = nullptr;
  PointerButtons pointerButtons_;
  AppSettings app_;
  Display display_;
  Dispatcher dispatcher_;
  std::unique_ptr<TweenService> tweens_;
  std::unique_ptr<ContactDetector> contacts_;
  RoutineScheduler routines_;
  ScreenManager screens_;
  Services services_;
  Preferences* prefs_ = nullptr;
  Renderer* renderer_ = nullptr;

  std::vector<Component*> components_;  // creation order; null once destroyed
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingAwake_;
  std::vector<CircleCollider*> colliders_;
  std::vector<Invocation> invocations_;
  std::vector<Node*> pendingDestroy_;
  std::vector<const void*> pointerCapturers_;
  int creationDepth_ = 0;
  int walking_ = 0;
  bool componentsDirty_ = false;
  bool worked_ = true;  // the last frame did something that a next frame may react to
  bool ambientOnly_ = false;  // ... and all it did was move endless tweens
  bool frameRequested_ = false;
  bool paused_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine
