#pragma once
#include <string>
#include <vector>

#include "engine/scene/VSceneExporter.h"

class VisObject3D_cl;

// Reads the XML source of a scene or prefab and builds its objects in the
// world, as an editor would: every object through the type system, with its
// class's default variables first, then the authored values (reported to the
// object as user changes while the editor mode is on).
//
//   <scene>                                   (or <prefab>)
//     <object class="VisBaseEntity_cl" key="crate" name="Crate 1" uid="7"
//             position="x y z" orientation="yaw pitch roll" mesh="#box 1 1 1">
//       <variable name="mHealth" value="50"/>
//       <component class="SomeComponent" name="optional">
//         <variable name="mSpeed" value="2"/>
//       </component>
//       <script file="scripts/crate.lua"/>    (a VScriptComponent with ScriptFile)
//       <object class="VisObject3D_cl" key="fx" position="0 0 1"/>  (child; local transform)
//     </object>
//     <object class="VisStaticMeshInstance_cl" key="ground" mesh="meshes/ground.obj"/>
//     <object class="VisPath_cl" key="track_L" closed="false">
//       <node position="0 0 0"/> <node position="10 0 0"/>
//     </object>
//     <chunk id="ABCD">01 02 0a ff</chunk>    (raw custom chunk, hexadecimal bytes)
//   </scene>
//
// Every problem (unknown class or element, bad value, refused component) is
// a warning with the source line; the rest is still built. Objects are listed
// in hierarchy order (parents first).
class VSceneXmlSource {
public:
  // Class and variable of the script component that <script> creates.
  static constexpr const char* SCRIPT_COMPONENT_CLASS = "VScriptComponent";
  static constexpr const char* SCRIPT_FILE_VARIABLE = "ScriptFile";

  bool Load(const char* text, std::size_t size, const char* name);
  bool LoadFile(const char* nativePath);

  bool IsPrefab() const { return m_bPrefab; }
  const std::vector<VisObject3D_cl*>& GetObjects() const { return m_objects; }
  const std::vector<VSceneExporter::RawChunk>& GetChunks() const { return m_chunks; }
  int GetErrorCount() const { return static_cast<int>(m_errors.size()); }
  const std::vector<std::string>& GetErrors() const { return m_errors; }

private:
  struct Context;
  bool m_bPrefab = false;
  std::vector<VisObject3D_cl*> m_objects;
  std::vector<VSceneExporter::RawChunk> m_chunks;
  std::vector<std::string> m_errors;
};
