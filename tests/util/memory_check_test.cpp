// Device queries: total memory from the device service; the API level through the Android
// bridge, which fails off Android with no fallback.
#include "util/memory_check.h"

#include <gtest/gtest.h>

#include "backends/headless/headless_host.h"

namespace {

// A fixed value is set on the headless device and read back, so the result doesn't depend on the
// machine running the test.
TEST(MemoryCheckTest, TotalRamIsWhatTheDeviceReports) {
  backends::headless::HeadlessHost host;
  host.services.device.SetTotalRamMegabytes(1536);
  EXPECT_EQ(MemoryCheck::GetTotalRam(host.engine.services()), 1536);
}

TEST(MemoryCheckTest, ApiLevelComesThroughTheBridgeOnAndroidAndFailsElsewhere) {
  backends::headless::HeadlessHost host;
  host.services.device.SetPlatform(engine::RuntimePlatform::Android);
  host.services.android.SetStaticIntField("android.os.Build$VERSION", "SDK_INT", 26);
  EXPECT_EQ(MemoryCheck::GetSDKInt(host.engine.services()), 26);

  // The static field set above is still in place, so this failure comes from the platform change
  // and not from a lost value.
  host.services.device.SetPlatform(engine::RuntimePlatform::Linux);
  EXPECT_THROW(MemoryCheck::GetSDKInt(host.engine.services()), engine::AndroidBridgeError);
  // A default-constructed Services, with no host behind it, must fail in the same way as a host on
  // the wrong platform.
  engine::Services none;
  EXPECT_THROW(MemoryCheck::GetSDKInt(none), engine::AndroidBridgeError);
}

TEST(MemoryCheckTest, TheClassWideFormsUseTheBoundServices) {
  backends::headless::HeadlessHost host;
  host.services.device.SetTotalRamMegabytes(3000);
  MemoryCheck::Bind(&host.engine.services());
  EXPECT_EQ(MemoryCheck::GetTotalRam(), 3000);
  EXPECT_THROW(MemoryCheck::GetSDKInt(), engine::AndroidBridgeError);  // Linux
  // The binding is class-wide while the host is local to this test. Unbinding keeps later tests
  // from reaching a destroyed host, and also sets up the unbound case below.
  MemoryCheck::Bind(nullptr);
  EXPECT_THROW(MemoryCheck::GetTotalRam(), std::logic_error);
}

}  // namespace
