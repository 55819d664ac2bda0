// A class-wide `Instance`, set for a scope: tests put a component of their own (or none) in
// place of the one the scene made, and the one before is back when the scope ends, however
// the test leaves it. The one before must outlive the scope.
#pragma once

namespace engine {

template <class T>
class ScopedInstance {
 public:
  explicit ScopedInstance(T* instance) : previous_(T::Instance) { T::Instance = instance; }
  ~ScopedInstance() { T::Instance = previous_; }
  ScopedInstance(const ScopedInstance&) = delete;
  ScopedInstance& operator=(const ScopedInstance&) = delete;

 private:
  T* previous_;
};

}  // namespace engine
