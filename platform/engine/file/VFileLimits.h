#pragma once
#include <cstdint>

// The largest data file of each kind the game reads. A file above its kind's
// limit is refused by its size, with a message naming the file and the
// limit, before any of it is read. Each limit leaves much room above the
// largest file of its kind the build makes, for real content in place of
// the generated one.
struct VFileLimits {
  static constexpr std::int64_t MiB = std::int64_t(1) << 20;

  // Lua scripts (level, enemy, mover and boss scripts, and what they include).
  static constexpr std::int64_t Script = 1 * MiB;
  // Particle effect descriptions (XML).
  static constexpr std::int64_t ParticleEffect = 1 * MiB;
  // Dialog descriptions (XML).
  static constexpr std::int64_t Dialog = 1 * MiB;
  // The shader library (XML).
  static constexpr std::int64_t ShaderLibrary = 1 * MiB;
  // Material libraries of OBJ meshes (.mtl).
  static constexpr std::int64_t MaterialLibrary = 1 * MiB;
  // Resource lists of scenes and prefabs (XML or binary).
  static constexpr std::int64_t ResourceList = 4 * MiB;
  // Font descriptions (.fnt; their pages are textures).
  static constexpr std::int64_t Font = 4 * MiB;
  // Prefab archives (.vprefab).
  static constexpr std::int64_t Prefab = 16 * MiB;
  // Scene archives (.vscene).
  static constexpr std::int64_t Scene = 64 * MiB;
  // Texture files (DDS, PNG, JPEG): a 4096 x 4096 DDS file with all its mip
  // levels, the largest texture the pixel budget takes, is 85 MiB.
  static constexpr std::int64_t Texture = 128 * MiB;
  // Models and meshes (glTF, GLB, OBJ) and the buffer files of glTF models.
  static constexpr std::int64_t Model = 128 * MiB;
  // The sound system's event project.
  static constexpr std::int64_t SoundProject = 16 * MiB;
  // Sound files (WAV, Ogg Vorbis: effects, voices and music).
  static constexpr std::int64_t Sound = 128 * MiB;
  // The game database.
  static constexpr std::int64_t Database = 64 * MiB;
};
