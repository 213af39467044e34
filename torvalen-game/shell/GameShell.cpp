/*
 * Runs the program from start to shutdown. run() picks the video and input backends, starts the
 * online services, finds the user folder, and loads game.cfg with the command line's overlays on
 * top. It then calls startEngine() and, only when that succeeds, runFrameLoop(); shutdown()
 * follows either way. runFrameLoop() builds the game manager, can put a drive start ahead of the
 * level manager, and loops until a quit, a frame limit or the drive's end. The failure helpers
 * build the texts of the message boxes a failed start shows.
 */
#include "shell/GameShell.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VRandom.h"
#include "engine/core/VSmartPtr.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputService.h"
#include "engine/input/VMousePC.h"
#include "engine/render/VRenderSettings.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/time/VClock.h"
#include "engine/video/VVideo.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/video/VisionAppHelpers.h"
#include "online/SteamApi.h"
#include "os/MessageBox.h"
#include "os/UserLanguage.h"
#include "shell/ExitCode.h"
#include "shell/GameSettings.h"
#include "shell/QuitSignal.h"
#include "shell/ResolutionRule.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellLog.h"
#include "shell/UserFolder.h"
#include "shell/WindowIcon.h"

#if TORVALEN_HAVE_GAME_PLUGIN
#include "framework/VantelApp.h"
#include "framework/VantelHelper.h"
#include "framework/VantelUserSettingsManager.h"
#include "multiplayer/VantelNetworkManager.h"
#include "screens/FrontEndNetwork.h"
#include "shell/DemoGameManager.h"
#include "shell/DriveStart.h"
#endif

#if TORVALEN_HAVE_REPLICATION_PLUGIN
#include "replication-plugin/VRakNetManager.h"
#endif

namespace {

// A headless run's manual clock advances by this much each frame, and a waiting script is paced to
// it.
constexpr double FixedFrameTime = 1.0 / 60.0;

// A start that failed: from now on the program ends as a failure, and a quit
// signal ends its message and goes on to the shutdown.
void failTheStart(const GameShell::StartFailure& failure) {
  QuitSignal::programFails();
  os::MessageBox::show(failure.caption, failure.text, os::MessageIcon::Warning, failure.boxText);
}

} // namespace

// Example: problem "no client" gives "The online services did not start: no client." with no
// separate box text.
GameShell::StartFailure GameShell::onlineServicesFailure(const std::string& problem) {
  return {"Couldn't init Steam API", "The online services did not start: " + problem + ".", {}};
}

GameShell::StartFailure GameShell::engineFailure(bool hadApplication, const std::string& windowError,
                                                 const std::string& failedService) {
  // The box names the reason without the video's own words (every driver it
  // tried, far wider than a screen): those go to stderr and the log.
  std::string reason = "its start failed";
  std::string details;
  // Only one reason is chosen, in this order: no application, then a window error, then a failed
  // service, then the generic text. Example: window error "no display" gives "...could not be
  // opened (no display)." The box text drops the parenthesis and points to the error output
  // instead; only this case sets a box text.
  if (!hadApplication) {
    reason = "the game plug-in installed no application";
  } else if (!windowError.empty()) {
    reason = "the game's window could not be opened";
    details = " (" + windowError + ")";
  } else if (!failedService.empty()) {
    reason = "its " + failedService + " service did not start";
  }
  StartFailure failure{"Error", "Failed to initialize the engine: " + reason + details + ".", {}};
  if (!details.empty())
    failure.boxText = "Failed to initialize the engine: " + reason +
                      ".\n\nThe program's error output (and its --log file) says why.";
  return failure;
}

GameShell::StartFailure GameShell::rendererFailure(const std::string& reason) {
  return {"Error while setting up graphics",
          "There was a problem while setting up the renderer: " + reason +
              ".\n\nThis game needs a graphics card and driver with OpenGL 3.3. Please make sure that your "
              "drivers are up to date.",
          {}};
}

// Built once. The order is the load order, and loading stops at the first plug-in that fails.
const std::vector<std::string>& GameShell::enginePluginNames() {
  static const std::vector<std::string> names{"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin",
                                              "ReplicaBridgePlugin"};
  return names;
}

GameShell::GameShell(const ShellOptions& options) : m_options(options) {}

// Seeds the engine's random numbers from the options and the clock ticks. The game's own generator
// uses the seed from --seed when one is given, and a fixed start seed otherwise.
void GameShell::seedRandom(const ShellOptions& options, std::uint64_t clockTicks) {
  vSrand(options.startSeed(clockTicks));
#if TORVALEN_HAVE_GAME_PLUGIN
  VantelHelper::sfrandGlobalSeed =
      options.seed ? VantelHelper::sfrandSeedFor(*options.seed) : VantelHelper::sfrandStartSeed;
#endif
}

// Only a headless run installed the manual clock.
GameShell::~GameShell() {
  if (m_clock)
    VManualClock::uninstall();
}

bool GameShell::loadEnginePlugins(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // The first failure logs the plug-in manager's last error, raises a fatal error and skips the
    // remaining plug-ins.
    if (!VisPluginManager_cl::LoadEnginePlugin(name.c_str())) {
      Vision::Error.SystemMessage("%s", VisPluginManager_cl::getLastError().c_str());
      Vision::Error.FatalError("Could not load %s.dArevuz(D)", name.c_str());
      return false;
    }
  }
  return true;
}

int GameShell::run() {
  if (m_options.headless) {
    // Installed before the engine starts, so from then on game time moves only when the loop
    // advances it.
    m_clock = std::make_unique<VManualClock>();
    m_clock->install();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  } else {
    // Played in a window or not at all: without a display that opens one the
    // start ends with the reason, never as a game nobody sees.
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Sdl);
  }
  // An input script plays on the virtual devices, also in a window.
  if (m_options.headless || !m_options.inputFile.empty())
    VInputService::selectBackend(VInputService::Backend::Virtual);

  ShellLog::step("command line");
  gCommandLine = m_options.gameCommandLine.c_str();

  ShellLog::step("online services");
  // This failure returns before the settings store exists and before the engine starts, so
  // shutdown() is not called.
  if (!SteamAPI_Init()) {
    failTheStart(onlineServicesFailure(SteamAPI_InitProblem()));
    logFailedStartQuit();
    return ExitFatal;
  }

  ShellLog::step("user folder");
  gUserFolder = UserFolder::locate(m_options.userDir).c_str();
  gSaveFolderPrefix = "saves/";

  ShellLog::step("settings file");
  // The load result is not checked. The overlays from the command line are set after the load, on
  // top of what the file says.
  createSettingsFile(std::string(gUserFolder.AsChar()) + "game.cfg");
  for (const auto& [key, value] : m_options.settings)
    gSettingsFile->setOverlay(key, value);

  // Stays ExitFatal when the engine does not start; shutdown() runs in both cases.
  int exitCode = ExitFatal;
  if (startEngine())
    exitCode = runFrameLoop();
  else
    logFailedStartQuit();
  shutdown();
  return exitCode;
}

bool GameShell::startEngine() {
  ShellLog::step("working directory");
  std::string exeDir = VisPluginManager_cl::getExecutableDirectory();
  // A failed change of directory only warns; the start goes on.
  if (::chdir(exeDir.c_str()) != 0)
    Vision::Error.Warning("Could not make %s the current directory", exeDir.c_str());

  ShellLog::step("data directories");
  Vision::File.RemoveAllDataDirectories();
  Vision::File.AddDataDirectory(dataRoot().c_str(), true);

  ShellLog::step("engine plug-ins");
  if (!loadEnginePlugins(enginePluginNames()))
    return false;

  ShellLog::step("application configuration");
  m_config = VisAppConfig_cl();

  // The display's modes, ascending; its largest is the desktop's size.
  std::vector<VVideoMode> listed;
  // The modes come in ascending order, so the last one is taken as the desktop's size; with none
  // listed, 1280x720 stands in.
  VVideo::EnumAdapterModes(0, 32, listed);
  std::vector<ResolutionRule::Mode> modes;
  for (const VVideoMode& mode : listed)
    modes.emplace_back(mode.m_iWidth, mode.m_iHeight);
  ShellLog::step("desktop size");
  ResolutionRule::Mode desktop = modes.empty() ? ResolutionRule::Mode{1280, 720} : modes.back();

  ShellLog::step("language");
  // The system language is stored only when the file has none yet, so a chosen language is kept.
  if (readString("language", "").IsEmpty())
    writeString("language", os::UserLanguage::isoCode().c_str());

  ShellLog::step("resolution");
  // The stored resolution, defaulting to the desktop's, is matched against the listed modes and
  // the fullscreen setting.
  ResolutionRule::Mode resolution =
      ResolutionRule::choose(readInt("resolutionX", desktop.first), readInt("resolutionY", desktop.second), modes,
                             readInt("fullscreen", 1) == 1);

#if TORVALEN_HAVE_GAME_PLUGIN
  ShellLog::step("user settings");
  VantelUserSettings& settings = VantelUserSettingsManager::GlobalManager().settings;
  settings.quality = readInt("highquality", 1);
  settings.musicVolume = readInt("volumeMusic", 16);
  settings.sfxVolume = readInt("volumeSFX", 16);
  settings.gamma = readInt("gamma", 9);
  settings.resolutionX = resolution.first;
  settings.resolutionY = resolution.second;

  if (VantelNetworkManager::sGlobalManager) {
    // The network name defaults to the online persona's name, or to an empty string when there is
    // none.
    const char* persona = SteamFriends() ? SteamFriends()->GetPersonaName() : "";
    VantelNetworkManager::sGlobalManager->playerName = readString("multiplayername", persona ? persona : "");
    // Developer settings: the first of the 32 ports a host may take and
    // searches on this machine only (two games on one machine).
    const int basePort = readInt("networkBasePort", VantelLANSession::BASE_PORT);
    // Example: with 32 ports the base must lie between 1024 and 65503, so the last port stays
    // within 65535; any other value keeps the manager's default.
    if (basePort >= 1024 && basePort <= 65535 - VantelLANSession::PORT_COUNT)
      VantelNetworkManager::sGlobalManager->setBasePort(static_cast<unsigned short>(basePort));
    VantelNetworkManager::sGlobalManager->setLANLoopback(readInt("lanLoopback", 0) != 0);
  }
#endif

  ShellLog::step("engine configuration");
  fillAppConfig(m_config, resolution.first, resolution.second);

  ShellLog::step("engine console");
  // The engine console's actions work only when cheatsAllowed is non-zero.
  Vision::GetActionManager()->SetEnabled(readInt("cheatsAllowed", 0) != 0);

  ShellLog::step("engine initialisation");
  VisionApp_cl* app = Vision::GetApplication();
  // engineFailure gets whether an application existed, the video's start error and the name of a
  // failed service, and picks one reason from them.
  if (!app || !app->InitEngine(m_config)) {
    failTheStart(engineFailure(app != nullptr, Vision::Video.getStartError(), Vision::GetFailedService()));
    return false;
  }

  ShellLog::step("output directory");
  // Set only after the engine has started: the executable's directory becomes a second data
  // directory.
  Vision::File.SetOutputDirectory(exeDir.c_str());
  Vision::File.AddDataDirectory(exeDir.c_str(), true);

  ShellLog::step("mouse sensitivity");
  Vision::Mouse.SetSensitivity(0.25f);

  ShellLog::step("renderer settings");
  Vision::Renderer.SetTextureLODBias(-1.0f);
  Vision::Renderer.SetDefaultTextureFilterMode(VRenderSettings::FILTER_TRILINEAR);

  ShellLog::step("shader check");
  if (!VisionAppHelpers::TestShaderCompatibility(0, 0)) {
    std::string reason;
    // A passing shader-support check, or one that gives no reason, is reported as the video not
    // running.
    if (Vision::Renderer.checkShaderSupport(reason) || reason.empty())
      reason = "the video is not running";
    failTheStart(rendererFailure(reason));
    return false;
  }

  ShellLog::step("hardware occlusion");
  Vision::Renderer.SetUseHardwareOcclusion(true);

#if TORVALEN_HAVE_GAME_PLUGIN
  ShellLog::step("apply user settings");
  VantelUserSettingsManager& userSettings = VantelUserSettingsManager::GlobalManager();
  // Applied after the renderer is set up, so the stored gamma and texture LOD bias take effect
  // over the defaults set above.
  userSettings.applySettings(userSettings.settings);
  userSettings.applyGammaAndTextureLODBias();
#endif
  return true;
}

void GameShell::fillAppConfig(VisAppConfig_cl& config, int width, int height) {
  config.m_iInitFlags = readInt("hidemouse", 1) != 0 ? 0xCA : 0xD2;
  config.m_windowTitle = "Torvalen";
  config.m_iWidth = width;
  config.m_iHeight = height;
  config.m_bFullScreen = readInt("fullscreen", 1) == 1;
  config.m_bWaitVRetrace = readInt("vsync", 1) == 1;
  config.m_bPerfHudAdapter = readInt("nvperf", 0) == 1;
  config.m_bSoftwareRendering = readInt("softwarerendering", 0) == 1;
}

std::string GameShell::dataRoot() const {
  if (!m_options.dataDir.empty())
    return m_options.dataDir;
  return VisPluginManager_cl::getExecutableDirectory() + "../data";
}

int GameShell::runFrameLoop() {
  ShellLog::step("window icons");
  WindowIcon::setWindowIcons();

  ShellLog::step("game manager");
  VSmartPtr<VisionApp_cl> app = Vision::GetApplication();
#if TORVALEN_HAVE_GAME_PLUGIN
  // The game manager exists before the drive start, which drops its level manager before loading
  // its own scene.
  gGameManager = new DemoGameManager();
  std::unique_ptr<DriveStart> drive;
  if (!m_options.driveScene.empty()) {
    ShellLog::step("drive start");
    // The drive start loads its own scene and states.
    gGameManager->dropLevelManager();
    drive = std::make_unique<DriveStart>(m_options.driveScene, m_options.aiDriver, m_options.driveDifficulty);
    drive->setEquipment(m_options.driveEquipment);
    drive->setEndsWithTheLevel(m_options.untilComplete);
    // The hand-over checks the global, so it does nothing once the game manager has been deleted.
    drive->setHandOver([](const char* overrideLevel) {
      if (gGameManager)
        gGameManager->restoreLevelManager(overrideLevel);
    });
    std::string error;
    if (!drive->start(error)) {
      Vision::Error.FatalError("--drive: %s", error.c_str());
      // The drive is destroyed before the game manager, and the global is cleared, before the
      // fatal exit.
      drive.reset();
      delete gGameManager;
      gGameManager = nullptr;
      return ExitFatal;
    }
  }
#endif

#if TORVALEN_HAVE_GAME_PLUGIN
  // Drawing can be turned off only when the application is a VantelApp.
  if (m_options.noDrawing)
    if (auto* vantel = dynamic_cast<VantelApp*>(app.GetPtr()))
      vantel->setDrawing(false);
#endif
  ShellLog::step("frame loop");
  QuitSignal::frameLoopBegins();
  int frames = 0;
  int exitCode = ExitNormal;
  const int headlessLimit = ShellOptions::headlessFrameLimit();
  // A headless run's frames come as fast as they can be made. While its input
  // script holds at a wait, the run waits for something it does not do alone
  // as a rule (another machine's answer, a player joining): it then keeps to
  // the real clock, a frame per 1/60 s as a window's run does, instead of
  // taking a whole processor to count frames in the meantime.
  using PaceClock = std::chrono::steady_clock;
  const auto framePeriod =
      std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(FixedFrameTime));
  PaceClock::time_point nextFrame = PaceClock::now();
  // The loop ends on a quit signal, on Run() returning false, at the --frames count, at the
  // drive's end, or at the headless limit.
  while (!QuitSignal::received() && app->Run()) {
    ++frames;
    if (m_options.headless && VInputService::virtualInput().getWaitText()) {
      // Example: a frame that took longer than 1/60 s moves nextFrame to now, so no burst of
      // catch-up frames follows. Otherwise the frames keep a steady 1/60 s apart.
      nextFrame = std::max(nextFrame + framePeriod, PaceClock::now());
      std::this_thread::sleep_until(nextFrame);
    } else {
      // Resetting to now makes a later wait start its pacing from the present.
      nextFrame = PaceClock::now();
    }
    // Game time moves by exactly 1/60 s per frame, whatever the real time taken.
    if (m_clock)
      m_clock->advance(FixedFrameTime);
    // The count rises after Run(), so --frames 100 makes exactly 100 frames.
    if (m_options.frames > 0 && frames >= m_options.frames)
      break;
#if TORVALEN_HAVE_GAME_PLUGIN
    if (m_options.untilComplete && drive && drive->isRunOver())
      break;
#endif
    // The limit applies only without --frames: a positive --frames turns it off, and hitting it
    // gives ExitTimedOut.
    if (m_options.headless && m_options.frames == 0 && frames >= headlessLimit) {
      Vision::Error.Warning("The headless run did not end within %d frames.", headlessLimit);
      exitCode = ExitTimedOut;
      break;
    }
  }
  if (const int signal = QuitSignal::received())
    Vision::Error.SystemMessage("Frame loop ended after %d frames: quit by %s", frames,
                                QuitSignal::name(signal));
  else
    Vision::Error.SystemMessage("Frame loop ended after %d frames", frames);
#if TORVALEN_HAVE_GAME_PLUGIN
  // However the loop ended (the quit chord, a menu's Quit, the window closed
  // by its button or the desktop, --frames), a network session says goodbye
  // to the other machine, as a leave through the menus does.
  FrontEndNetwork::endSessionForExit();
#endif
  if (!m_options.inputFile.empty())
    if (const char* waiting = VInputService::virtualInput().getWaitText())
      Vision::Error.Warning("The input script was still waiting for a message with \"%s\"", waiting);

  ShellLog::step("game manager deleted");
#if TORVALEN_HAVE_GAME_PLUGIN
  // The drive reports and is destroyed while the game manager still exists.
  if (drive)
    drive->report();
  drive.reset();
  delete gGameManager;
#endif
  gGameManager = nullptr;
  // The application reference is released before shutdown() de-initialises the engine.
  app = nullptr;
  return exitCode;
}

void GameShell::logFailedStartQuit() {
  if (const int signal = QuitSignal::received())
    Vision::Error.SystemMessage("The failed start was ended by %s", QuitSignal::name(signal));
}

// Runs in this order: the packet listener is cleared, the engine is de-initialised and shut down,
// the settings store is deleted without a save, and the online services are shut down last.
void GameShell::shutdown() {
#if TORVALEN_HAVE_REPLICATION_PLUGIN
  ShellLog::step("packet listener cleared");
  VRakNetManager::GlobalManager().m_pPacketListener = nullptr;
#endif
  ShellLog::step("engine de-initialisation");
  if (VisionApp_cl* app = Vision::GetApplication())
    app->DeInitEngine();
  ShellLog::step("engine shutdown");
  Vision::Shutdown();
  ShellLog::step("settings store deleted");
  deleteSettingsFile();
  ShellLog::step("online services shut down");
  SteamAPI_Shutdown();
}
