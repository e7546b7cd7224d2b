/*
 * Decides whether each layout of a start segment can be cleared by simulating a monster that eats,
 * grows and walks, using only the template JSON. LayoutReader flattens the node tree into an
 * IslandLayout of floor shapes, blockers, food and gate. WalkGrid samples that floor in square
 * cells, and Clear alternates between flooding the grid and eating what the flood reaches until a
 * round eats nothing. Food sizes, characters and the body radius are read once and shared by all
 * segments. WalkGrid keeps a reference to the layout, so the layout must be read in full before
 * the grid is built and must outlive it.
 */
#include "game/level/island_clear_check.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "game/level/level_content_checks.h"

namespace game {

namespace {

using nlohmann::json;

constexpr std::string_view kCharactersFolder = "data/characters";
constexpr std::string_view kFoodsFolder = "data/foods";
constexpr std::string_view kLevelFoodTemplatesFolder = "templates/world/foods";
constexpr std::string_view kPlayerTemplate = "templates/characters/player_character";
// Bounds both the nesting of templates and the depth of the node tree, so a template that contains
// itself ends instead of recursing forever.
constexpr int kMaxDepth = 16;
constexpr float kCell = 0.25f;            // metres of the walking grid
constexpr float kFloorTop = 0.35f;        // a collider whose top is this near y 0 is floor
constexpr float kBodyHeight = 1.2f;       // a solid reaching below this stands in the way
constexpr float kGateReach = 1.5f;        // the gate is reached from this close
constexpr float kDefaultObstacle = 0.8f;  // radius of an obstacle with no collider
constexpr int kMaxFoodLevel = 8;

// Accepts only an array of exactly three numbers; anything else gives the whole fallback, so read
// and default parts are never mixed.
glm::vec3 Vec3(const json& node, const char* key, glm::vec3 fallback) {
  auto it = node.find(key);
  if (it == node.end() || !it->is_array() || it->size() != 3) return fallback;
  for (const json& v : *it)
    if (!v.is_number()) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

float Number(const json& node, const char* key, float fallback) {
  auto it = node.find(key);
  return it != node.end() && it->is_number() ? it->get<float>() : fallback;
}

// Where a node sits: only turns about the vertical count; a tilted part is
// never floor.
struct Place {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;  // radians
  glm::vec3 scale{1.0f};
  // Handed down by Child: everything below a tilted node counts as tilted too.
  bool tilted = false;

  // Scales first, then turns, then moves, so the scale acts along the node's own axes. With yaw 90
  // degrees and scale 1, local (1, 0, 0) lands at position + (0, 0, -1). Shape::Contains undoes
  // this same turn, so the signs in both must change together.
  glm::vec3 Apply(glm::vec3 local) const {
    local *= scale;
    const float c = std::cos(yaw), s = std::sin(yaw);
    return position + glm::vec3(c * local.x + s * local.z, local.y, -s * local.x + c * local.z);
  }
  // The child's position goes through Apply and so feels the parent's scale and yaw; yaws add up
  // and scales multiply per axis. Rotations are in degrees in the JSON. A turn about x or z only
  // sets the flag and does not move anything.
  Place Child(const json& node) const {
    Place out = *this;
    out.position = Apply(Vec3(node, "position", glm::vec3(0.0f)));
    const glm::vec3 rotation = Vec3(node, "rotation", glm::vec3(0.0f));
    out.yaw = yaw + glm::radians(rotation.y);
    out.tilted = tilted || std::abs(rotation.x) > 1e-3f || std::abs(rotation.z) > 1e-3f;
    out.scale = scale * Vec3(node, "scale", glm::vec3(1.0f));
    return out;
  }
};

// A footprint on the ground plane: a turned box or an upright ellipse.
struct Shape {
  bool box = true;
  glm::vec2 centre{0.0f};
  // Half sizes along the shape's own x and z, before the yaw; for an ellipse these are its two
  // radii.
  glm::vec2 half{0.0f};
  float yaw = 0.0f;
  // World heights, used to sort shapes into floor and blockers; Contains ignores them.
  float bottom = 0.0f, top = 0.0f;

  // Whether `p` is inside the footprint grown by `margin` (shrunk when negative).
  bool Contains(glm::vec2 p, float margin) const {
    // Turns the point back into the shape's own axes, the inverse of Place::Apply, so the tests
    // below need no angle.
    const glm::vec2 d = p - centre;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const glm::vec2 local(c * d.x - s * d.y, s * d.x + c * d.y);
    const glm::vec2 h = half + glm::vec2(margin);
    // A margin that shrinks a half size to zero or less leaves no footprint. Without this exit the
    // ellipse test could divide by zero, or square a negative size back into a valid one.
    if (h.x <= 0.0f || h.y <= 0.0f) return false;
    if (box) return std::abs(local.x) <= h.x && std::abs(local.y) <= h.y;
    const glm::vec2 q = local / h;
    return glm::dot(q, q) <= 1.0f;
  }
};

struct FoodSpot {
  glm::vec2 position;
  int level = 1;
};

// What a player meets on one layout of an island.
struct IslandLayout {
  std::vector<Shape> floor;
  std::vector<Shape> blockers;
  std::vector<FoodSpot> food;
  std::optional<glm::vec2> start;
  std::optional<glm::vec2> gate;
  int gateLevel = 0;
};

// Lists the components of the node's template first, through nested templates, then the node's
// own, so a caller that keeps the last match lets the node override its template. The pointers
// lead into the parsed documents, which must stay alive and unchanged while the list is in use.
std::vector<const json*> ComponentsOf(engine::Assets& assets, const json& node, int depth = 0) {
  std::vector<const json*> out;
  if (!node.is_object() || depth > kMaxDepth) return out;
  if (auto base = node.find("template"); base != node.end() && base->is_string())
    if (const json* inner = assets.Json(base->get<std::string>()))
      out = ComponentsOf(assets, *inner, depth + 1);
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
    for (const json& c : *comps)
      if (c.is_object()) out.push_back(&c);
  return out;
}

// Same order and lifetime rules as ComponentsOf. Nothing is merged by name: a child of the node
// does not replace a template child of the same name, both are listed.
std::vector<const json*> ChildrenOf(engine::Assets& assets, const json& node, int depth = 0) {
  std::vector<const json*> out;
  if (!node.is_object() || depth > kMaxDepth) return out;
  if (auto base = node.find("template"); base != node.end() && base->is_string())
    if (const json* inner = assets.Json(base->get<std::string>()))
      out = ChildrenOf(assets, *inner, depth + 1);
  if (auto children = node.find("children"); children != node.end() && children->is_array())
    for (const json& c : *children)
      if (c.is_object()) out.push_back(&c);
  return out;
}

std::string Type(const json& component) {
  return component.value("type", std::string());
}

// The footprint of a collider component of a node, if it is one.
std::optional<Shape> ColliderShape(const json& component, const std::vector<const json*>& siblings,
                                   const Place& place) {
  const std::string type = Type(component);
  Shape shape;
  glm::vec3 centre = Vec3(component, "center", glm::vec3(0.0f));
  glm::vec3 size(1.0f);
  if (type == "BoxCollider") {
    size = Vec3(component, "size", glm::vec3(1.0f));
  } else if (type == "SphereCollider") {
    shape.box = false;
    size = glm::vec3(2.0f * Number(component, "radius", 0.5f));
  } else if (type == "CapsuleCollider") {
    shape.box = false;
    const float radius = Number(component, "radius", 0.5f);
    // A capsule is at least as tall as it is wide: radius 0.5 with height 0.4 still gives a height
    // of 1.
    size = glm::vec3(2.0f * radius, std::max(2.0f * radius, Number(component, "height", 2.0f)),
                     2.0f * radius);
  } else if (type == "MeshCollider") {
    // A mesh collider takes its size from the MeshRenderer beside it, the last one if there are
    // several, and has no shape without one. Mesh names other than the three round ones count as a
    // box.
    const json* renderer = nullptr;
    for (const json* c : siblings)
      if (Type(*c) == "MeshRenderer") renderer = c;
    if (!renderer) return std::nullopt;
    const std::string mesh = renderer->value("mesh", std::string("Box"));
    shape.box = mesh != "Cylinder" && mesh != "Sphere" && mesh != "Capsule";
    size = Vec3(*renderer, "size", glm::vec3(1.0f));
    centre = glm::vec3(0.0f);
  } else {
    return std::nullopt;
  }
  const glm::vec3 world = place.Apply(centre);
  // The absolute value keeps the half sizes positive under a mirroring (negative) scale.
  const glm::vec3 scaled = glm::abs(size * place.scale);
  shape.centre = {world.x, world.z};
  shape.half = {scaled.x * 0.5f, scaled.z * 0.5f};
  shape.yaw = place.yaw;
  // A box of size (4, 1, 2) at scale 1 with its centre at y -0.5 gets half (2, 1), bottom -1 and
  // top 0, which Add takes as floor.
  shape.bottom = world.y - scaled.y * 0.5f;
  shape.top = world.y + scaled.y * 0.5f;
  return shape;
}

class LayoutReader {
 public:
  LayoutReader(engine::Assets& assets, IslandLayout& out) : assets_(assets), out_(out) {}

  // Reads `node` and below, passing over the branches at `skipped` paths.
  void Read(const json& node, const Place& parent, const std::string& path,
            const std::vector<std::string>& skipped, int depth = 0) {
    if (depth > kMaxDepth) return;
    // The place is worked out from the parent's before anything is read, as both the markers and
    // the colliders of this node need it.
    const Place place = parent.Child(node);
    // Returning here drops the node's components and its whole subtree. Paths must match exactly.
    for (const std::string& skip : skipped)
      if (path == skip) return;
    const std::vector<const json*> components = ComponentsOf(assets_, node);
    for (const json* c : components) {
      if (Type(*c) == "LevelContentMarker") {
        ReadMarker(*c, place);
        continue;
      }
      // Triggers do not stop a body, so they are neither floor nor blocker; ReadPrefab treats
      // those of obstacles differently.
      if (c->value("isTrigger", false)) continue;
      if (auto shape = ColliderShape(*c, components, place)) Add(*shape, place.tilted);
    }
    for (const json* child : ChildrenOf(assets_, node)) {
      // Paths are child names joined by "/", without the root's name, the same form that Find
      // takes.
      const std::string name = child->value("name", std::string());
      Read(*child, place, path.empty() ? name : path + "/" + name, skipped, depth + 1);
    }
  }

  // A node's world place, by its path below the root.
  std::optional<Place> Find(const json& root, const std::string& path) {
    // Takes one name per turn: for "A/B" the first turn reads "A" and moves on to index 2, the
    // second reads "B" and moves to 4, past the length 3, which ends the loop. Among children of
    // the same name the last wins; a missing name gives nullopt. The root's own transform is left
    // out, as it is for Read, so places from both share one frame.
    const json* node = &root;
    Place place;
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t slash = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, slash - from);
      const json* next = nullptr;
      for (const json* child : ChildrenOf(assets_, *node))
        if (child->value("name", std::string()) == name) next = child;
      if (!next) return std::nullopt;
      place = place.Child(*next);
      node = next;
      from = slash + 1;
    }
    return place;
  }

 private:
  // A level slab from y -1 to 0 is floor, a crate from 0 to 1 blocks, and a beam from 1.5 to 2 is
  // neither, as the monster passes below it. A shape with its top at or below kFloorTop that fails
  // the floor test, being tilted, sunk or at most 0.1 thick, is dropped.
  void Add(const Shape& shape, bool tilted) {
    if (!tilted && std::abs(shape.top) <= kFloorTop && shape.bottom < shape.top - 0.1f)
      out_.floor.push_back(shape);
    else if (shape.bottom < kBodyHeight && shape.top > kFloorTop)
      out_.blockers.push_back(shape);
  }

  void ReadMarker(const json& marker, const Place& place) {
    const std::string kind = marker.value("kind", std::string());
    const glm::vec2 at(place.position.x, place.position.z);
    if (kind == "Food") {
      out_.food.push_back({at, static_cast<int>(Number(marker, "level", 1.0f))});
      return;
    }
    if (kind == "Gate") {
      out_.gate = at;
      // With several gates the position of the last one read stays, together with the highest
      // level of them all.
      out_.gateLevel = std::max(out_.gateLevel, static_cast<int>(Number(marker, "level", 1.0f)));
      return;
    }
    if (kind != "Obstacle" && kind != "Chest") return;
    // What the marker copies stands in the way; a harmful volume of an
    // obstacle (a trigger) is kept clear of as well.
    const std::size_t before = out_.blockers.size();
    auto prefab = marker.find("prefab");
    if (prefab != marker.end() && prefab->is_string())
      if (const json* content = assets_.Json(prefab->get<std::string>()))
        ReadPrefab(*content, place, kind == "Obstacle", 0);
    // An obstacle that yielded no blocker still gets a circle of kDefaultObstacle around the
    // marker; a chest in the same case blocks nothing.
    if (kind == "Obstacle" && out_.blockers.size() == before)
      out_.blockers.push_back({false, at, glm::vec2(kDefaultObstacle), 0.0f, 0.0f, 1.0f});
  }

  // The prefab's root takes the marker's place as it is, without its own position, rotation or
  // scale; those of its children are applied. Unlike Add there is no floor test, so even a low
  // part of the prefab blocks.
  void ReadPrefab(const json& node, const Place& place, bool triggersBlock, int depth) {
    if (depth > kMaxDepth) return;
    const std::vector<const json*> components = ComponentsOf(assets_, node);
    for (const json* c : components) {
      if (c->value("isTrigger", false) && !triggersBlock) continue;
      if (auto shape = ColliderShape(*c, components, place))
        if (shape->bottom < kBodyHeight) out_.blockers.push_back(*shape);
    }
    for (const json* child : ChildrenOf(assets_, node))
      ReadPrefab(*child, place.Child(*child), triggersBlock, depth + 1);
  }

  engine::Assets& assets_;
  IslandLayout& out_;
};

// The least health and the widest collider of food at each level, over every food kind.
struct FoodSizes {
  // Indexed by food level, so entry 0 is never filled. A zero means "nothing read yet" until
  // ReadFoodSizes puts in the defaults.
  int health[kMaxFoodLevel + 1] = {};
  float radius[kMaxFoodLevel + 1] = {};
};

// Merges one template into the entry of its level, so it may run many times for the same level:
// healths 5, 3 and 4 leave 3. A level out of range or a missing file is passed over silently. Only
// components on the template's root count, with the root's own scale applied to the collider.
void ReadFoodTemplate(engine::Assets& assets, std::string_view path, int level, FoodSizes& sizes) {
  if (level < 1 || level > kMaxFoodLevel || !assets.Exists(path)) return;
  const json* root = assets.Json(path);
  if (!root) return;
  const std::vector<const json*> components = ComponentsOf(assets, *root);
  for (const json* c : components) {
    if (Type(*c) == "Food") {
      const int health = static_cast<int>(Number(*c, "health", 1.0f));
      int& least = sizes.health[level];
      least = least == 0 ? health : std::min(least, health);
    } else if (auto shape = ColliderShape(*c, components, Place{}.Child(*root))) {
      sizes.radius[level] = std::max({sizes.radius[level], shape->half.x, shape->half.y});
    }
  }
}

FoodSizes ReadFoodSizes(engine::Assets& assets) {
  FoodSizes sizes;
  for (const std::string& path : assets.List(kFoodsFolder)) {
    const json* record = assets.Json(path);
    if (!record || !record->is_object()) continue;
    for (int level = 1; level <= kMaxFoodLevel; ++level) {
      auto prefab = record->find(fmt::format("level{}Prefab", level));
      if (prefab != record->end() && prefab->is_string())
        ReadFoodTemplate(assets, prefab->get<std::string>(), level, sizes);
    }
  }
  for (const std::string& path : assets.List(kLevelFoodTemplatesFolder)) {
    // The level is the number right after the last "_l": a path ending in "_l3" gives 3. With no
    // digit there it stays 0, which ReadFoodTemplate turns away.
    const std::size_t mark = path.rfind("_l");
    if (mark == std::string::npos) continue;
    int level = 0;
    for (std::size_t i = mark + 2;
         i < path.size() && std::isdigit(static_cast<unsigned char>(path[i])); ++i)
      level = level * 10 + (path[i] - '0');
    ReadFoodTemplate(assets, path, level, sizes);
  }
  // Defaults come last, for levels where no template gave a value: health 1 and a radius of half
  // the level, so 1.5 at level 3. Set earlier, a health of 1 would win the minimum against real
  // values.
  for (int level = 1; level <= kMaxFoodLevel; ++level) {
    if (sizes.health[level] == 0) sizes.health[level] = 1;
    if (sizes.radius[level] <= 0.0f) sizes.radius[level] = 0.5f * static_cast<float>(level);
  }
  return sizes;
}

struct CharacterLevels {
  std::string name;
  std::vector<int> thresholds;  // requiredHealthToEvolve per level
  std::vector<float> scales;    // startingScale per level
  int startingHealth = 0;

  // The first level whose threshold is above the health.
  int LevelFor(int health) const {
    // With thresholds 10, 30 and 60, health 0 gives level 1, exactly 10 gives level 2, and 60 or
    // more stays at 3, the last level.
    for (std::size_t i = 0; i < thresholds.size(); ++i)
      if (thresholds[i] > health) return static_cast<int>(i) + 1;
    return static_cast<int>(thresholds.size());
  }
};

// Leaves out dummies and characters without a usable level, so a returned character has at least
// one threshold. Thresholds and scales are added in pairs and keep the same length.
std::vector<CharacterLevels> ReadCharacters(engine::Assets& assets) {
  std::vector<CharacterLevels> out;
  for (const std::string& path : assets.List(kCharactersFolder)) {
    const json* record = assets.Json(path);
    if (!record || !record->is_object() || record->value("isDummy", false)) continue;
    auto levels = record->find("levelsData");
    if (levels == record->end() || !levels->is_array() || levels->empty()) continue;
    CharacterLevels c;
    c.name = engine::Assets::Normalise(path);
    for (const json& level : *levels) {
      if (!level.is_object()) continue;
      c.thresholds.push_back(static_cast<int>(Number(level, "requiredHealthToEvolve", 0.0f)));
      c.scales.push_back(Number(level, "startingScale", 1.0f));
    }
    c.startingHealth = static_cast<int>(Number((*levels)[0], "startingHealth", 0.0f));
    if (!c.thresholds.empty()) out.push_back(std::move(c));
  }
  return out;
}

// Takes the first capsule found, so one from the base template goes before the node's own. The
// radius is left unscaled because Clear multiplies it by the scale of the current level.
float CharacterRadius(engine::Assets& assets) {
  if (assets.Exists(kPlayerTemplate))
    if (const json* root = assets.Json(kPlayerTemplate))
      for (const json* c : ComponentsOf(assets, *root))
        if (Type(*c) == "CapsuleCollider") return Number(*c, "radius", 0.5f);
  return 0.5f;
}

// The island on a grid: where the monster may stand.
class WalkGrid {
 public:
  explicit WalkGrid(const IslandLayout& layout) : layout_(layout) {
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Shape& s : layout.floor) {
      // The half diagonal reaches the farthest corner at any yaw, so the grid covers each floor
      // shape however it is turned. A 10 by 10 floor gives 7.07 and a grid of 57 by 57 cells.
      const float r = glm::length(s.half);
      lo = glm::min(lo, s.centre - glm::vec2(r));
      hi = glm::max(hi, s.centre + glm::vec2(r));
    }
    // Without floor the limits still hold their extreme start values; this makes a single cell
    // that is not on the floor.
    if (layout.floor.empty()) lo = hi = glm::vec2(0.0f);
    origin_ = lo;
    width_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / kCell)));
    height_ = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / kCell)));
    onFloor_.assign(static_cast<std::size_t>(width_ * height_), false);
    for (int z = 0; z < height_; ++z)
      for (int x = 0; x < width_; ++x) {
        const glm::vec2 p = Centre(x, z);
        for (const Shape& s : layout.floor)
          if (s.Contains(p, 0.0f)) onFloor_[Index(x, z)] = true;
      }
  }

  // The cells a monster of `clearance` reaches from the start, with the food
  // of `tooBig` in its way as well as the island's solids.
  std::vector<bool> Reach(glm::vec2 start, float clearance,
                          const std::vector<const FoodSpot*>& tooBig,
                          const FoodSizes& sizes) const {
    // Obstacles are grown by the clearance, so the monster can be treated as a point from here on.
    // The floor's edge is not pulled in: a cell whose centre is on the floor is enough.
    std::vector<bool> open(onFloor_.size(), false);
    for (int z = 0; z < height_; ++z)
      for (int x = 0; x < width_; ++x) {
        if (!onFloor_[Index(x, z)]) continue;
        const glm::vec2 p = Centre(x, z);
        bool free = true;
        for (const Shape& s : layout_.blockers) free = free && !s.Contains(p, clearance);
        for (const FoodSpot* f : tooBig)
          free = free && glm::distance(p, f->position) > sizes.radius[f->level] + clearance;
        open[Index(x, z)] = free;
      }
    std::vector<bool> reached(open.size(), false);
    std::deque<std::pair<int, int>> queue;
    // The start counts from the nearest open cell within a metre.
    float best = 1.0f;
    std::optional<std::pair<int, int>> first;
    for (int z = 0; z < height_; ++z)
      for (int x = 0; x < width_; ++x)
        if (open[Index(x, z)] && glm::distance(Centre(x, z), start) <= best) {
          best = glm::distance(Centre(x, z), start);
          first = {x, z};
        }
    // No open cell near the start means nothing is reached, so the round eats nothing and the gate
    // is out of reach too.
    if (!first) return reached;
    reached[Index(first->first, first->second)] = true;
    queue.push_back(*first);
    while (!queue.empty()) {
      auto [x, z] = queue.front();
      queue.pop_front();
      // There are no diagonal steps, so the path cannot slip between two closed cells that touch
      // only at a corner.
      const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& step : steps) {
        const int nx = x + step[0], nz = z + step[1];
        if (nx < 0 || nz < 0 || nx >= width_ || nz >= height_) continue;
        const std::size_t i = Index(nx, nz);
        if (!open[i] || reached[i]) continue;
        // Marked when queued rather than when taken out, so a cell enters the queue at most once.
        reached[i] = true;
        queue.emplace_back(nx, nz);
      }
    }
    return reached;
  }

  // Whether a reached cell lies within `distance` of `p`.
  bool ReachesNear(const std::vector<bool>& reached, glm::vec2 p, float distance) const {
    // Only the square of cells around the point is searched, clamped to the grid; the distance
    // test then cuts it to a circle. For a distance of 1.5 that is at most about 13 cells each
    // way.
    const int x0 = std::max(0, static_cast<int>((p.x - distance - origin_.x) / kCell));
    const int x1 = std::min(width_ - 1, static_cast<int>((p.x + distance - origin_.x) / kCell));
    const int z0 = std::max(0, static_cast<int>((p.y - distance - origin_.y) / kCell));
    const int z1 = std::min(height_ - 1, static_cast<int>((p.y + distance - origin_.y) / kCell));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        if (reached[Index(x, z)] && glm::distance(Centre(x, z), p) <= distance) return true;
    return false;
  }

  // Tests the floor shapes themselves, not the cells, so it also answers for points outside the
  // grid.
  bool OnFloor(glm::vec2 p) const {
    for (const Shape& s : layout_.floor)
      if (s.Contains(p, 0.0f)) return true;
    return false;
  }

 private:
  glm::vec2 Centre(int x, int z) const {
    return origin_ + glm::vec2((static_cast<float>(x) + 0.5f) * kCell,
                               (static_cast<float>(z) + 0.5f) * kCell);
  }
  std::size_t Index(int x, int z) const { return static_cast<std::size_t>(z * width_ + x); }

  const IslandLayout& layout_;
  glm::vec2 origin_{0.0f};
  int width_ = 1, height_ = 1;
  std::vector<bool> onFloor_;
};

// Why `character` cannot clear the layout, or empty when it can.
std::string Clear(const IslandLayout& layout, const WalkGrid& grid,
                  const CharacterLevels& character, const FoodSizes& sizes, float radius) {
  // Needs a start, a gate, a gate level above 1 and at least that many thresholds;
  // CheckStartSegment makes sure of these before the call.
  int health = character.startingHealth;
  int level = character.LevelFor(health);
  std::vector<bool> eaten(layout.food.size(), false);
  std::vector<bool> reached;
  auto clearance = [&] {
    // Levels count from 1 and the scales from 0, so level 1 uses scales[0].
    const std::size_t i = static_cast<std::size_t>(std::max(0, level - 1));
    return radius * (i < character.scales.size() ? character.scales[i] : 1.0f);
  };
  // Each round floods the grid at the current size, then eats all reachable food of a fitting
  // level. Growing opens and closes ways, as less food is too big but the body is wider, so the
  // flood is redone each time. A further round needs newly eaten food, which bounds the rounds by
  // the number of foods plus one.
  for (bool ate = true; ate;) {
    ate = false;
    std::vector<const FoodSpot*> tooBig;
    for (std::size_t i = 0; i < layout.food.size(); ++i)
      if (!eaten[i] && layout.food[i].level > level) tooBig.push_back(&layout.food[i]);
    reached = grid.Reach(*layout.start, clearance(), tooBig, sizes);
    for (std::size_t i = 0; i < layout.food.size(); ++i) {
      const FoodSpot& food = layout.food[i];
      if (eaten[i] || food.level > level || food.level > kMaxFoodLevel) continue;
      // The food's collider may itself be large, so its radius is added to one cell of slack: with
      // radius 1.5 a reached cell within 1.75 m is enough.
      if (!grid.ReachesNear(reached, food.position, sizes.radius[food.level] + kCell)) continue;
      eaten[i] = true;
      ate = true;
      health += sizes.health[food.level];
    }
    // The level changes only after the whole round, so the order of the food list does not matter
    // within it. The maximum keeps a level once it is gained.
    level = std::max(level, character.LevelFor(health));
  }
  if (level < layout.gateLevel) {
    // Level n starts at the threshold of level n - 1, which sits at index n - 2: with thresholds
    // 10, 30 and 60, a gate of level 3 needs 30 health.
    const int need = character.thresholds[static_cast<std::size_t>(layout.gateLevel - 2)];
    int left = 0;
    for (std::size_t i = 0; i < layout.food.size(); ++i) left += eaten[i] ? 0 : 1;
    return fmt::format(
        "{} grows only to level {} here: the food it can reach from the start gives {} health, "
        "and the gate opens at level {} ({} health); {} food cannot be reached or is too big",
        character.name, level, health, layout.gateLevel, need, left);
  }
  // The last round ate nothing, so this flood already matches the final level and the food still
  // lying around.
  if (!grid.ReachesNear(reached, *layout.gate, kGateReach))
    return fmt::format("{} reaches level {} but cannot walk from the start to the gate",
                       character.name, level);
  return {};
}

void CheckStartSegment(engine::Assets& assets, const std::string& path, const FoodSizes& sizes,
                       const std::vector<CharacterLevels>& characters, float radius,
                       engine::AssetErrors& errors) {
  const json* root = assets.Json(path);
  if (!root || !root->is_object()) return;
  const json* start = nullptr;
  // The last match wins, so the segment's own StartSegment component goes before one from its
  // template.
  for (const json* c : ComponentsOf(assets, *root))
    if (Type(*c) == "StartSegment") start = c;
  if (!start) return;
  const std::string file = engine::Assets::Normalise(path);
  std::vector<std::pair<std::string, std::string>> variants;  // objects, player start
  if (auto data = start->find("startSegmentRandomizationData");
      data != start->end() && data->is_array())
    for (const json& v : *data)
      if (v.is_object())
        variants.emplace_back(v.value("levelObjects", std::string()),
                              v.value("playerStartTransform", std::string()));
  std::vector<std::string> allObjects;
  for (const auto& v : variants) allObjects.push_back(v.first);
  // Added after allObjects is filled: a segment without randomization is read once, whole, with
  // nothing skipped and the start at the origin.
  if (variants.empty()) variants.emplace_back("", "");

  for (std::size_t i = 0; i < variants.size(); ++i) {
    const auto& [objects, playerStart] = variants[i];
    IslandLayout layout;
    LayoutReader reader(assets, layout);
    // The layouts share one template, so the object branches of the others must be left out or
    // their food and obstacles would mix in. Entries that name the same branch do not skip each
    // other.
    std::vector<std::string> skipped;
    for (const std::string& other : allObjects)
      if (other != objects) skipped.push_back(other);
    for (const json* child : ChildrenOf(assets, *root))
      reader.Read(*child, Place{}, child->value("name", std::string()), skipped);
    if (!layout.gate || layout.gateLevel <= 1) continue;  // nothing to grow for
    const std::string where =
        objects.empty()
            ? std::string("components.StartSegment")
            : fmt::format("components.StartSegment.startSegmentRandomizationData[{}]", i);
    const std::string name =
        objects.empty() ? std::string("the island") : "layout \"" + objects + "\"";
    if (auto place =
            playerStart.empty() ? std::optional<Place>(Place{}) : reader.Find(*root, playerStart))
      layout.start = glm::vec2(place->position.x, place->position.z);
    WalkGrid grid(layout);
    // Clear reads the start without a test, so a start that was not found has to end here, as does
    // one off the floor.
    if (!layout.start || !grid.OnFloor(*layout.start)) {
      errors.push_back(
          {file, where, fmt::format("{}: the player start is not on the island's floor", name)});
      continue;
    }
    for (const CharacterLevels& character : characters) {
      // A character with fewer levels than the gate asks for is passed over, which also keeps the
      // threshold lookup in Clear within range.
      if (static_cast<int>(character.thresholds.size()) < layout.gateLevel) continue;
      if (std::string why = Clear(layout, grid, character, sizes, radius); !why.empty()) {
        errors.push_back({file, where, fmt::format("{} cannot be cleared: {}", name, why)});
        // One error per layout: the first character that fails ends the search.
        break;
      }
    }
  }
}

}  // namespace

// Sizes, characters and radius do not depend on the segment, so they are read once up front. With
// no playable character there is nothing to simulate and no error is added.
void CheckIslandsClearable(engine::Assets& assets, engine::AssetErrors& errors) {
  const FoodSizes sizes = ReadFoodSizes(assets);
  const std::vector<CharacterLevels> characters = ReadCharacters(assets);
  if (characters.empty()) return;
  const float radius = CharacterRadius(assets);
  for (const std::string& path : assets.List(kSegmentTemplatesFolder))
    if (SegmentKindOf(assets, path) == SegmentKind::Start)
      CheckStartSegment(assets, path, sizes, characters, radius, errors);
}

}  // namespace game
