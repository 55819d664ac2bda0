/*
 * Runs the frame loop and the life cycle of nodes and components. Frame samples input, then runs
 * its steps in a fixed order, and IdleSeconds afterwards tells a host how long it may sleep.
 * Component handlers run behind Guarded, so a throwing one does not stop the rest. While walking_
 * is above zero, Destroy only queues; the queue is flushed between steps. Torn-down components
 * leave null holes in the lists, so loops by index stay valid until CompactComponents closes them
 * late in the frame.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/collider.h"
#include "engine/contacts.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/tween.h"

namespace engine {

namespace {

// Every handler runs behind this boundary: an error ends that handler, is logged
// with its message, and the frame goes on.
template <class F>
void Guarded(const char* what, const Component& c, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " failed on '" + c.node().name() + "': " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed on '" + c.node().name() + "'");
  }
}

// Clears matching entries without changing the list's length, so a loop by index elsewhere keeps
// its place. Readers must therefore skip nulls.
template <class T>
void NullOut(std::vector<T*>& list, const T* item) {
  for (auto& p : list)
    if (p == item) p = nullptr;
}

}  // namespace

void RegisterComponent(Engine& engine, Component& component) { engine.Register(component); }

Engine::Engine()
    : tweens_(std::make_unique<TweenService>()),
      contacts_(std::make_unique<ContactDetector>()),
      routines_(clock_),
      screens_(*this) {}

// Unloading happens in the body because TearDown and OnDestroy use tweens, routines and contacts,
// and members live until the body ends. The flush takes nodes that handlers queued meanwhile.
Engine::~Engine() {
  screens_.UnloadAll();
  FlushDestroys();
}

Preferences& Engine::prefs() {
  if (!prefs_) throw std::logic_error("no preferences store is set on the engine");
  return *prefs_;
}

// --- the frame ---------------------------------------------------------------------

void Component::Update() { baseUpdate_ = true; }

void Engine::Frame(float realDelta) {
  if (!(realDelta >= 0)) realDelta = 0;  // also catches NaN
  clock_.Advance(realDelta);

  // Kept from before the poll, so held, position and acceleration can be compared with the new
  // sample. The flags down, up and back last one frame and are cleared first.
  const Vec2 pointerWas = input_.pointer.position;
  const bool heldWas = input_.pointer.held;
  const Vec3 accelerationWas = input_.acceleration;
  input_.pointer.down = false;
  input_.pointer.up = false;
  input_.back = false;
  if (inputSource_) inputSource_->Poll(input_);
  const PointerState& pointer = input_.pointer;
  bool worked = frameRequested_ || input_.back || pointer.down || pointer.up ||
                pointer.held != heldWas ||
                pointer.position.x != pointerWas.x || pointer.position.y != pointerWas.y ||
                input_.acceleration.x != accelerationWas.x ||
                input_.acceleration.y != accelerationWas.y ||
                input_.acceleration.z != accelerationWas.z || !dispatcher_.Empty() ||
                screens_.busy();
  // Cleared before the steps run, so a request made by a handler during this frame survives and
  // asks for the next one.
  frameRequested_ = false;
  // Whether the only work is endless tweens that were already moving (ambient motion), and
  // whether a start, a routine or a delayed call ran, which is work of its own.
  bool ambient = false, ranWork = false;
  if (!worked && tweens_->ActiveCount() > 0) {
    // A tween that animates, or whose delay ends within this frame, works in it.
    const auto due = tweens_->SecondsUntilDue();
    // Index 0 is game time and index 1 real time. With a delta of 0.016 and a tween due in 0.5 s,
    // nothing is due and the frame does not count as work.
    worked = due[0] <= clock_.deltaTime || due[1] <= clock_.realDeltaTime;
    if (worked) {
      // Asks again without the endless tweens already moving. If nothing else falls within this
      // frame, they were the sole reason it worked.
      const auto firm = tweens_->SecondsUntilDue(/*countMovingEndless=*/false);
      ambient = !(firm[0] <= clock_.deltaTime || firm[1] <= clock_.realDeltaTime);
    }
  }

  // Wraps each step so that destruction requested inside it waits until its body has returned, yet
  // is finished before the next step starts.
  auto step = [this](auto&& body) {
    ++walking_;
    body();
    --walking_;
    FlushDestroys();
  };
  step([&] { pointerButtons_.Route(*this, input_.pointer); });
  step([&] {
    // Starts come before updates, so a component whose node is shown can get Start and its first
    // Update in the same frame.
    if (RunStarts()) worked = ranWork = true;
  });
  step([&] { RunUpdates(); });
  step([&] {
    if (routines_.Step() > 0) worked = ranWork = true;
    if (RunInvocations()) worked = ranWork = true;
  });
  step([&] { tweens_->Advance(clock_.deltaTime, clock_.realDeltaTime); });
  // Placed after updates, routines and tweens, so contacts are tested at the positions those steps
  // produced.
  step([&] { StepContacts(); });
  step([&] { dispatcher_.Drain(); });
  step([&] { screens_.Advance(); });
  CompactComponents();
  worked_ = worked;
  ambientOnly_ = ambient && !ranWork;
  if (renderer_) renderer_->Render(*this);
  if (onFrameEnd) onFrameEnd();
}

// Returns the real seconds until the next frame is needed: 0 means at once, infinity means nothing
// is scheduled. With ambientSeconds at 0 or below, moving endless tweens count as ordinary work.
double Engine::IdleSeconds(double ambientSeconds) const {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const bool sampled = ambientSeconds > 0;  // endless tweens that move are due in ambientSeconds
  if ((worked_ && !(sampled && ambientOnly_)) || frameRequested_ || !dispatcher_.Empty() ||
      screens_.busy())
    return 0;
  // A component on a hidden node does not keep the host awake, because RunStarts would merely put
  // it back in the queue.
  for (const Component* c : pendingStart_)
    if (c && !c->destroyed_ && c->awoken_ && c->node().activeInHierarchy()) return 0;
  for (const Component* c : components_)
    if (c && c->started_ && !c->destroyed_ && c->updateEveryFrame() &&
        c->node().activeInHierarchy())
      return 0;
  double game = kNever, real = kNever;
  if (!routines_.SecondsUntilDue(game, real)) return 0;
  for (const Invocation& inv : invocations_) {
    if (inv.cancelled) continue;
    if (inv.frame >= clock_.frameCount) return 0;  // made in the last frame: due from the next
    game = std::min(game, inv.until - clock_.time);
  }
  const auto tweens = tweens_->SecondsUntilDue(!sampled);
  game = std::min(game, tweens[0]);
  real = std::min(real, tweens[1]);
  if (sampled && tweens_->ActiveCount() > 0) {
    // Endless tweens that move show a change in any frame: sampled every ambientSeconds (on
    // the game clock only while game time runs).
    const auto all = tweens_->SecondsUntilDue();
    // A clock has moving endless tweens when counting them gives 0 or less and leaving them out
    // gives more than 0.
    const bool gameMoves = all[0] <= 0 && tweens[0] > 0 && clock_.timeScale > 0;
    const bool realMoves = all[1] <= 0 && tweens[1] > 0;
    if (gameMoves || realMoves) real = std::min(real, ambientSeconds);
  }
  // Game seconds pass at the time scale; at 0 they never come.
  const double gameInReal = game == kNever || clock_.timeScale <= 0
                                ? kNever
                                : game / static_cast<double>(clock_.timeScale);
  // Both values are real seconds here: 1 game second at time scale 0.5 becomes 2, and against a
  // real wait of 1.5 the result is 1.5. An overdue call gives a negative value, returned as 0.
  const double due = std::min(gameInReal, real);
  return due > 0 ? due : 0;
}

bool Engine::RunStarts() {
  // Entries are compacted in place while walking. With [A hidden, B] and B's Start adding C, count
  // is 2, A moves to slot 0, keep is 1, and erasing slot 1 leaves [A, C].
  const std::size_t count = pendingStart_.size();
  std::size_t keep = 0;
  bool ran = false;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->destroyed_) continue;
    if (!c->awoken_ || !c->node().activeInHierarchy()) {
      pendingStart_[keep++] = c;  // starts once its node is shown
      continue;
    }
    // Set before the call, so a Start that throws is not tried again and the component still gets
    // updates.
    c->started_ = true;
    ran = true;
    Guarded("Start", *c, [&] { c->Start(); });
  }
  // Components created by Start handlers stay queued for the next frame.
  pendingStart_.erase(pendingStart_.begin() + keep, pendingStart_.begin() + count);
  return ran;
}

void Engine::RunUpdates() {
  // The count is fixed up front, so components added by an Update wait for a later frame. Indexing
  // is needed because such an addition may reallocate the list.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || c->destroyed_ || !c->node().activeInHierarchy()) continue;
    Guarded("Update", *c, [&] { c->Update(); });
  }
}

bool Engine::RunInvocations() {
  const std::size_t count = invocations_.size();
  bool any = false, ran = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (invocations_[i].cancelled) {
      any = true;
      continue;
    }
    // Both conditions must hold. A call made in frame 10 with 0 seconds is skipped while
    // frameCount is 10, so it cannot run in the frame that made it.
    if (clock_.frameCount <= invocations_[i].frame || clock_.time < invocations_[i].until)
      continue;
    // Marked before it runs, so it fires once even if it throws, and IsInvoking no longer counts
    // it from inside the call.
    invocations_[i].cancelled = true;
    any = ran = true;
    auto call = std::move(invocations_[i].call);  // the call may add invocations
    Component* owner = invocations_[i].owner;
    Guarded("Invoke", *owner, [&] { call(); });
  }
  // Erasing waits until the loop is over, since removing entries earlier would shift the indices
  // still to be visited.
  if (any)
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& inv) { return inv.cancelled; }),
                       invocations_.end());
  return ran;
}

void Engine::StepContacts() {
  for (CircleCollider* col : colliders_) {
    if (!col) continue;
    const bool enabled = !col->destroyed_ && col->node().activeInHierarchy();
    if (enabled != col->wasEnabled_) {
      // Must precede SetPosition: enabling a moving collider marks it pathless, so one shown again
      // is not swept from where it was hidden.
      contacts_->SetEnabled(col->id_, enabled);
      col->wasEnabled_ = enabled;
    }
    if (!enabled) continue;
    const Vec3 p = col->node().WorldPosition();
    contacts_->SetPosition(col->id_, p.x, p.y);
  }
  // The owners stay alive throughout, because a node destroyed by a handler is only queued while
  // the frame's step holds walking_ up. Both nodes are told, the moving side first.
  contacts_->Step([](const ContactBegin& c) {
    auto* a = static_cast<CircleCollider*>(c.ownerA);
    auto* b = static_cast<CircleCollider*>(c.ownerB);
    Node& na = a->node();
    Node& nb = b->node();
    // The size is read again each round because a handler may add components to this node and
    // reallocate the list.
    for (std::size_t i = 0; i < na.components_.size(); ++i) {
      Component& comp = *na.components_[i];
      if (comp.destroyed_ || !comp.awoken_) continue;
      Guarded("OnContactBegin", comp, [&] { comp.OnContactBegin(nb); });
    }
    for (std::size_t i = 0; i < nb.components_.size(); ++i) {
      Component& comp = *nb.components_[i];
      if (comp.destroyed_ || !comp.awoken_) continue;
      Guarded("OnContactBegin", comp, [&] { comp.OnContactBegin(na); });
    }
  });
}

// --- creation and destruction ------------------------------------------------------------

void Engine::Register(Component& c) {
  components_.push_back(&c);
  pendingStart_.push_back(&c);
  // During a creation Awake is held back until the outermost EndCreation, so handlers can see the
  // other parts built with them.
  if (creationDepth_ > 0)
    pendingAwake_.push_back(&c);
  else
    Wake(c);
}

void Engine::Wake(Component& c) {
  // Set before the handler, so a component whose Awake throws still counts as awake and gets
  // OnDestroy later.
  c.awoken_ = true;
  Guarded("Awake", c, [&] { c.Awake(); });
}

void Engine::EndCreation() {
  // Only the outermost call goes on: with depth 2 the first call lowers it to 1 and returns.
  if (creationDepth_ == 0 || --creationDepth_ > 0) return;
  // An Awake may call Instantiate, whose own EndCreation walks this same list, wakes the rest and
  // clears it. Reading the size each round lets this loop then stop.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    if (c && !c->destroyed_ && !c->awoken_) Wake(*c);
  }
  pendingAwake_.clear();
}

Node& Engine::Instantiate(const Template& make, Node& parent) {
  BeginCreation();
  Node* made = nullptr;
  try {
    made = &make(parent);
  } catch (...) {
    // The depth has to be closed on failure too, or later components would stay queued and never
    // get Awake.
    EndCreation();
    throw;
  }
  EndCreation();
  return *made;
}

void Engine::Destroy(Node& node) {
  if (node.destroyRequested_) return;
  // A handler up the call stack may be using this node, so it is flagged and queued. The flag
  // makes repeated requests harmless.
  if (walking_ > 0) {
    node.destroyRequested_ = true;
    pendingDestroy_.push_back(&node);
    return;
  }
  DestroyNow(node);
  // OnDestroy handlers run with walking_ raised, so the nodes they destroyed are waiting in the
  // queue.
  FlushDestroys();
}

void Engine::FlushDestroys() {
  // Tested again each round, because destroying one node can queue others or drop queued
  // descendants.
  while (!pendingDestroy_.empty()) {
    Node* node = pendingDestroy_.back();
    pendingDestroy_.pop_back();
    // A node whose ancestor is also queued goes with it; DestroyNow drops it from the
    // queue when its subtree is destroyed first.
    DestroyNow(*node);
  }
}

void Engine::DestroyNow(Node& node) {
  // Destroy handlers that destroy other nodes queue them: nothing is freed while this
  // node's lists are walked.
  ++walking_;
  // Set here as well because children arrive by recursion, not through Destroy; a handler that now
  // asks to destroy this node is ignored.
  node.destroyRequested_ = true;
  while (!node.children_.empty()) DestroyNow(*node.children_.back());
  // Reached once the children are gone, so their OnDestroy handlers run before this node's.
  for (auto& c : node.components_) TearDown(*c);
  tweens_->Kill(&node);
  // The node is about to be freed, so a pointer left in the queue would make FlushDestroys destroy
  // it twice.
  NullOut(pendingDestroy_, &node);
  pendingDestroy_.erase(std::remove(pendingDestroy_.begin(), pendingDestroy_.end(), nullptr),
                        pendingDestroy_.end());
  // A node without a parent is a root, owned by its screen's list instead.
  auto& siblings = node.parent_ ? node.parent_->children_ : node.screen_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& n) { return n.get() == &node; });
  --walking_;
  if (it != siblings.end()) siblings.erase(it);  // frees the node and its components
}

void Engine::TearDown(Component& c) {
  if (c.destroyed_) return;
  routines_.StopAll(&c);
  for (auto& inv : invocations_)
    if (inv.owner == &c) inv.cancelled = true;
  tweens_->Kill(&c);
  // Pairs with Awake: a component that never woke gets no OnDestroy.
  if (c.awoken_) Guarded("OnDestroy", c, [&] { c.OnDestroy(); });
  c.destroyed_ = true;
  NullOut(components_, &c);
  NullOut(pendingStart_, &c);
  NullOut(pendingAwake_, &c);
  componentsDirty_ = true;
}

// Stops routines across the visible part of the subtree. A child switched off itself was hidden
// already and is passed over. Delayed calls are not cancelled, and RunInvocations still fires them
// on hidden nodes.
void Engine::OnHidden(Node& node) {
  for (auto& c : node.components_) routines_.StopAll(c.get());
  for (auto& child : node.children_)
    if (child->activeSelf_) OnHidden(*child);
}

// Shifts entries, so it must not run while a loop holds an index into these lists; Frame calls it
// after its last step. The remaining order is kept.
void Engine::CompactComponents() {
  if (!componentsDirty_) return;
  componentsDirty_ = false;
  auto drop = [](std::vector<Component*>& v) {
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
  };
  drop(components_);
  drop(pendingStart_);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), nullptr), colliders_.end());
}

std::size_t Engine::ComponentCount() const {
  // Counts around the holes that TearDown leaves until the next compaction.
  return std::count_if(components_.begin(), components_.end(),
                       [](const Component* c) { return c != nullptr; });
}

Node* Engine::FindNode(std::string_view path) const {
  // The part before the first slash names the screen: "menu/panel/title" looks up "menu", then
  // asks it for "panel/title". A path without a slash finds nothing, since a screen is not a node.
  const auto slash = path.find('/');
  Screen* screen = screens_.Find(path.substr(0, slash));
  if (!screen || slash == std::string_view::npos) return nullptr;
  return screen->Find(path.substr(slash + 1));
}

// --- app lifecycle -------------------------------------------------------------------------

void Engine::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Makes IdleSeconds return 0, so the host runs a frame after the change even if nothing else is
  // due.
  RequestFrame();
  ++walking_;
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    // Awake is enough here: components on hidden nodes and those still waiting for Start are told
    // too.
    if (!c || c->destroyed_ || !c->awoken_) continue;
    Guarded("OnApplicationPause", *c, [&] { c->OnApplicationPause(paused); });
  }
  --walking_;
  FlushDestroys();
  // The app may not come back: write what a failed save left in memory.
  if (paused) RetryUnsavedPreferences();
}

void Engine::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  ++walking_;
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || c->destroyed_ || !c->awoken_) continue;
    Guarded("OnApplicationQuit", *c, [&] { c->OnApplicationQuit(); });
  }
  --walking_;
  // Flushed before the retry, so preference changes made by OnDestroy handlers can still be
  // written.
  FlushDestroys();
  RetryUnsavedPreferences();
}

void Engine::RetryUnsavedPreferences() {
  if (!prefs_ || !prefs_->HasUnsavedChanges()) return;
  try {
    prefs_->RetryUnsaved();
    Log::Info("unsaved preferences written");
  } catch (const std::exception& e) {
    // A standard exception is logged and goes no further, so a failing store does not interrupt
    // pausing or quitting.
    Log::Error(std::string("preferences still unsaved: ") + e.what());
  }
}

// --- component services --------------------------------------------------------------------

RoutineId Component::StartRoutine(Routine routine) {
  if (destroyed_) return 0;
  // Refused because OnHidden stops routines only at the moment of hiding, so one started later
  // would escape it. The id 0 means nothing was started.
  if (!node_->activeInHierarchy()) {
    Log::Warning("routine not started: '" + node_->name() + "' is hidden");
    return 0;
  }
  return engine_->routines_.Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { engine_->routines_.Stop(id); }
void Component::StopAllRoutines() { engine_->routines_.StopAll(this); }

void Component::Invoke(std::string name, float seconds, std::function<void()> call) {
  if (destroyed_) return;
  const Clock& clock = engine_->clock_;
  // The deadline is in game time: 0.5 s requested at time 12 is due at 12.5. Names need not be
  // unique; a second call with the same name is added beside the first.
  engine_->invocations_.push_back(
      {this, std::move(name), clock.time + seconds, clock.frameCount, std::move(call)});
}

void Component::CancelInvoke(std::string_view name) {
  // Marks entries instead of erasing them, so a delayed call can cancel others while
  // RunInvocations is walking the list.
  for (auto& inv : engine_->invocations_)
    if (inv.owner == this && inv.name == name) inv.cancelled = true;
}

void Component::CancelInvoke() {
  for (auto& inv : engine_->invocations_)
    if (inv.owner == this) inv.cancelled = true;
}

bool Component::IsInvoking(std::string_view name) const {
  return std::any_of(engine_->invocations_.begin(), engine_->invocations_.end(),
                     [&](const auto& inv) {
                       return inv.owner == this && !inv.cancelled && inv.name == name;
                     });
}

// --- colliders -------------------------------------------------------------------------------

void CircleCollider::Awake() {
  const Vec3 p = node().WorldPosition();
  // The world scale is read here and in SetRadius, while StepContacts passes on position alone.
  // After a change of scale, SetRadius must be called for the contact radius to follow.
  id_ = engine().contacts().Add(this, p.x, p.y, radius_ * node().WorldScale(), moving_);
  // Matches Add, which creates the collider enabled. If the node is hidden, StepContacts sees the
  // difference and disables it before stepping.
  wasEnabled_ = true;
  engine().colliders_.push_back(this);
}

void CircleCollider::OnDestroy() {
  engine().contacts().Remove(id_);
  NullOut(engine().colliders_, this);
  engine().componentsDirty_ = true;
}

void CircleCollider::SetRadius(float radius) {
  radius_ = radius;
  // Before Awake there is no id yet, so the radius is only stored and Awake passes it on.
  if (!id_.IsNull()) engine().contacts().SetRadius(id_, radius_ * node().WorldScale());
}

}  // namespace engine
