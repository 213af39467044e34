/*
 * Implements the scene test plug-in. It registers StTrackEntity and StTagComponent, with their
 * editor variables, in its own module, and registers one global StChunkHandler on five scene
 * callbacks. Object hooks and handler events append lines to the process-wide sceneTestEvents()
 * vector that the tests compare against. On export the handler writes a STAT chunk summarising the
 * track entities; on load it decodes STAT and dumps any other custom chunk as hex bytes. The
 * engine can reach the plug-in through either a name-specific or a generic entry point.
 */
#include <cstdio>

#include "SceneTestClasses.h"
#include "engine/Vision.h"
#include "engine/app/IVisPlugin_cl.h"
#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VisSceneExportDataObject_cl.h"
#include "engine/scene/VisSceneLoadedDataObject_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"

namespace {
// A single handler serves every registered callback; OnHandleCallback tells them apart by sender.
StChunkHandler g_handler;

class SceneTestPlugin : public IVisPlugin_cl {
public:
  void initPlugin() override {
    VisCallbackManager_cl& cb = Vision::Callbacks;
    for (VisCallback_cl* c : {&cb.OnBeforeSceneLoaded, &cb.OnAfterSceneLoaded, &cb.OnBeforeSceneExport,
                              &cb.OnAfterSceneExport, &cb.OnCustomChunkSerialization})
      c->RegisterCallback(&g_handler);
  }
  void deInitPlugin() override {}
  const char* getPluginName() override { return "SceneTestPlugin"; }
} g_plugin;

VModule gSceneTestModule(0x10100, "SceneTestModule", "tests", "scene test classes", &g_plugin);
// Computed at compile time and compared with each loaded chunk's id.
constexpr VChunkFile::ChunkId kStatChunk = VChunkFile::MakeChunkID("STAT");
} // namespace

std::vector<std::string>& sceneTestEvents() {
  // A function-local static, so the log exists on first use from either the plug-in or the test
  // code, and both share the one exported vector.
  static std::vector<std::string> events;
  return events;
}

VTYPE_IMPLEMENT(StTrackEntity, VisBaseEntity_cl, &gSceneTestModule)
VTYPE_IMPLEMENT(StTagComponent, IVObjectComponent, &gSceneTestModule)
V_REGISTER_VARIABLES(StTrackEntity)
V_REGISTER_VARIABLES(StTagComponent)

void StTrackEntity::StTrackEntity_BuildVarList(VisVariableList_cl* vars) {
  // The default strings apply when a scene source omits a variable, e.g. mLaps becomes 3 and
  // mSpeed 15.0.
  vars->AddInt("mLaps", &StTrackEntity::mLaps, "3", "Laps");
  vars->AddFloat("mSpeed", &StTrackEntity::mSpeed, "15.0", "Speed in m/s");
  vars->AddBool("mActive", &StTrackEntity::mActive, "TRUE", "Active?");
  vars->AddEnum("mMode", &StTrackEntity::mMode, "Off,Slow,Fast", "Slow", "Mode");
  vars->AddString("mLabel", &StTrackEntity::mLabel, "", "Label");
  vars->AddVector("mOffset", &StTrackEntity::mOffset, "0/0/0", "Offset");
  vars->AddColor("mColor", &StTrackEntity::mColor, "255/255/255/255", "Colour");
}

void StTrackEntity::InitFunction() {
  sceneTestEvents().push_back(std::string("init ") + GetEntityKey());
}
void StTrackEntity::DeInitFunction() {
  sceneTestEvents().push_back(std::string("deinit ") + GetEntityKey());
}
void StTrackEntity::OnDeserializationCallback() {
  sceneTestEvents().push_back(std::string("deserialized ") + GetEntityKey());
}

void StTrackEntity::Serialize(VArchive& ar) {
  // A version byte goes first; on load, any other value fails the archive and returns before the
  // base class reads anything.
  const std::uint8_t version = 1;
  if (ar.IsSaving()) {
    ar << version << mLaps << mSpeed << mActive << mMode << mLabel << mOffset << mColor;
  } else {
    std::uint8_t v = 0;
    ar >> v;
    if (v != version) {
      ar.fail("StTrackEntity: version %u", v);
      return;
    }
    ar >> mLaps >> mSpeed >> mActive >> mMode >> mLabel >> mOffset >> mColor;
  }
  // Base-class data follows the entity's own fields in both directions, so saving and loading read
  // the same order.
  VisBaseEntity_cl::Serialize(ar);
}

void StTagComponent::StTagComponent_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("mTag", &StTagComponent::mTag, "none", "Tag");
  vars->AddFloat("mWeight", &StTagComponent::mWeight, "1.0", "Weight");
}

void StTagComponent::Serialize(VArchive& ar) {
  // Unlike the entity, the component serializes its base first; either order works as long as save
  // and load match.
  IVObjectComponent::Serialize(ar);
  if (ar.IsSaving())
    ar << mTag << mWeight;
  else
    ar >> mTag >> mWeight;
}

void StChunkHandler::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VisCallbackManager_cl& cb = Vision::Callbacks;
  auto& events = sceneTestEvents();
  // The sender is compared with each callback's address, and the data object is then cast to that
  // callback's type.
  if (data->m_pSender == &cb.OnBeforeSceneLoaded) {
    events.push_back(std::string("before load ") +
                     static_cast<VisSceneLoadedDataObject_cl*>(data)->m_szSceneFileName);
  } else if (data->m_pSender == &cb.OnAfterSceneLoaded) {
    events.push_back(std::string("after load ") +
                     static_cast<VisSceneLoadedDataObject_cl*>(data)->m_szSceneFileName);
  } else if (data->m_pSender == &cb.OnBeforeSceneExport) {
    events.push_back(std::string("before export ") +
                     static_cast<VisSceneExportDataObject_cl*>(data)->m_sSceneFileName.AsChar());
  } else if (data->m_pSender == &cb.OnAfterSceneExport) {
    events.push_back(std::string("after export ") +
                     static_cast<VisSceneExportDataObject_cl*>(data)->m_sSceneFileName.AsChar());
  } else if (data->m_pSender == &cb.OnCustomChunkSerialization) {
    auto* chunk = static_cast<VCustomSceneChunkDataObject*>(data);
    VChunkFile& file = chunk->m_File;
    if (chunk->IsSaving()) {
      // When saving, the handler counts every StTrackEntity in the entity list and sums their
      // laps, skipping null slots; the fixture scene gives count 2 and laps 8.
      std::uint32_t count = 0;
      std::int32_t laps = 0;
      for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
        VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
        if (e && e->IsOfType(StTrackEntity::GetClassTypeId())) {
          ++count;
          laps += static_cast<StTrackEntity*>(e)->mLaps;
        }
      }
      file.StartChunk(kStatChunk);
      file.WriteDWord(count);
      file.WriteInt(laps);
      file.EndChunk();
      // m_bProcessed marks the chunk as handled; the saving branch returns before the generic log
      // line at the end.
      chunk->m_bProcessed = true;
      events.push_back("wrote STAT");
      return;
    }
    std::string text = "chunk " + VChunkFile::chunkIdText(chunk->m_iChunkID);
    if (chunk->m_iChunkID == kStatChunk) {
      std::uint32_t count = 0;
      std::int32_t laps = 0;
      // Read in the order they were written: a 32-bit count, then the lap total.
      file.ReadDWord(count);
      file.ReadInt(laps);
      text += " " + std::to_string(count) + " " + std::to_string(laps);
      chunk->m_bProcessed = true;
    } else {
      // Any other chunk is read byte by byte into " xx" pairs; the 4-byte buffer holds the space,
      // two hex digits and the terminator.
      std::size_t n = file.GetRemainingChunkBytes();
      for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = 0;
        file.ReadChar(b);
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", b);
        text += hex;
      }
      // Only RAWC is marked processed; other chunk ids are logged but left unhandled.
      chunk->m_bProcessed = chunk->m_iChunkID == VChunkFile::MakeChunkID("RAWC");
    }
    // A read error during decoding is flagged in the log line rather than stopping the handler.
    if (file.HasError())
      text += " damaged";
    events.push_back(text);
  }
}

// Both entry points return the same plugin object.
extern "C" SCENE_TEST_API IVisPlugin_cl* GetEnginePlugin_SceneTestPlugin() {
  return &g_plugin;
}
extern "C" SCENE_TEST_API IVisPlugin_cl* GetEnginePlugin() {
  return &g_plugin;
}
