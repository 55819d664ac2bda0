#include "desktop_game.h"

#include <SDL.h>
#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/desktop_services.h"
#include "backends/desktop/icon_cache.h"
#include "backends/sdl/pointer_feed.h"
#include "backends/sdl/sdl_audio.h"
#include "engine/log.h"
#include "game_app.h"
#include "icon_image_loader.h"
#include "network/network_debug.h"
#include "save_data.h"
#include "settings/cue_list.h"
#include "ui/toast_message.h"
#include "version.h"

namespace app {

namespace {

// F3 shows and hides the connectivity debug panel. Runs while the host pumps events, on the
// main thread between frames.
int WatchDebugKey(void* engine, SDL_Event* event) {
  if (event->type != SDL_KEYDOWN || event->key.repeat != 0 || event->key.keysym.sym != SDLK_F3)
    return 1;
  auto& e = *static_cast<engine::Engine*>(engine);
  engine::Node* panel =
      e.FindNode(std::string(kSystemScreen) + "/" + kSystemScreen + "/NetworkDebug");
  if (auto* debug = panel ? panel->GetComponent<NetworkDebug>() : nullptr) {
    debug->Show(!debug->shown());
    engine::Log::Info(debug->shown() ? "network debug panel shown" : "network debug panel hidden");
  }
  return 1;
}

// Hidden settings for benchmarks and QA runs, read from the environment:
//   ONESTROKE_REDRAW_EVERY_FRAME=1  the old loop, a frame drawn and presented at the frame
//                                   rate whatever happens (the idle benchmark's peer);
//   ONESTROKE_POINTER_FD=N          pointer actions read from descriptor N
//                                   (backends/sdl/pointer_feed.h).
bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string_view(value) == "1";
}

int PointerFeedDescriptor() {
  const char* value = std::getenv("ONESTROKE_POINTER_FD");
  if (!value || !*value) return -1;
  int fd = -1;
  const std::string_view text(value);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc() || end != text.data() + text.size() || fd < 0 || fcntl(fd, F_GETFD) < 0) {
    engine::Log::Error("ONESTROKE_POINTER_FD=\"" + std::string(text.substr(0, 20)) +
                       "\" is not an open descriptor; no pointer feed");
    return -1;
  }
  return fd;
}

// The clip files of the cue list as the settings module will load them (LoadCues): each a
// path under the assets directory, in the list's order. Clips that LoadCues would refuse
// without reading them are left out, so nothing outside the assets is read ahead; a cue list
// that cannot be read lists nothing. Either way the settings module reports the fault itself.
std::vector<std::string> CueClipFiles(const std::filesystem::path& assetsDir) {
  std::vector<std::string> files;
  for (const CueEntry& entry : LoadCueList(assetsDir / "audio" / "cues.json").AudioDatas) {
    std::filesystem::path path;
    if (!entry.Clip.empty() && CueClipRefusal(assetsDir, entry.Clip, path).empty())
      files.push_back(path.string());
  }
  return files;
}

}  // namespace

DesktopComposition ComposeDesktop(const DesktopSetup& setup) {
  DesktopComposition desktop;
  // The preferences store is opened, its file checked, on a worker while the window and its
  // renderer are made; the host shows the window once the store is open.
  std::future<std::unique_ptr<engine::Preferences>> prefs =
      std::async(std::launch::async, [dir = setup.dataDir] { return OpenPreferences(dir); });
  desktop.host = std::make_unique<backends::sdl::DesktopHost>(setup.window, std::move(prefs));
  backends::desktop::DesktopServicesOptions real;
  real.remoteAddress = setup.remoteAddress;
  real.collectorAddress = setup.collectorAddress;
  real.notifications.desktopEntry = AppId();  // the icon: the game's own (engine::AppIconFile)
  auto services = std::make_unique<backends::desktop::DesktopServices>(
      setup.dataDir, setup.window.assetsDir, desktop.host->engine().dispatcher(), real);
  services->SetAudio(desktop.host->audio());
  // No store on a desktop: a review launch thanks the player in the window, and that is all.
  services->appStore().onReviewLaunched = [] {
    ToastMessage::Show(kDesktopReviewThanks, {1, 1, 1, 1}, 2.0f, 0.3f);
  };
  desktop.services = services.get();
  engine::Services binding = services->services();
  try {
    backends::desktop::IconCacheOptions icons;
    icons.dir = !setup.iconDir.empty()   ? setup.iconDir
                : !setup.dataDir.empty() ? setup.dataDir / "cache" / "icons"
                                         : backends::desktop::DefaultCacheDir() / "icons";
    desktop.icons = std::make_unique<backends::desktop::IconCache>(
        services->http(), desktop.host->engine().dispatcher(), std::move(icons));
    desktop.images = std::make_unique<IconImageLoader>(*desktop.icons, desktop.host->sceneRenderer());
    binding.images = desktop.images.get();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string(e.what()) + "; promotion icons are not downloaded");
  }
  desktop.host->core().Bind(std::move(services), binding);
  return desktop;
}

int RunDesktopGame(const AppOptions& options) {
  engine::StderrLogSink log("onestroke");
  // The level catalogue is read on a worker while the window opens: a pack of thousands of
  // levels then starts as fast as a small one. (A fault in it stops the start at Configure.)
  std::future<LevelCatalogue> catalogue =
      std::async(std::launch::async, [dir = options.levels()] { return LoadLevelCatalogue(dir); });
  // So are the cues: the settings module's LoadCues takes them from the mixer decoded, or
  // waits for the one still being decoded, and meets a broken one as it would have.
  auto cues = std::make_unique<backends::sdl::ClipsDecodedAhead>(
      [dir = options.assetsDir] { return CueClipFiles(dir); });
  DesktopSetup setup;
  setup.window.windowWidth = options.windowWidth;
  setup.window.windowHeight = options.windowHeight;
  setup.window.assetsDir = options.assetsDir;
  setup.window.fontFile = options.fontFile;
  setup.window.redrawEveryFrame = EnvironmentFlag("ONESTROKE_REDRAW_EVERY_FRAME");
  setup.dataDir = options.dataDir.empty() ? backends::desktop::DefaultDataDir() : options.dataDir;
  // One copy of the game per data folder: a second one stops here, before any file is opened.
  const DataFolderLock lock(setup.dataDir);
  setup.remoteAddress = options.remoteUrl;
  setup.collectorAddress = options.collectorUrl;
  DesktopComposition desktop = ComposeDesktop(setup);
  backends::sdl::DesktopHost& host = *desktop.host;
  if (backends::sdl::SdlAudioSystem* audio = host.audio())
    audio->UseClipsDecodedAhead(std::move(cues));
  cues.reset();  // no sound device: the set's silent stand-in loads no samples
  GameApp game(host.core(), options);
  game.context().levelCatalogue = std::move(catalogue);
  // A player starts at the catalogue's start screen; headless runs go straight into play.
  game.context().startSceneOverride.clear();
  game.context().windowed = true;
  game.context().adNetwork = &desktop.services->ads();
  game.Configure();
  game.Start();
  std::unique_ptr<backends::sdl::PointerFeed> feed;
  if (const int fd = PointerFeedDescriptor(); fd >= 0)
    feed = std::make_unique<backends::sdl::PointerFeed>(fd, SDL_GetWindowID(host.window()));
  SDL_AddEventWatch(WatchDebugKey, &host.engine());
  const int status = host.Run();
  // The service set's workers stop before the game's components go: the analytics dependency
  // check's continuation runs on a thread of its own and calls into them.
  if (engine::ServiceSet* set = host.core().serviceSet()) set->Shutdown();
  SDL_DelEventWatch(WatchDebugKey, &host.engine());
  feed.reset();
  engine::Log::Info("decoded assets held at exit: " + std::to_string(host.decodedAssetBytes()) +
                    " bytes");
  return status;
}

}  // namespace app
