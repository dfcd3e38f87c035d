#pragma once
// Mesh shapes by name, built on the CPU: unit-sized, centred on the origin
// (the plane lies flat at y = 0), scaled by MeshRenderer.size when drawn.
#include <string_view>
#include <vector>

namespace front {

struct Vertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
  float ao = 1;  // baked ambient occlusion (a model's vertex colour), multiplies the colour
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<unsigned> indices;
};

enum class Shape { Box, Cylinder, Sphere, Plane, Cone, Arrow, CarBody, Wheel };

MeshData BuildShape(Shape s);
// "box", "cylinder", ... ; false for a name it does not know.
bool ShapeByName(std::string_view name, Shape& out);

// Mesh "car" fills its size box with body, cabin and wheels: the wheels
// stand on the box's floor, placed from the car controller's wheel base and
// track (or its wheel objects), steering and turning with it.
constexpr float kWheelWidth = 0.26f;

}  // namespace front
