#include "engine/render/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <glm/geometric.hpp>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

struct MeshKindEntry {
  MeshKind kind;
  std::string_view name;
};
constexpr std::array<MeshKindEntry, 8> kMeshKinds = {{
    {MeshKind::Box, "Box"},
    {MeshKind::RoundedBox, "RoundedBox"},
    {MeshKind::Sphere, "Sphere"},
    {MeshKind::Capsule, "Capsule"},
    {MeshKind::Cylinder, "Cylinder"},
    {MeshKind::Cone, "Cone"},
    {MeshKind::Plane, "Plane"},
    {MeshKind::Torus, "Torus"},
}};

// A point of a profile in the (radius, height) half-plane, with its normal
// in the same plane. Profiles run counter-clockwise in that plane (bottom to
// top on the outside) so the revolved surface faces outwards.
struct ProfilePoint {
  float r;
  float y;
  float nr;
  float ny;
};
using Profile = std::vector<ProfilePoint>;

// Revolves each strip of the profile around the y axis. Strips are separate
// so hard edges (a cylinder's rims) get their own vertices and no sliver faces.
void Revolve(MeshData& mesh, const std::vector<Profile>& strips, int segments) {
  segments = std::max(segments, 3);
  for (const Profile& strip : strips) {
    if (strip.size() < 2) continue;
    // v runs along the strip by arc length.
    std::vector<float> v(strip.size(), 0.0f);
    for (size_t j = 1; j < strip.size(); ++j)
      v[j] = v[j - 1] + std::hypot(strip[j].r - strip[j - 1].r, strip[j].y - strip[j - 1].y);
    float length = std::max(v.back(), 1e-6f);
    auto base = uint32_t(mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
      float a = 2.0f * kPi * float(i) / float(segments);
      // x = r cos a, z = -r sin a keeps the winding outward (see Profile).
      float c = std::cos(a), s = -std::sin(a);
      if (i == segments) c = 1.0f, s = 0.0f;  // close the seam exactly
      for (size_t j = 0; j < strip.size(); ++j) {
        const ProfilePoint& p = strip[j];
        MeshVertex vertex;
        vertex.position = {p.r * c, p.y, p.r * s};
        vertex.normal = glm::normalize(glm::vec3(p.nr * c, p.ny, p.nr * s));
        vertex.uv = {float(i) / float(segments), v[j] / length};
        mesh.vertices.push_back(vertex);
      }
    }
    auto rows = uint32_t(strip.size());
    for (int i = 0; i < segments; ++i) {
      for (uint32_t j = 0; j + 1 < rows; ++j) {
        uint32_t a = base + uint32_t(i) * rows + j;
        uint32_t b = a + rows;  // next slice
        uint32_t c = b + 1;
        uint32_t d = a + 1;
        // A ring of radius 0 (a pole, a cap's centre, a tip) is one point:
        // the triangle with two corners on it would have no area.
        if (strip[j].r > 1e-7f) mesh.indices.insert(mesh.indices.end(), {a, b, c});
        if (strip[j + 1].r > 1e-7f) mesh.indices.insert(mesh.indices.end(), {a, c, d});
      }
    }
  }
}

// Half-circle arc of radius r around (0, centreY) from angle t0 to t1.
void AppendArc(Profile& profile, float r, float centreY, float t0, float t1, int steps,
               bool skipFirst) {
  for (int k = skipFirst ? 1 : 0; k <= steps; ++k) {
    float t = t0 + (t1 - t0) * float(k) / float(steps);
    float cr = std::cos(t), sy = std::sin(t);
    if (std::abs(cr) < 1e-6f) cr = 0.0f;
    profile.push_back({r * cr, centreY + r * sy, cr, sy});
  }
}

// Scales positions; normals follow the inverse scale so they stay normal.
void Scale(MeshData& mesh, glm::vec3 scale) {
  for (MeshVertex& v : mesh.vertices) {
    v.position *= scale;
    v.normal = glm::normalize(v.normal / scale);
  }
}

void AddFace(MeshData& mesh, glm::vec3 normal, glm::vec3 u, glm::vec3 v, glm::vec3 half,
             const std::vector<float>& coordsU, const std::vector<float>& coordsV) {
  auto base = uint32_t(mesh.vertices.size());
  auto nu = uint32_t(coordsU.size()), nv = uint32_t(coordsV.size());
  glm::vec3 centre = normal * half;
  for (uint32_t j = 0; j < nv; ++j) {
    for (uint32_t i = 0; i < nu; ++i) {
      MeshVertex vertex;
      vertex.position = centre + u * coordsU[i] + v * coordsV[j];
      vertex.normal = normal;
      vertex.uv = {float(i) / float(nu - 1), float(j) / float(nv - 1)};
      mesh.vertices.push_back(vertex);
    }
  }
  for (uint32_t j = 0; j + 1 < nv; ++j) {
    for (uint32_t i = 0; i + 1 < nu; ++i) {
      uint32_t a = base + j * nu + i, b = a + 1, c = b + nu, d = a + nu;
      mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
    }
  }
}

struct FaceAxes {
  glm::vec3 normal, u, v;
};
// u x v == normal for each face, so its quads wind counter-clockwise outside.
constexpr std::array<FaceAxes, 6> kBoxFaces = {{
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
}};

float AxisOf(glm::vec3 axis, glm::vec3 value) {
  return std::abs(glm::dot(axis, value));
}

// Grid coordinates along one axis of half extent h: dense in the two
// rounded bands of width r, one cell across the flat middle.
std::vector<float> RoundedCoords(float h, float r, int steps) {
  std::vector<float> coords;
  if (r <= 0.0f) return {-h, h};
  for (int k = 0; k <= steps; ++k) coords.push_back(-h + r * float(k) / float(steps));
  if (h - r > 1e-6f) {
    for (int k = steps; k >= 0; --k) coords.push_back(h - r * float(k) / float(steps));
  } else {
    for (int k = steps - 1; k >= 0; --k) coords.push_back(h - r * float(k) / float(steps));
  }
  return coords;
}

}  // namespace

std::span<const std::string_view> EnumNames(MeshKind) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "Box", "RoundedBox", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Torus"};
  return kNames;
}

std::optional<MeshKind> MeshKindFromName(std::string_view name) {
  for (const auto& entry : kMeshKinds)
    if (entry.name == name) return entry.kind;
  return std::nullopt;
}

std::string_view MeshKindName(MeshKind kind) {
  for (const auto& entry : kMeshKinds)
    if (entry.kind == kind) return entry.name;
  return "Box";
}

MeshData MakeBox(glm::vec3 size) {
  MeshData mesh;
  glm::vec3 half = glm::abs(size) * 0.5f;
  for (const FaceAxes& f : kBoxFaces) {
    float hu = AxisOf(f.u, half), hv = AxisOf(f.v, half);
    AddFace(mesh, f.normal, f.u, f.v, half, {-hu, hu}, {-hv, hv});
  }
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeRoundedBox(glm::vec3 size, float radius, int cornerSegments) {
  glm::vec3 half = glm::abs(size) * 0.5f;
  float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  if (r <= 1e-5f) return MakeBox(size);
  int steps = std::max(cornerSegments, 1);
  MeshData mesh;
  for (const FaceAxes& f : kBoxFaces) {
    float hu = AxisOf(f.u, half), hv = AxisOf(f.v, half);
    AddFace(mesh, f.normal, f.u, f.v, half, RoundedCoords(hu, r, steps),
            RoundedCoords(hv, r, steps));
  }
  // Pull every point of the box onto the surface of the inner box grown by r.
  glm::vec3 inner = half - r;
  for (MeshVertex& v : mesh.vertices) {
    glm::vec3 core = glm::clamp(v.position, -inner, inner);
    glm::vec3 offset = v.position - core;
    glm::vec3 n = glm::length(offset) > 1e-7f ? glm::normalize(offset) : v.normal;
    v.position = core + n * r;
    v.normal = n;
  }
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeSphere(glm::vec3 size, int segments, int rings) {
  rings = std::max(rings, 2);
  Profile profile;
  AppendArc(profile, 1.0f, 0.0f, -kPi / 2, kPi / 2, rings, false);
  MeshData mesh;
  Revolve(mesh, {profile}, segments);
  Scale(mesh, glm::abs(size) * 0.5f);
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeCapsule(float radius, float height, int segments, int capRings) {
  height = std::abs(height);
  float r = std::clamp(std::abs(radius), 1e-4f, std::max(height * 0.5f, 1e-4f));
  float straight = std::max(height * 0.5f - r, 0.0f);
  capRings = std::max(capRings, 1);
  Profile profile;
  AppendArc(profile, r, -straight, -kPi / 2, 0.0f, capRings, false);
  AppendArc(profile, r, straight, 0.0f, kPi / 2, capRings, straight <= 0.0f);
  MeshData mesh;
  Revolve(mesh, {profile}, segments);
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeCylinder(float radius, float height, int segments) {
  float r = std::abs(radius), h = std::abs(height) * 0.5f;
  std::vector<Profile> strips = {
      {{0.0f, -h, 0.0f, -1.0f}, {r, -h, 0.0f, -1.0f}},
      {{r, -h, 1.0f, 0.0f}, {r, h, 1.0f, 0.0f}},
      {{r, h, 0.0f, 1.0f}, {0.0f, h, 0.0f, 1.0f}},
  };
  MeshData mesh;
  Revolve(mesh, strips, segments);
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeCone(float radius, float height, int segments) {
  float r = std::abs(radius), h = std::abs(height);
  // The side's normal is perpendicular to the slant (-r, h).
  glm::vec2 n = glm::normalize(glm::vec2(h, r));
  std::vector<Profile> strips = {
      {{0.0f, -h * 0.5f, 0.0f, -1.0f}, {r, -h * 0.5f, 0.0f, -1.0f}},
      {{r, -h * 0.5f, n.x, n.y}, {0.0f, h * 0.5f, n.x, n.y}},
  };
  MeshData mesh;
  Revolve(mesh, strips, segments);
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakePlane(glm::vec2 size, int cells) {
  cells = std::max(cells, 1);
  glm::vec2 half = glm::abs(size) * 0.5f;
  std::vector<float> us, vs;
  for (int k = 0; k <= cells; ++k) {
    float t = float(k) / float(cells);
    us.push_back(-half.x + 2.0f * half.x * t);
    vs.push_back(-half.y + 2.0f * half.y * t);
  }
  MeshData mesh;
  const FaceAxes& top = kBoxFaces[2];
  AddFace(mesh, top.normal, top.u, top.v, glm::vec3(0.0f), us, vs);
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeTorus(float majorRadius, float tubeRadius, int segments, int tubeSegments) {
  float tube = std::clamp(std::abs(tubeRadius), 1e-4f, std::max(std::abs(majorRadius), 1e-4f));
  float centre = std::abs(majorRadius);
  tubeSegments = std::max(tubeSegments, 3);
  Profile profile;
  for (int k = 0; k <= tubeSegments; ++k) {
    float t = -kPi / 2 + 2.0f * kPi * float(k) / float(tubeSegments);
    float c = std::cos(t), s = std::sin(t);
    if (k == tubeSegments) c = 0.0f, s = -1.0f;
    profile.push_back({centre + tube * c, tube * s, c, s});
  }
  MeshData mesh;
  Revolve(mesh, {profile}, segments);
  ComputeSmoothNormals(mesh);
  return mesh;
}

MeshData MakeMesh(const MeshDesc& desc) {
  glm::vec3 size = glm::max(glm::abs(desc.size), glm::vec3(1e-4f));
  auto detail = [&](int fallback) { return desc.segments > 0 ? desc.segments : fallback; };
  // Round shapes are built circular with diameter size.x, then stretched in z.
  auto stretchZ = [&](MeshData mesh) {
    if (std::abs(size.z - size.x) > 1e-6f) {
      Scale(mesh, {1.0f, 1.0f, size.z / size.x});
      ComputeSmoothNormals(mesh);
    }
    return mesh;
  };
  switch (desc.kind) {
    case MeshKind::Box:
      return MakeBox(size);
    case MeshKind::RoundedBox:
      return MakeRoundedBox(size, desc.radius, detail(2));
    case MeshKind::Sphere: {
      // An even ring count puts a ring on the equator, so the ball is as
      // wide as asked.
      int segments = detail(20);
      return MakeSphere(size, segments, 2 * std::max(segments / 3, 2));
    }
    case MeshKind::Capsule:
      // Wider than tall leaves no room for the straight part: a squashed ball.
      if (size.y <= size.x) return MakeSphere(size, detail(20), 2 * std::max(detail(20) / 3, 2));
      return stretchZ(MakeCapsule(size.x * 0.5f, size.y, detail(20), std::max(detail(20) / 4, 3)));
    case MeshKind::Cylinder:
      return stretchZ(MakeCylinder(size.x * 0.5f, size.y, detail(20)));
    case MeshKind::Cone:
      return stretchZ(MakeCone(size.x * 0.5f, size.y, detail(20)));
    case MeshKind::Plane:
      return MakePlane({size.x, size.z}, detail(1));
    case MeshKind::Torus: {
      float tube = std::clamp(desc.radius, 1e-3f, size.x * 0.25f);
      MeshData mesh =
          MakeTorus(size.x * 0.5f - tube, tube, detail(24), std::max(detail(24) / 2, 6));
      return stretchZ(std::move(mesh));
    }
  }
  return MakeBox(size);
}

MeshDesc ShadowProxyDesc(const MeshDesc& desc) {
  MeshDesc proxy = desc;
  switch (desc.kind) {
    case MeshKind::Box:
    case MeshKind::Plane:
      return desc;
    case MeshKind::RoundedBox:
      proxy.kind = MeshKind::Box;
      return proxy;
    default:
      proxy.segments = desc.segments > 0 ? std::min(desc.segments, 10) : 10;
      return proxy;
  }
}

void ComputeSmoothNormals(MeshData& mesh) {
  // Group vertices by position, quantised finely enough to merge the copies
  // a generator makes at seams and edges but not distinct points.
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return size_t(k.x * 73856093) ^ size_t(k.y * 19349663) ^ size_t(k.z * 83492791);
    }
  };
  auto keyOf = [](glm::vec3 p) {
    constexpr float kCell = 1e-4f;
    return Key{int64_t(std::llround(p.x / kCell)), int64_t(std::llround(p.y / kCell)),
               int64_t(std::llround(p.z / kCell))};
  };
  std::unordered_map<Key, std::vector<uint32_t>, KeyHash> groups;
  groups.reserve(mesh.vertices.size());
  for (uint32_t i = 0; i < mesh.vertices.size(); ++i)
    groups[keyOf(mesh.vertices[i].position)].push_back(i);
  for (auto& [key, members] : groups) {
    // Each distinct normal counts once, so a face with more copies of a
    // corner (a seam) does not pull the average towards itself.
    std::vector<glm::vec3> distinct;
    for (uint32_t i : members) {
      glm::vec3 n = mesh.vertices[i].normal;
      bool seen = std::any_of(distinct.begin(), distinct.end(),
                              [&](glm::vec3 d) { return glm::dot(d, n) > 0.9999f; });
      if (!seen) distinct.push_back(n);
    }
    glm::vec3 sum(0.0f);
    for (glm::vec3 n : distinct) sum += n;
    glm::vec3 smooth = glm::length(sum) > 1e-6f ? glm::normalize(sum) : distinct.front();
    for (uint32_t i : members) mesh.vertices[i].smoothNormal = smooth;
  }
}

}  // namespace engine
