#pragma once
// Procedural meshes: the primitives every model in the game is built from.
//
// All shapes are centred on the origin, fit the box `size` (full extents),
// are wound so each triangle's cross(b - a, c - a) points outwards, and carry
// per-vertex normals. `smoothNormal` is the normal averaged over every
// vertex at the same position; the outline pass pushes the hull along it so
// hard edges (a box's corners) do not open gaps.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  glm::vec3 smoothNormal{0.0f, 1.0f, 0.0f};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangle list

  size_t TriangleCount() const { return indices.size() / 3; }
};

enum class MeshKind { Box, RoundedBox, Sphere, Capsule, Cylinder, Cone, Plane, Torus };

// The names as authored ("Box", "RoundedBox", ...), in enum order.
std::span<const std::string_view> EnumNames(MeshKind);
// Name as authored in templates ("Box", "RoundedBox", ...); nullopt if unknown.
std::optional<MeshKind> MeshKindFromName(std::string_view name);
std::string_view MeshKindName(MeshKind kind);

// What to build. Every kind fits the box `size`:
// - Box, RoundedBox: the box itself; `radius` rounds the edges (RoundedBox).
// - Sphere: an ellipsoid with these diameters.
// - Capsule: diameter size.x (and z), total height size.y, along y (an
//   ellipsoid when it is not taller than wide).
// - Cylinder, Cone: diameter size.x (and z), height size.y, along y; the cone's tip is up.
// - Plane: size.x by size.z in the xz plane, facing +y; `segments` cells a side.
// - Torus: outer diameter size.x (and z) around y; `radius` is the tube radius.
// `segments` is the detail (around the circumference, or cells of a plane);
// 0 picks the kind's default.
struct MeshDesc {
  MeshKind kind = MeshKind::Box;
  glm::vec3 size{1.0f, 1.0f, 1.0f};
  float radius = 0.1f;
  int segments = 0;

  bool operator==(const MeshDesc&) const = default;
};

MeshData MakeMesh(const MeshDesc& desc);

// A coarser mesh of the same shape, for casting shadows: soft shadows do not
// show the facets, and the shadow pass then costs far fewer triangles.
MeshDesc ShadowProxyDesc(const MeshDesc& desc);

MeshData MakeBox(glm::vec3 size);
MeshData MakeRoundedBox(glm::vec3 size, float radius, int cornerSegments);
MeshData MakeSphere(glm::vec3 size, int segments, int rings);
MeshData MakeCapsule(float radius, float height, int segments, int capRings);
MeshData MakeCylinder(float radius, float height, int segments);
MeshData MakeCone(float radius, float height, int segments);
MeshData MakePlane(glm::vec2 size, int cells);
MeshData MakeTorus(float majorRadius, float tubeRadius, int segments, int tubeSegments);

// Fills smoothNormal from the normals of coincident vertices.
void ComputeSmoothNormals(MeshData& mesh);

}  // namespace engine
