// The browser game: the composed game (GameApp) on the web host, in the page's canvas. This is
// where the browser is composed, as app/desktop_game.cpp composes the desktop: the localStorage
// preferences store, the web host and the page's service set (backends/web/web_services.h), with
// the remote configuration and collector addresses from the host's onestroke.config.json
// (backends/web/web_page_config.h). Everything runs on the page's one thread.
//
// The bundle (build/web/dist/) puts the game's data files under assets/; the page's glue copies
// them into the module's file system (/assets) before main runs, and pictures are fetched by the
// browser from the same folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app_options.h"

namespace app {

inline constexpr const char* kWebAssetsDir = "/assets";
// The toast a review launch shows in the browser, which has no store (the desktop's words).
inline constexpr const char* kWebReviewThanks = "Thank you for rating OneStroke!";

// Starts the game in the page and returns at once; the browser's animation frames run it from
// then on. Throws std::runtime_error when the game cannot start (its data cannot be read).
void StartWebGame(const AppOptions& options);

// The texts drawn on the game's button pictures (<dir>/labels.json); a file that cannot be read
// is logged and the buttons are drawn without them.
std::map<std::string, std::string, std::less<>> WebPictureLabels(const std::filesystem::path& dir);

}  // namespace app
