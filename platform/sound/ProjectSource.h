#pragma once
#include <string>
#include <vector>

#include "sound/ProjectData.h"

namespace snd {

// The readable source of an event project: XML that the build turns into the
// binary project file.
//
//   <project name="audio">
//     <category name="sfx" volume="1"/>
//     <group name="sfx">
//       <group name="vehicles">
//         <event name="engine" category="sfx" mode="3d" loop="true" volume="0.8"
//                pitch="0" min="4" max="120" fadeout="0.3">
//           <sound file="sfx/vehicles/engine.wav"/>      (one or more; one is picked per start)
//           <parameter name="speed" min="0" max="2" initial="0">
//             <pitch points="0:-0.6 1:0.4 2:0.8"/>     (value:octaves, ascending)
//             <volume points="0:0.7 1:1"/>             (value:gain factor)
//           </parameter>
//         </event>
//       </group>
//     </group>
//     <music volume="1">
//       <parameter name="startInLoop" min="0" max="1" initial="0"/>
//       <cue name="TR_Mainmenu" intro="music/mainmenu_intro.ogg" skipintro="startInLoop">
//         <loop file="music/mainmenu_boss.ogg" parameter="boss_track" min="0.5" max="1"/>
//         <loop file="music/mainmenu_loop.ogg"/>
//       </cue>
//     </music>
//   </project>
//
// Defaults: mode 2d, loop false, volume 1, pitch 0, min 1, max 100, fadeout 0,
// initial = min. Sound files are relative to the project file's folder.
// Unknown elements and attributes are errors, so typing mistakes show.
namespace ProjectSource {

// false with a message naming the line when the source is wrong.
bool parse(const std::string& xml, ProjectData& out, std::string& error);

// Every sound file the project names (events, intros and loops), once each,
// in the order they first appear.
std::vector<std::string> soundFiles(const ProjectData& project);

} // namespace ProjectSource
} // namespace snd
