/*
 * Defines the debug manager's statics and its drawing and printing helpers. Lines go through the
 * engine's single-line drawing with the manager's own render state. Text is projected from world
 * to screen through a shared helper that takes a va_list, so both public printers format the same
 * way.
 */
#include "framework/DebugManager.h"

#include <cmath>
#include <cstdarg>

#include "engine/Vision.h"
#include "engine/core/VString.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/world/VisGame_cl.h"

// Set by the plug-in's init and cleared by its de-init.
DebugManager* DebugManager::sGlobalManager = nullptr;
float DebugManager::JustGimmeTheMoneyFactor = 0.0f;

namespace {
constexpr float kDirectionLength = 10.0f;
constexpr float kZeroComponent = 0.000001f;

void printAt(const hkvVec3& position, float dx, float dy, const char* format, va_list args) {
  float x = 0.0f;
  float y = 0.0f;
  // A point behind the camera, or no view at all, has no place on screen.
  if (!Vision::Game.Project2D(position, x, y))
    return;
  VString text;
  // A null format prints an empty line.
  if (format)
    text.FormatV(format, args);
  // The text is passed as an argument of "%s", so percent signs in it are not read as a format a
  // second time.
  Vision::Message.Print(0, static_cast<int>(x + dx), static_cast<int>(y + dy), "%s", text.AsChar());
}
} // namespace

void DebugManager::drawDirection(const hkvVec3& direction, const hkvVec3& origin, VColorRef color) const {
  // Each component must exceed 1e-6 in size; otherwise the division below would blow up.
  if (!direction.isFinite() ||
      (std::fabs(direction.x) <= kZeroComponent && std::fabs(direction.y) <= kZeroComponent &&
       std::fabs(direction.z) <= kZeroComponent))
    return;
  // For example, (0,0,2) becomes (0,0,1), and the line ends 10 units above the origin.
  const hkvVec3 unit = direction / direction.getLength();
  Vision::Game.DrawSingleLine(origin, origin + unit * kDirectionLength, color, &m_lineState);
}

void DebugManager::drawCircle(const hkvVec3& centre, float radius, int segments, VColorRef color) const {
  if (segments <= 0)
    return;
  // A full turn split evenly: for 8 segments theta is pi/4, so t = 1 and c ≈ 0.707.
  const float theta = 6.2831855f / static_cast<float>(segments);
  const float t = std::tan(theta);
  const float c = std::cos(theta);
  float x = radius;
  float y = 0.0f;
  for (int i = 0; i < segments; ++i) {
    // Rotates (x, y) by -theta while keeping its length, so with 8 segments (r, 0) goes to
    // (0.707r, -0.707r). Each step starts from the previous point, so rounding error builds up
    // over the loop.
    const float nx = (x + y * t) * c;
    const float ny = (y - x * t) * c;
    Vision::Game.DrawSingleLine(centre + hkvVec3(x, y, 0.0f), centre + hkvVec3(nx, ny, 0.0f), color,
                                &m_lineState);
    x = nx;
    y = ny;
  }
}

void DebugManager::printAtWorldPosition(const hkvVec3& position, const char* format, ...) {
  va_list args;
  va_start(args, format);
  printAt(position, 0.0f, 0.0f, format, args);
  va_end(args);
}

void DebugManager::printAtWorldPositionWithOffset(const hkvVec3& position, float dx, float dy,
                                                  const char* format, ...) {
  va_list args;
  va_start(args, format);
  printAt(position, dx, dy, format, args);
  va_end(args);
}
