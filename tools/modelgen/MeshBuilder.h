#pragma once
#include "GenModel.h"

// Simple solids added to a primitive, in glTF's axes. Every solid is made
// around its own centre and then turned (Euler angles in degrees about x,
// then y, then z) and moved to `at`. Texture coordinates cover 0..1 on
// every face of a box, around and along a cylinder or cone, and around and
// from pole to pole on a sphere.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Place {
  Vec3 at;
  Vec3 turn; // degrees about x, y, z
  Place(Vec3 at_ = {}, Vec3 turn_ = {}) : at(at_), turn(turn_) {}
};

namespace MeshBuilder {
void box(GenPrimitive& p, Vec3 size, Place place = {});
// A box whose top face is lowered by `drop` at its front (+z) end: a sloped hood.
void wedge(GenPrimitive& p, Vec3 size, float drop, Place place = {});
// Along the local y axis.
void cylinder(GenPrimitive& p, float radius, float length, int segments, Place place = {}, bool caps = true);
// Tip along the local +y axis, base centred below.
void cone(GenPrimitive& p, float radius, float height, int segments, Place place = {});
void sphere(GenPrimitive& p, Vec3 radii, int segments, int rings, Place place = {});
// A ring around the local y axis (a tyre): tube radius r around a circle of radius R.
void torus(GenPrimitive& p, float R, float r, int segments, int sides, Place place = {});
} // namespace MeshBuilder

// Quaternion (x, y, z, w) of a turn about an axis (degrees).
void axisAngle(float out[4], Vec3 axis, float degrees);
