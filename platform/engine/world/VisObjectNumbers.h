#pragma once
#include <cstdint>

// The numbers scene objects take when they are made (VisObject3D_cl's unique
// id): the next one of the process, counting from 1.
namespace VisObjectNumbers {
// The number the next object made will take.
std::uint64_t next();
// Goes back to `number` (one that next() gave earlier). For tools that build
// several files in one run: called before each file, once nothing of the
// last one is left, each file holds the numbers a run of its own would have
// given it.
void restartAt(std::uint64_t number);
} // namespace VisObjectNumbers
