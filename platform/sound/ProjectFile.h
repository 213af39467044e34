#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/ProjectData.h"
#include "sound/SoundResult.h"

namespace snd {

// The binary event project (".fev"), all numbers little-endian:
//   "TFEV", u16 version (1), u16 0
//   str name
//   u32 count, categories: str name, f32 volume
//   u32 count, groups:     str name, u32 count events, u32 count groups (nested)
//   event:  str name, u8 flags (1 3D, 2 loop), i32 category, f32 volume, f32 pitch,
//           f32 min distance, f32 max distance, f32 fade-out,
//           u32 count sounds (str file),
//           u32 count parameters: str name, f32 min, f32 max, f32 initial,
//             u32 count curves: u8 effect, u32 count points (f32 value, f32 effect)
//   music:  f32 volume, u32 count parameters (str name, f32 min, f32 max, f32 initial),
//           u32 count cues: str name, str intro, i32 skip-intro parameter,
//             u32 count loops (str file, i32 parameter, f32 min, f32 max)
// where str is a u16 byte count and that many bytes (no zero bytes).
namespace ProjectFile {

constexpr std::uint16_t VERSION = 1;
constexpr std::size_t MAX_STRING = 1024;
constexpr int MAX_GROUP_DEPTH = 16;

// Checks the project (the reader's rules) and writes it; false with a reason
// when it breaks a rule.
bool write(const ProjectData& project, std::vector<std::uint8_t>& out, std::string& error);

// Reads a project. ERR_BAD_FORMAT (with where and why in `error`) for
// anything damaged, ERR_VERSION for another format version.
Result read(const std::uint8_t* data, std::size_t size, ProjectData& out, std::string& error);

// The rules every project obeys; empty when it does.
std::string validate(const ProjectData& project);

} // namespace ProjectFile
} // namespace snd
