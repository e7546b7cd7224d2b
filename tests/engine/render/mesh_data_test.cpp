/*
 * Generates each kind of mesh and checks its geometry: unit normals, bounds, winding, closed
 * surfaces, and vertex and triangle counts. A table pairs each description with its expected half
 * extents, and one loop puts the whole table through the same checks. Edges are compared by
 * rounded position instead of vertex index, because a mesh repeats vertices where normals differ.
 * The remaining tests pin down exact counts, smooth normals and the names of the kinds.
 */
#include <cmath>
#include <map>
#include <tuple>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/render/mesh_data.h"

namespace engine {
namespace {

struct MeshCase {
  const char* name;
  MeshDesc desc;
  glm::vec3 halfExtents;  // expected bounds
  bool closed;            // every edge shared by exactly two triangles
};

std::vector<MeshCase> Cases() {
  // Sizes are full extents, so the bounds are half of them. The torus is an exception in height:
  // its size.y is 0 and the tube radius of 0.25 gives the extent. The squat capsule is lower than
  // it is wide and must still fit its height of 1.
  return {
      {"box", {MeshKind::Box, {2, 1, 3}}, {1, 0.5f, 1.5f}, true},
      {"rounded box", {MeshKind::RoundedBox, {2, 1, 3}, 0.2f}, {1, 0.5f, 1.5f}, true},
      {"fully rounded box", {MeshKind::RoundedBox, {1, 1, 1}, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
      {"sphere", {MeshKind::Sphere, {1, 1, 1}}, {0.5f, 0.5f, 0.5f}, true},
      {"ellipsoid", {MeshKind::Sphere, {2, 1, 1}}, {1, 0.5f, 0.5f}, true},
      {"capsule", {MeshKind::Capsule, {1, 3, 1}}, {0.5f, 1.5f, 0.5f}, true},
      {"squat capsule", {MeshKind::Capsule, {2, 1, 2}}, {1, 0.5f, 1}, true},
      {"cylinder", {MeshKind::Cylinder, {1, 2, 1}}, {0.5f, 1, 0.5f}, true},
      {"oval cylinder", {MeshKind::Cylinder, {1, 2, 2}}, {0.5f, 1, 1}, true},
      {"cone", {MeshKind::Cone, {2, 1, 2}}, {1, 0.5f, 1}, true},
      {"plane", {MeshKind::Plane, {4, 0, 2}, 0.0f, 3}, {2, 0, 1}, false},
      {"torus", {MeshKind::Torus, {2, 0, 2}, 0.25f}, {1, 0.25f, 1}, true},
  };
}

using PositionKey = std::tuple<long, long, long>;
// Rounds to steps of 0.0001, so 0.5 becomes 5000. Vertices at the same place then get equal keys
// despite tiny float differences, and -0 and +0 both become 0.
PositionKey KeyOf(glm::vec3 p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST(MeshDataTest, EveryKindIsWellFormedFitsItsSizeAndFacesOutwards) {
  for (const MeshCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    MeshData mesh = MakeMesh(c.desc);
    ASSERT_FALSE(mesh.vertices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      EXPECT_NEAR(glm::length(v.smoothNormal), 1.0f, 1e-4f);
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(hi[axis], c.halfExtents[axis], 2e-3f) << "axis " << axis;
      EXPECT_NEAR(lo[axis], -c.halfExtents[axis], 2e-3f) << "axis " << axis;
    }
    // Counter-clockwise from outside: each face's winding normal agrees with
    // the normals of its corners, and no face is a zero-area sliver.
    int wrong = 0;
    std::map<std::pair<PositionKey, PositionKey>, int> edges;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      // at() throws on an index past the end, so a bad index fails the test instead of reading
      // stray memory.
      const MeshVertex& a = mesh.vertices.at(mesh.indices[t]);
      const MeshVertex& b = mesh.vertices.at(mesh.indices[t + 1]);
      const MeshVertex& d = mesh.vertices.at(mesh.indices[t + 2]);
      // The cross product points to the side from which the corners run counter-clockwise, and its
      // length is twice the triangle's area.
      glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
      ASSERT_GT(glm::length(face), 1e-9f) << "degenerate triangle " << t / 3;
      if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++wrong;
      PositionKey k[3] = {KeyOf(a.position), KeyOf(b.position), KeyOf(d.position)};
      for (int e = 0; e < 3; ++e) {
        // Two neighbouring faces walk their common edge in opposite directions; sorting the ends
        // gives both the same map key. minmax returns references, which stay valid because k
        // outlives them.
        auto edge = std::minmax(k[e], k[(e + 1) % 3]);
        ++edges[{edge.first, edge.second}];
      }
    }
    EXPECT_EQ(wrong, 0);
    if (c.closed) {
      int open = 0;
      // A count of one means a hole, more than two means surfaces meeting where they should not.
      for (const auto& [edge, count] : edges) open += count != 2;
      EXPECT_EQ(open, 0) << "edges not shared by exactly two faces";
    }
  }
}

TEST(MeshDataTest, VertexAndTriangleCountsFollowTheDetail) {
  MeshData box = MakeBox({1, 1, 1});
  // Six faces with four corners of their own give 24 vertices, and two triangles per face give 12.
  EXPECT_EQ(box.vertices.size(), 24u);
  EXPECT_EQ(box.TriangleCount(), 12u);
  // A sphere's pole rows have one triangle per slice, the others two.
  MeshData sphere = MakeSphere({1, 1, 1}, 12, 8);
  // Twelve slices need 13 columns because the seam column is repeated, and eight rows need 9
  // rings: 117 vertices. The triangles come to 12 * 14 = 168.
  EXPECT_EQ(sphere.vertices.size(), 13u * 9u);
  EXPECT_EQ(sphere.TriangleCount(), 12u * (2u * 8u - 2u));
  MeshData cylinder = MakeCylinder(0.5f, 1.0f, 16);
  // Each slice has two triangles on the side and one in each cap.
  EXPECT_EQ(cylinder.TriangleCount(), 16u * 4u);
  MeshData plane = MakePlane({1, 1}, 4);
  EXPECT_EQ(plane.vertices.size(), 25u);
  EXPECT_EQ(plane.TriangleCount(), 32u);
  for (const MeshVertex& v : plane.vertices) EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
}

TEST(MeshDataTest, SmoothNormalsCloseTheOutlineHullAtHardEdges) {
  MeshData box = MakeBox({1, 1, 1});
  glm::vec3 diagonal = glm::normalize(glm::vec3(1, 1, 1));
  int corners = 0;
  for (const MeshVertex& v : box.vertices) {
    if (glm::length(v.position - glm::vec3(0.5f)) < 1e-5f) {
      ++corners;
      EXPECT_NEAR(glm::dot(v.smoothNormal, diagonal), 1.0f, 1e-5f);
      // A face normal against the diagonal gives 1 / sqrt(3), about 0.577, just under the limit.
      EXPECT_LT(glm::dot(v.normal, diagonal), 0.6f);  // the face normals stay hard
    }
  }
  // One vertex for each of the three faces that meet at this corner.
  EXPECT_EQ(corners, 3);
  // A cylinder's rim: halfway between the side and the cap.
  MeshData cylinder = MakeCylinder(0.5f, 1.0f, 8);
  for (const MeshVertex& v : cylinder.vertices) {
    bool rim = std::abs(v.position.y - 0.5f) < 1e-5f &&
               glm::length(glm::vec2(v.position.x, v.position.z)) > 0.49f;
    if (rim) {
      // The side normal has y 0 and the cap normal y 1; their normalised sum has y of about 0.707.
      // The radius test above leaves out a vertex at the cap's centre.
      EXPECT_NEAR(v.smoothNormal.y, std::sqrt(0.5f), 1e-4f);
    }
  }
}

TEST(MeshDataTest, KindNamesRoundTripAndUnknownNamesAreRejected) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::RoundedBox, MeshKind::Sphere, MeshKind::Capsule,
                        MeshKind::Cylinder, MeshKind::Cone, MeshKind::Plane, MeshKind::Torus}) {
    EXPECT_EQ(MeshKindFromName(MeshKindName(kind)), kind);
  }
  EXPECT_FALSE(MeshKindFromName("box"));  // names are exact
  EXPECT_FALSE(MeshKindFromName("Teapot"));
}

}  // namespace
}  // namespace engine
