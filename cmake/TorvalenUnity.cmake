# Unity build for the clang sanitizer build (TORVALEN_UNITY).
#
# The sanitizer build compiles every source of the tree; most of a file's
# time goes into the project headers it includes and the inline and template
# code they bring, which a unity build compiles once for a batch of files
# (CMake's UNITY_BUILD: one generated source includes the batch's files in
# order). The dev build (g++) keeps compiling each file on its own, so it
# still checks that each file includes what it uses and that its file-local
# names stand alone.
#
# Files of one batch share one translation unit: two of them may not define
# the same name at file scope (an anonymous namespace or `static` included).
# Names that many files define for themselves alone, and that no header uses,
# are listed in TORVALEN_UNITY_FILE_NAMES: inside a batch each file's copy is
# renamed to one of its own (a macro around the file's #include). A file with
# another clash is listed in TORVALEN_UNITY_EXCLUDE (its path from the source
# root) and compiled on its own; the compiler's message "redefinition of ..."
# names both files. A batch follows the order of its target's sources (by
# path), so a new file can move others into a new batch.

set(TORVALEN_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity source of the sanitizer build")

# Files compiled on their own, by path from the source root.
set(TORVALEN_UNITY_EXCLUDE
  platform/engine/scene/VGltfModelReader.cpp
  platform/engine/scene/tests/ModelReaderTest.cpp
  platform/engine/scene/tests/PathTest.cpp
  platform/engine/scene/tests/SceneRoundTripTest.cpp
  platform/net/tests/SocketLayerOverrideTest.cpp
  platform/online/tests/LeaderboardTest.cpp
  platform/sound/EventSystem.cpp
  platform/sound/tests/MusicTest.cpp
  tools/guiart/FrontEndArt.cpp
  tools/guiart/MenuScreensArt.cpp
  tools/guiart/ShopArt.cpp
  tools/guiart/WorldMapArt.cpp
  tools/modelgen/MeshBuilder.cpp
  tools/trackbuilder/TrackProgress.cpp
  tools/trackbuilder/tests/LevelValuesTest.cpp
  torvalen-game/screens/InGameMenu.cpp
  torvalen-game/screens/MultiplayerMenu.cpp
  torvalen-game/screens/MultiplayerMenuHostForm.cpp
  torvalen-game/screens/MultiplayerMenuJoinList.cpp
  torvalen-game/screens/MultiplayerMenuLobby.cpp
  torvalen-game/screens/NetworkDialogs.cpp
  torvalen-game/screens/NetworkFeedbackScreen.cpp
  torvalen-game/screens/Options.cpp
  torvalen-game/screens/SharedMenuActions.cpp
  torvalen-game/screens/ShopHubLinks.cpp
  torvalen-game/screens/TorvalenDifficultySelectionMenu.cpp
  torvalen-game/screens/TorvalenGameModeMenu.cpp
  torvalen-game/screens/TorvalenPlayerProfileManager.cpp
  torvalen-game/screens/TorvalenSlotselectionMenu.cpp
  torvalen-game/screens/TorvalenWorldMapScreen.cpp
  torvalen-game/screens/VantelLevelCompleteScreen.cpp
  torvalen-game/screens/VantelShop.cpp
  torvalen-game/screens/VantelShopMenuAnimController.cpp
  torvalen-game/screens/tests/DamageNetworkTest.cpp
  torvalen-game/screens/tests/HubScreenTest.cpp
  torvalen-game/screens/tests/LeaveNetworkTest.cpp
  torvalen-game/screens/tests/LevelEndNetworkTest.cpp
  torvalen-game/screens/tests/LossyNetworkTest.cpp
  torvalen-game/screens/tests/PauseNetworkTest.cpp
  torvalen-game/screens/tests/ShopNetworkTest.cpp
  torvalen-game/screens/tests/ShopScreenTest.cpp
  torvalen-game/screens/tests/TorvalenGUIButtonTest.cpp
  torvalen-game/shell/tests/AppConfigTest.cpp
  torvalen-game/shell/tests/EnemiesProgramTest.cpp
  torvalen-game/shell/tests/FrontEndProgramTest.cpp
  torvalen-game/shell/tests/LevelDangersProgramTest.cpp
  torvalen-game/shell/tests/MenuFlowProgramTest.cpp
  torvalen-plugin/combat/VantelDieOnImpact.cpp
  torvalen-plugin/combat/tests/ExplosionTest.cpp
  torvalen-plugin/combat/tests/ImpactComponentsTest.cpp
  torvalen-plugin/multiplayer/VantelDirectoryServerSession.cpp
  torvalen-plugin/multiplayer/VantelPacketListenerClient.cpp
  torvalen-plugin/multiplayer/VantelPacketListenerServer.cpp
  torvalen-plugin/multiplayer/tests/NetworkManagerTest.cpp
  torvalen-plugin/players/VantelLevelInfoManager.cpp
  torvalen-plugin/players/VantelPlayerManager.cpp
  torvalen-plugin/players/tests/LevelRewardsTest.cpp
  torvalen-plugin/players/tests/PlayerComponentTest.cpp
  torvalen-plugin/players/tests/PlayerManagerTest.cpp
  torvalen-plugin/players/tests/PlayerSpawnTest.cpp
  torvalen-plugin/players/tests/ProgressTriggerTest.cpp
  torvalen-plugin/players/tests/ShopTest.cpp
  torvalen-plugin/presentation/audio/VantelSoundManager.cpp
  torvalen-plugin/presentation/audio/tests/SoundComponentsTest.cpp
  torvalen-plugin/presentation/audio/tests/SoundManagerTest.cpp
  torvalen-plugin/presentation/audio/tests/StateMusicTest.cpp
  torvalen-plugin/presentation/camera/VantelCameraManager.cpp
  torvalen-plugin/vehicles/VantelHavokChassis.cpp
  torvalen-plugin/vehicles/VantelSimpleSectorMovement.cpp
  torvalen-plugin/vehicles/tests/BoostTest.cpp
  torvalen-plugin/vehicles/tests/RigidBodyTest.cpp
)

# Names defined by many files for themselves alone (never in a header).
set(TORVALEN_UNITY_FILE_NAMES
  kArchiveVersion)

set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TORVALEN_UNITY_BATCH_SIZE})
set(CMAKE_UNITY_BUILD_UNIQUE_ID TORVALEN_UNITY_FILE)

# Code around each #include of a batch: every listed name becomes
# <name>_<file id> in that file.
set(_torvalen_unity_before
  "#define TORVALEN_UNITY_JOIN2(a, b) a##_##b\n#define TORVALEN_UNITY_JOIN(a, b) TORVALEN_UNITY_JOIN2(a, b)")
set(_torvalen_unity_after "")
foreach(_name IN LISTS TORVALEN_UNITY_FILE_NAMES)
  string(APPEND _torvalen_unity_before "\n#define ${_name} TORVALEN_UNITY_JOIN(${_name}, TORVALEN_UNITY_FILE)")
  string(APPEND _torvalen_unity_after "#undef ${_name}\n")
endforeach()

# Run once at the end of the top-level CMakeLists.txt: keeps the listed files
# out of their targets' batches.
function(torvalen_finish_unity)
  set(_excluded "")
  foreach(_f IN LISTS TORVALEN_UNITY_EXCLUDE)
    list(APPEND _excluded ${CMAKE_SOURCE_DIR}/${_f})
  endforeach()
  torvalen_collect_targets(${CMAKE_SOURCE_DIR} _targets)
  foreach(_t IN LISTS _targets)
    get_target_property(_unity ${_t} UNITY_BUILD)
    if(NOT _unity)
      continue()
    endif()
    set_target_properties(${_t} PROPERTIES
      UNITY_BUILD_CODE_BEFORE_INCLUDE "${_torvalen_unity_before}"
      UNITY_BUILD_CODE_AFTER_INCLUDE "${_torvalen_unity_after}")
    get_target_property(_sources ${_t} SOURCES)
    get_target_property(_dir ${_t} SOURCE_DIR)
    set(_skip "")
    foreach(_s IN LISTS _sources)
      if(NOT IS_ABSOLUTE "${_s}")
        set(_s ${_dir}/${_s})
      endif()
      if(_s IN_LIST _excluded)
        list(APPEND _skip ${_s})
      endif()
    endforeach()
    if(_skip)
      set_source_files_properties(${_skip} TARGET_DIRECTORY ${_t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
