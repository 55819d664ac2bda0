// The host core both hosts stand on: what one frame does first, and the order in which a run
// ends (the service set shut down, then the components, then the services they called).
#include "engine/host_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using Notes = std::vector<std::string>;

struct NotingSet : ServiceSet {
  NotingSet(Notes& notes, std::string name) : notes(notes), name(std::move(name)) {}
  ~NotingSet() override { notes.push_back(name + " freed"); }
  Services services() override {
    Services s;
    s.haptics = reinterpret_cast<Haptics*>(this);  // a marker the test compares, never called
    return s;
  }
  void Advance(float realDelta) override {
    notes.push_back(name + " advance " + std::to_string(static_cast<int>(realDelta * 1000)));
  }
  void Shutdown() override { notes.push_back(name + " shutdown"); }
  Notes& notes;
  std::string name;
};

struct NotingComponent : Component {
  Notes* notes = nullptr;
  void Update() override { notes->push_back("update"); }
  void OnDestroy() override { notes->push_back("component destroyed"); }
};

struct NotingInput : InputSource {
  Notes* notes = nullptr;
  void Poll(Input& input) override {
    notes->push_back("input");
    input.pointer.held = true;
  }
};

void LoadProbe(HostCore& core, Notes& notes) {
  core.engine().screens().Register("Probe", [&notes](Screen& s) {
    s.CreateRoot("Probe").AddComponent<NotingComponent>().notes = &notes;
  });
  core.engine().screens().LoadNow("Probe");
}

TEST(HostCore, AFrameAdvancesTheBoundSetThenReadsInputThenUpdates) {
  Notes notes;
  NotingSet set(notes, "set");
  NotingInput input;
  input.notes = &notes;
  {
    HostCore core;
    core.Bind(set);
    core.SetInputSource(&input);
    EXPECT_EQ(core.serviceSet(), &set);
    EXPECT_EQ(core.engine().services().haptics, reinterpret_cast<Haptics*>(&set));
    core.prefs().SetInt("k", 3);  // memory preferences without a store
    EXPECT_EQ(core.engine().prefs().GetInt("k", 0), 3);
    LoadProbe(core, notes);
    notes.clear();
    core.Frame(0.05f);
    EXPECT_TRUE(core.engine().input().pointer.held);
    EXPECT_EQ(notes, (Notes{"set advance 50", "input", "update"}));
    notes.clear();
  }
  // A borrowed set is shut down before the components go and outlives the core.
  EXPECT_EQ(notes, (Notes{"set shutdown", "component destroyed"}));
}

TEST(HostCore, AnOwnedSetIsShutDownBeforeAndFreedAfterTheComponents) {
  Notes notes;
  {
    HostCore core;
    auto first = std::make_unique<NotingSet>(notes, "first");
    const Services binding = first->services();
    core.Bind(std::move(first), binding);
    auto second = std::make_unique<NotingSet>(notes, "second");
    NotingSet* bound = second.get();
    Services changed = second->services();
    changed.audio = nullptr;
    core.Bind(std::move(second), changed);  // replaces the first, which stays until the end
    EXPECT_EQ(core.serviceSet(), bound);
    LoadProbe(core, notes);
    notes.clear();
    core.Frame(0.01f);
    EXPECT_EQ(notes, (Notes{"second advance 10", "update"}));
    notes.clear();
  }
  EXPECT_EQ(notes, (Notes{"second shutdown", "first shutdown", "component destroyed",
                          "second freed", "first freed"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(HostCore, TheServiceSetIsDecidedBeforeTheEngineStarts) {
  Notes notes;
  NotingSet first(notes, "first"), second(notes, "second");
  HostCore core;
  core.Bind(first);
  Services changed = second.services();
  changed.haptics = nullptr;
  core.Bind(second, changed);  // before the start: the host may still change its mind
  EXPECT_EQ(core.serviceSet(), &second);
  core.Frame(0.01f);
  EXPECT_THROW(core.Bind(first), std::logic_error);
  EXPECT_EQ(core.serviceSet(), &second) << "the binding stays as it was";
  EXPECT_EQ(core.services().haptics, nullptr);
}

}  // namespace
}  // namespace engine
