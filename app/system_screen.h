// The permanent screen's visible parts, one builder each, called by the modules that own
// them: the toast (widgets), the loading display (lobby), the cross-promotion panel with its
// tile template (cross promotion) and the connectivity debug panel (network). Each makes its
// subtree under the permanent screen's root and returns the component that drives it. The
// ad system's part of that screen has its builder in ads_screen.h.
#pragma once

namespace engine {
class Node;
}  // namespace engine
namespace CrossPromo {
class CrossPromoManager;
}  // namespace CrossPromo
class LoadingBar;
class NetworkDebug;
class ToastMessage;

namespace app {

// A panel hanging from the top edge, shown over the content screens and the ad break.
ToastMessage& BuildToast(engine::Node& systemRoot);
// A panel in the middle of the screen: "Loading", a track and the fill growing along it.
LoadingBar& BuildLoadingBar(engine::Node& systemRoot);
// The "More games" panel over the content screens (hidden until raised); its tiles are made
// from the template in BuildCrossPromoTile.
CrossPromo::CrossPromoManager& BuildCrossPromoPanel(engine::Node& systemRoot);
engine::Node& BuildCrossPromoTile(engine::Node& parent);
// A column of lines down the left of the screen, above everything, not catching the pointer;
// hidden until shown.
NetworkDebug& BuildNetworkDebugPanel(engine::Node& systemRoot);

}  // namespace app
