/*
 * Runs the connectivity monitor as nested coroutines. Start launches an endless timer, a tick
 * starts a separate check, and the check awaits its steps in order, each writing its outcome
 * through a bool reference into the caller's frame. The final result goes to UpdateConnection,
 * which publishes it and raises the event on a change. The checking_ flag keeps two checks from
 * overlapping.
 */
#include "network/network_connection.h"

#include <algorithm>
#include <exception>

#include "engine/engine.h"
#include "engine/log.h"

constinit engine::Event<bool> NetworkConnection::connectionEvent_;
constinit engine::Event<const std::string&, bool> NetworkConnection::debugEventLog_;

namespace {

// Clears the in-flight mark however a check ends: finished, failed, or stopped with the
// component.
struct InFlight {
  explicit InFlight(bool& flag) : flag(flag) { flag = true; }
  ~InFlight() { flag = false; }
  bool& flag;
};

}  // namespace

void NetworkConnection::Awake() {
  Instance = this;
  // The static outlives the component, so a value left by an earlier monitor is overwritten here,
  // without raising the event.
  IsAvailable = networkAvailable;  // a new monitor publishes nothing it has not checked
}

void NetworkConnection::Start() { StartRoutine(CheckConnectionInterval()); }

void NetworkConnection::OnDestroy() {
  // Another monitor may have taken Instance in its own Awake; then it is not this one's to clear.
  if (Instance == this) Instance = nullptr;
}

// An interval of 5 gives each probe 4 seconds; intervals of 1 and 2 both give 1.
double NetworkConnection::ProbeTimeoutSeconds() const { return std::max(1, IntervalSeconds() - 1); }

void NetworkConnection::DebugEvent(const std::string& text, bool outcome) {
  debugEventLog_.Raise(text, outcome);
}

engine::Routine NetworkConnection::CheckConnectionInterval() {
  for (;;) {
    if (checking_) {
      engine::Log::Info("NetworkConnection: a check is still running; this one is skipped");
    } else {
      // Started but not awaited, so the timer keeps its pace while the check runs.
      StartRoutine(CheckInternetConnection());
    }
    co_await engine::WaitForSeconds(static_cast<float>(IntervalSeconds()));
  }
}

engine::Routine NetworkConnection::CheckInternetConnection() {
  // Lives in the coroutine frame, so the flag stays set across the awaits below.
  InFlight mark(checking_);
  bool result = false;
  auto check = CheckConnection(result);
  co_await check;
  // A check stopped before this point publishes nothing, and the last answer stands.
  UpdateConnection(result);
}

engine::Routine NetworkConnection::CheckConnection(bool& result) {
  // Without a device service both platform steps are passed over and the probes alone decide.
  const engine::Device* device = engine().services().device;
  if (device && device->Reachability() == engine::NetworkReachability::NotReachable) {
    DebugEvent("Application NotReachable", false);
    result = false;
    co_return;
  }
  if (device && device->Platform() == engine::RuntimePlatform::Android) {
    bool answer = false;
    auto android = AndroidCheckConnection(answer);
    co_await android;
    // A no from Android ends the check without any request; a yes still has to be confirmed by the
    // probes.
    if (!answer) {
      result = false;
      co_return;
    }
    bool reached = false;
    auto chain = CheckUrlConnection(reached);
    co_await chain;
    DebugEvent("CheckUrlConnection", reached);
    result = reached;
    co_return;
  }
  auto chain = CheckUrlConnection(result);
  co_await chain;
}

engine::Routine NetworkConnection::AndroidCheckConnection(bool& result) {
  engine::AndroidBridge* android = engine().services().android;
  // A missing bridge counts as no network.
  const bool available = android != nullptr && android->IsNetworkAvailable();
  if (available)
    DebugEvent("Awu IsNetworkAvailable", true);
  else
    DebugEvent("Awu not IsNetworkAvailable ", false);
  DebugEvent("AndroidCheckConnection", available);
  result = available;
  co_return;
}

engine::Routine NetworkConnection::CheckUrlConnection(bool& result) {
  // This chain's own place in the list; the field mirrors it for whoever looks.
  for (std::size_t index = 0;; ++index) {
    // Reached when every address has failed, and at once when the list is empty; both give false.
    if (index >= requestUris.size()) {
      urlIndex = 0;
      result = false;
      co_return;
    }
    urlIndex = static_cast<int>(index);
    // Copied so that the address reported after the await is the one probed, even if the list
    // changes meanwhile.
    const std::string uri = requestUris[index];
    bool ok = false;
    auto probe = GetRequest(uri, ok);
    co_await probe;
    DebugEvent(uri, ok);
    if (ok) {
      urlIndex = 0;
      result = true;
      co_return;
    }
  }
}

engine::Routine NetworkConnection::GetRequest(std::string uri, bool& result) {
  result = false;
  engine::HttpClient* http = engine().services().http;
  if (http == nullptr) co_return;
  engine::HttpRequestOptions options;
  options.timeoutSeconds = ProbeTimeoutSeconds();
  options.connectTimeoutSeconds = kConnectTimeoutSeconds;
  options.maxBodyBytes = kProbeBodyBytes;
  options.truncateAtCap = true;
  engine::Task<engine::HttpResponse> request = http->Get(uri, options);
  const engine::HttpResponse response = co_await request;
  result = response.result == engine::HttpResult::Success;
}

void NetworkConnection::UpdateConnection(bool isAvailable) {
  const bool changed = isAvailable != networkAvailable;
  networkAvailable = isAvailable;
  if (changed) {
    // Set before the raise, so a listener that reads IsAvailable sees the new answer. Starting
    // from false, the results false, true, true raise the event once.
    IsAvailable = isAvailable;
    connectionEvent_.Raise(isAvailable);
  }
}
