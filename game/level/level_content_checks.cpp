/*
 * Checks authored level content and appends what it finds to one error list, so a bad file does
 * not keep the others from being checked. CheckLevelContent drives the passes over generation
 * records, layouts, segment and block templates, settings and islands. The components on a
 * template's root, gathered through its chain of base templates, decide its SegmentKind, and the
 * layout, template and score block rules build on that. A layout is first flattened into slots
 * holding the kinds each place can take; the order rule then runs over the slots.
 */
#include "game/level/level_content_checks.h"

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "game/level/island_clear_check.h"
#include "game/level/level_data.h"
#include "game/level/level_generation_data.h"

namespace game {

namespace {

using nlohmann::json;

using engine::kMaxTemplateDepth;

// The component entries of a node, its base template's first ("template").
void CollectComponents(engine::Assets& assets, const json& node, std::vector<const json*>& out,
                       int depth = 0) {
  // Levels 0 to kMaxTemplateDepth are read; the limit ends the recursion when a template names
  // itself as its base, directly or through others.
  if (!node.is_object() || depth > kMaxTemplateDepth) return;
  if (auto base = node.find("template"); base != node.end() && base->is_string())
    if (const json* inner = assets.Json(base->get<std::string>()))
      CollectComponents(assets, *inner, out, depth + 1);
  // The pointers lead into the parsed documents, so they hold only while those stay in memory.
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
    for (const json& c : *comps)
      if (c.is_object()) out.push_back(&c);
}

const json* FindComponent(const std::vector<const json*>& components, std::string_view type) {
  for (const json* c : components)
    if (engine::ComponentTypeOf(*c) == type) return c;
  return nullptr;
}

// `budget` bounds the nodes visited, as a build would: a template that
// includes itself several times would otherwise be walked exponentially.
bool TreeHasComponent(engine::Assets& assets, const json& node, std::string_view type, int depth,
                      int& budget) {
  // The budget is one counter shared by the whole walk and falls by one per node. Running out
  // gives false, the same answer as a component that was not found.
  if (!node.is_object() || depth > kMaxTemplateDepth || --budget < 0) return false;
  std::vector<const json*> components;
  CollectComponents(assets, node, components);
  if (FindComponent(components, type)) return true;
  // CollectComponents has already covered the roots of the base chain; this descent is for the
  // children those bases bring along.
  if (auto base = node.find("template"); base != node.end() && base->is_string())
    if (const json* inner = assets.Json(base->get<std::string>()))
      if (TreeHasComponent(assets, *inner, type, depth + 1, budget)) return true;
  if (auto children = node.find("children"); children != node.end() && children->is_array())
    for (const json& child : *children)
      if (TreeHasComponent(assets, child, type, depth + 1, budget)) return true;
  return false;
}

bool TreeHasComponent(engine::Assets& assets, const json& node, std::string_view type) {
  int budget = engine::kMaxTemplateNodes;
  return TreeHasComponent(assets, node, type, 0, budget);
}

// Tests the specific kinds before LevelSegment, because their roots are required to carry a
// LevelSegment too: tested first, it would turn a root with both RunnerSegment and LevelSegment
// into Plain.
SegmentKind KindOfComponents(const std::vector<const json*>& components) {
  if (FindComponent(components, "StartSegment")) return SegmentKind::Start;
  if (FindComponent(components, "RunnerSegment")) return SegmentKind::Runner;
  if (FindComponent(components, "EndSegment")) return SegmentKind::End;
  if (FindComponent(components, "BonusDistanceBlock")) return SegmentKind::Block;
  if (FindComponent(components, "LevelSegment")) return SegmentKind::Plain;
  return SegmentKind::None;
}

std::string_view KindName(SegmentKind kind) {
  switch (kind) {
    case SegmentKind::Start:
      return "start";
    case SegmentKind::Runner:
      return "runner";
    case SegmentKind::End:
      return "end";
    case SegmentKind::Block:
      return "score block";
    case SegmentKind::Plain:
      return "plain";
    case SegmentKind::None:
      break;
  }
  return "not a segment";
}

// Judges the path text alone: "Points/Exit" passes, "" and "." name the root, and "/Exit" starts
// outside the segment. Whether an object exists at the path is not looked at here.
void CheckPoint(const json& levelSegment, std::string_view field, std::string_view label,
                const std::string& file, engine::AssetErrors& errors) {
  auto value = levelSegment.find(std::string(field));
  if (value == levelSegment.end() || !value->is_string()) return;  // the template check reports it
  const std::string path = value->get<std::string>();
  if (path.empty() || path == ".")
    errors.push_back(
        {file, fmt::format("components.LevelSegment.{}", field),
         fmt::format("{} is the segment's root; it must be an object below the root", label)});
  else if (path.front() == '/')
    errors.push_back(
        {file, fmt::format("components.LevelSegment.{}", field),
         fmt::format("{} is not inside the segment; it must be an object below the root", label)});
}

void CheckSegmentTemplate(engine::Assets& assets, const std::string& path,
                          engine::AssetErrors& errors) {
  const json* root = assets.Json(path);
  if (!root || !root->is_object()) return;
  const std::string file = engine::Assets::Normalise(path);
  std::vector<const json*> components;
  CollectComponents(assets, *root, components);
  const SegmentKind kind = KindOfComponents(components);
  if (kind == SegmentKind::None) return;  // parts, grid cells, props
  const json* levelSegment = FindComponent(components, "LevelSegment");
  if (!levelSegment) {
    errors.push_back(
        {file, "components",
         fmt::format("this {} segment needs a LevelSegment on its root", KindName(kind))});
    return;
  }
  CheckPoint(*levelSegment, "entrance", "Entrance", file, errors);
  CheckPoint(*levelSegment, "exit", "Exit", file, errors);
  if (kind == SegmentKind::Runner) {
    // Not null, since the kind came from finding this component in the same list.
    const json* runner = FindComponent(components, "RunnerSegment");
    auto spline = runner->find("runnerPathSpline");
    if (spline == runner->end() || !spline->is_string() || spline->get<std::string>().empty())
      errors.push_back({file, "components.RunnerSegment.runnerPathSpline",
                        "a runner segment needs a runner path"});
    // A RunnerGround on the root itself does not count, since the search begins at the children.
    // After the first hit the || skips the remaining walks; until then each child gets its own
    // budget.
    bool ground = false;
    if (auto children = root->find("children"); children != root->end() && children->is_array())
      for (const json& child : *children)
        ground = ground || TreeHasComponent(assets, child, "RunnerGround");
    if (!ground)
      errors.push_back({file, "", "No RunnerGround component found in the runner segment"});
  }
}

// One segment slot of a layout: what it may be and where it was authored.
struct Slot {
  std::set<SegmentKind> kinds;
  std::string jsonPath;
};

// Flattens the sequences in layout order. A fixed sequence gives one slot per filled element; a
// random one gives numberOfSegments equal slots holding the kinds that can be drawn. Two draws
// among elements weighted 10 (plain), 30 (plain) and 0 (end) give two slots of {Plain}, as the
// zero weight keeps the end out.
std::vector<Slot> SlotsOf(engine::Assets& assets, const LevelData& layout, const std::string& file,
                          engine::AssetErrors& errors) {
  std::vector<Slot> slots;
  for (std::size_t s = 0; s < layout.sequences.size(); ++s) {
    const auto& sequence = layout.sequences[s];
    const auto& elements = sequence.levelSegments;
    if (!sequence.random) {
      for (std::size_t e = 0; e < elements.size(); ++e) {
        if (elements[e].levelSegment.Empty()) continue;
        slots.push_back({{SegmentKindOf(assets, elements[e].levelSegment.Path())},
                         fmt::format("sequences[{}].levelSegments[{}]", s, e)});
      }
      continue;
    }
    Slot draw{{}, fmt::format("sequences[{}]", s)};
    for (std::size_t e = 0; e < elements.size(); ++e) {
      if (elements[e].percentageChance < 0.0f)
        errors.push_back({file,
                          fmt::format("sequences[{}].levelSegments[{}].percentageChance", s, e),
                          "must not be negative"});
      if (elements[e].percentageChance > 0.0f && !elements[e].levelSegment.Empty())
        draw.kinds.insert(SegmentKindOf(assets, elements[e].levelSegment.Path()));
    }
    // Nothing can be drawn, so the sequence takes no place in the order.
    if (draw.kinds.empty()) continue;
    for (int n = 0; n < sequence.numberOfSegments; ++n) slots.push_back(draw);
  }
  return slots;
}

// Walks the slots with `expected` as the position in `order`. Start, Plain, Runner, End takes it
// from 0 to 1, 1, 2 and 3 and passes; Start, End stops at the second slot, where a runner is due.
// The first order error ends the walk, because later slots are judged by the position reached so
// far.
void CheckLayout(engine::Assets& assets, const std::string& path, engine::AssetErrors& errors) {
  engine::AssetErrors ignored;  // the kind's own load reports them
  const LevelData* layout = assets.Load<LevelData>(path, ignored);
  if (!layout) return;
  const std::string file = engine::Assets::Normalise(path);
  const std::vector<Slot> slots = SlotsOf(assets, *layout, file, errors);
  const SegmentKind order[] = {SegmentKind::Start, SegmentKind::Runner, SegmentKind::End};
  int expected = 0;  // index into order of the next logic segment
  for (const Slot& slot : slots) {
    const bool plain = slot.kinds.size() == 1 && *slot.kinds.begin() == SegmentKind::Plain;
    // Plain segments may stand anywhere before the end; after it they fall through to the test
    // that nothing follows.
    if (plain && expected < 3) continue;
    if (slot.kinds.count(SegmentKind::None) || slot.kinds.count(SegmentKind::Block)) {
      errors.push_back(
          {file, slot.jsonPath, "every element must be a start, runner, end or plain segment"});
      return;
    }
    // Must come before the comparison below, which would otherwise read order[3], past the last
    // element.
    if (expected == 3) {
      errors.push_back({file, slot.jsonPath, "nothing may follow the end segment"});
      return;
    }
    // A slot of mixed kinds fails even when the expected one is among them: {Plain, Runner} would
    // leave the runner to chance.
    if (slot.kinds.size() != 1 || *slot.kinds.begin() != order[expected]) {
      errors.push_back({file, slot.jsonPath,
                        fmt::format("expected exactly one {} segment here (a level has one start, "
                                    "runner and end segment, in that order, the end last)",
                                    KindName(order[expected]))});
      return;
    }
    ++expected;
  }
  // Names only the first absent kind: a layout with just a start stops at 1, so the runner is
  // reported and the end is not.
  if (expected < 3)
    errors.push_back(
        {file, "sequences", fmt::format("the level has no {} segment", KindName(order[expected]))});
}

// The settings name the score block the generator lays out behind the end.
void CheckScoreBlock(engine::Assets& assets, engine::AssetErrors& errors) {
  constexpr std::string_view kSettings = "data/settings";
  if (!assets.Exists(kSettings)) return;
  const json* settings = assets.Json(kSettings);
  if (!settings || !settings->is_object()) return;  // the settings' own load reports it
  const auto block = settings->find("bonusDistanceBlockPrefab");
  const std::string file = engine::Assets::Normalise(kSettings);
  if (block == settings->end() || !block->is_string() || block->get<std::string>().empty()) {
    errors.push_back({file, "bonusDistanceBlockPrefab",
                      "must name the score block template (a BonusDistanceBlock segment)"});
    return;
  }
  // A name with no template behind it is passed over here; only an existing template is
  // classified.
  if (assets.Exists(block->get<std::string>()) &&
      SegmentKindOf(assets, block->get<std::string>()) != SegmentKind::Block)
    errors.push_back(
        {file, "bonusDistanceBlockPrefab",
         fmt::format("\"{}\" is not a score block (a segment with a BonusDistanceBlock)",
                     block->get<std::string>())});
}

}  // namespace

// Reads the root and its base chain, not the children. A template that cannot be read gives None,
// the same as one that is no segment.
SegmentKind SegmentKindOf(engine::Assets& assets, std::string_view templatePath) {
  const json* root = assets.Json(templatePath);
  if (!root) return SegmentKind::None;
  std::vector<const json*> components;
  CollectComponents(assets, *root, components);
  return KindOfComponents(components);
}

void CheckLevelContent(engine::Assets& assets, engine::AssetErrors& errors) {
  // Not recursive, because the layouts folder lies inside this one and its files hold LevelData, a
  // different kind. The returned records are dropped; the load matters for the errors it adds.
  for (const std::string& path : assets.List(kLevelGenerationFolder, /*recursive=*/false))
    LoadLevelGenerationData(assets, path, errors);
  for (const std::string& path : assets.List(kLevelLayoutsFolder))
    CheckLayout(assets, path, errors);
  for (std::string_view folder : {kSegmentTemplatesFolder, kBlockTemplatesFolder})
    for (const std::string& path : assets.List(folder)) CheckSegmentTemplate(assets, path, errors);
  CheckScoreBlock(assets, errors);
  CheckIslandsClearable(assets, errors);
}

}  // namespace game
