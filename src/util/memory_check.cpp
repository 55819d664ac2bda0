/*
 * Keeps one class-wide pointer to a service set, which the binding component sets in Awake and
 * clears in OnDestroy. The forms without arguments pass that set to the overloads that do the
 * reading, and a missing set, device service or bridge surfaces as an exception.
 */
#include "util/memory_check.h"

#include <stdexcept>

#include "engine/engine.h"
#include "engine/services.h"

namespace {
const engine::Services* g_services = nullptr;

const engine::Services& Bound() {
  if (g_services == nullptr) throw std::logic_error("MemoryCheck: no device services bound");
  return *g_services;
}
}  // namespace

void MemoryCheck::Bind(const engine::Services* services) { g_services = services; }
const engine::Services* MemoryCheck::bound() { return g_services; }

void MemoryCheckBinding::Awake() { MemoryCheck::Bind(&engine().services()); }
void MemoryCheckBinding::OnDestroy() {
  if (MemoryCheck::bound() == &engine().services()) MemoryCheck::Bind(nullptr);
}

int32_t MemoryCheck::GetTotalRam() { return GetTotalRam(Bound()); }
int32_t MemoryCheck::GetSDKInt() { return GetSDKInt(Bound()); }

int32_t MemoryCheck::GetTotalRam(const engine::Services& services) {
  if (services.device == nullptr) throw std::logic_error("MemoryCheck: no device service");
  return services.device->TotalRamMegabytes();
}

int32_t MemoryCheck::GetSDKInt(const engine::Services& services) {
  // Throws the bridge's own error type rather than logic_error, so a caller handles an absent
  // bridge and a failing one with the same catch.
  if (services.android == nullptr)
    throw engine::AndroidBridgeError("no Android runtime bridge on this platform");
  // The bridge opens android.os.Build$VERSION, reads the field and releases its handles,
  // also when the read fails.
  return services.android->GetStaticIntField("android.os.Build$VERSION", "SDK_INT");
}
