/*
 * Builds and tears down named screens, either at once through LoadNow or from a queue that Advance
 * works through. LoadAsync and UnloadAsync only add an entry and return an operation whose flags
 * the caller can watch. Both ways of loading meet in Build, and Unload takes a screen down in a
 * fixed order: its callbacks, its root nodes, then the Screen object itself.
 */
#include "engine/screens.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

Screen::Screen(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
Screen::~Screen() { RunAtUnload(); }

void Screen::RunAtUnload() {
  // The list is moved out first, so the second call, from the destructor after Unload, finds
  // nothing to run. Callbacks run in reverse order of their registration, and one that throws a
  // standard exception does not keep the rest from running.
  auto calls = std::move(atUnload_);
  atUnload_.clear();
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    try {
      (*it)();
    } catch (const std::exception& e) {
      Log::Error("screen '" + name_ + "' unload: " + e.what());
    }
  }
}

Node& Screen::CreateRoot(std::string name) {
  roots_.push_back(std::make_unique<Node>(*engine_, this, nullptr, std::move(name)));
  return *roots_.back();
}

Node* Screen::Find(std::string_view path) const {
  // For "a/b/c" the head is "a" and the root is asked for "b/c". Without a slash the head is the
  // whole path.
  const auto slash = path.find('/');
  const auto head = path.substr(0, slash);
  for (auto& root : roots_) {
    if (root->name() != head || root->destroyRequested_) continue;
    if (slash == std::string_view::npos) return root.get();
    // When the rest is not found, the search goes on, as another root may have the same name.
    if (Node* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

ScreenManager::~ScreenManager() = default;

void ScreenManager::Register(std::string name, ScreenBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool ScreenManager::IsRegistered(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

Screen& ScreenManager::LoadNow(std::string_view name, LoadMode mode) {
  if (!IsRegistered(name))
    throw std::invalid_argument("cannot load screen '" + std::string(name) + "': no such screen");
  return Build(std::string(name), mode);
}

std::shared_ptr<AsyncOperation> ScreenManager::LoadAsync(std::string_view name, LoadMode mode) {
  if (!IsRegistered(name))
    throw std::invalid_argument("cannot load screen '" + std::string(name) + "': no such screen");
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({Pending::Kind::Load, std::string(name), mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> ScreenManager::UnloadAsync(std::string_view name) {
  // Null means there is nothing to wait for from this call: the screen is not loaded, or its
  // unload is already queued.
  if (!Find(name)) return nullptr;
  for (auto& p : pending_)
    if (p.kind == Pending::Kind::Unload && p.name == name) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({Pending::Kind::Unload, std::string(name), LoadMode::Additive, op});
  return op;
}

Screen* ScreenManager::Find(std::string_view name) const {
  for (auto& s : loaded_)
    if (s->name() == name) return s.get();
  return nullptr;
}

Screen& ScreenManager::Build(const std::string& name, LoadMode mode) {
  // The old screens go before the new one is made, so a builder that fails in Single mode does not
  // bring them back.
  if (mode == LoadMode::Single) UnloadAll();
  loaded_.push_back(std::make_unique<Screen>(engine_, name));
  Screen& screen = *loaded_.back();
  engine_.BeginCreation();
  try {
    builders_.find(name)->second(screen);
    built_.Raise(screen);
  } catch (...) {
    // EndCreation must match BeginCreation on the failure path too.
    engine_.EndCreation();
    throw;
  }
  engine_.EndCreation();
  return screen;
}

void ScreenManager::Unload(Screen& screen) {
  // Callbacks run while the screen's nodes still exist.
  screen.RunAtUnload();
  while (!screen.roots_.empty()) engine_.DestroyNow(*screen.roots_.back());
  // This destroys the Screen, so the reference passed in is dead afterwards.
  loaded_.erase(std::find_if(loaded_.begin(), loaded_.end(),
                             [&](const auto& s) { return s.get() == &screen; }));
}

void ScreenManager::UnloadAll() {
  while (!loaded_.empty()) Unload(*loaded_.back());
}

void ScreenManager::Advance() {
  // Operations requested by builders or destroy handlers below wait for next frame.
  // Entries are copied before use: those handlers may grow pending_.
  const std::size_t count = pending_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto kind = pending_[i].kind;
    const std::string name = pending_[i].name;
    const LoadMode mode = pending_[i].mode;
    const auto op = pending_[i].op;
    if (kind == Pending::Kind::Unload) {
      // The screen may have gone since the request; the operation is completed all the same.
      if (Screen* s = Find(name)) Unload(*s);
      op->progress = 1;
      op->isDone = true;
      continue;
    }
    if (op->progress < 0.9f) op->progress = 0.9f;
    // A load that is held back stays queued at 0.9 and is tried again in the next Advance, while
    // later entries go ahead.
    if (!op->allowSceneActivation) continue;
    const std::size_t before = loaded_.size();
    try {
      Build(name, mode);
    } catch (const std::exception& e) {
      Log::Error("screen '" + name + "' failed to build: " + e.what());
      // Build leaves a failed screen at the back of loaded_, and it is taken down here. Single
      // mode needs its own test because the count may have dropped, say from 3 to 1.
      if (loaded_.size() > before || mode == LoadMode::Single) {
        if (!loaded_.empty() && loaded_.back()->name() == name) Unload(*loaded_.back());
      }
    }
    // A failed load is marked done as well, so code waiting on the operation does not hang.
    op->progress = 1;
    op->isDone = true;
  }
  // Only the first count entries are looked at; those added during the loop stay for the next
  // call.
  pending_.erase(std::remove_if(pending_.begin(), pending_.begin() + count,
                                [](const Pending& p) { return p.op->isDone; }),
                 pending_.begin() + count);
}

}  // namespace engine
