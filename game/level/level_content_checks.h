#pragma once
// The --check-assets rules of level content that no single record can check
// by itself: every level-generation file loads as its kind; every layout
// gives one start, one runner and one end segment, in that order, the end
// last; every segment template has its entrance and exit below its root, and
// every runner segment a path and ground; the settings name a score block
// template as bonusDistanceBlockPrefab.
#include <string_view>

#include "engine/assets/assets.h"

namespace game {

inline constexpr std::string_view kLevelGenerationFolder = "data/levels";
inline constexpr std::string_view kLevelLayoutsFolder = "data/levels/layouts";
inline constexpr std::string_view kLevelMaterialsFolder = "data/levels/materials";
inline constexpr std::string_view kSegmentTemplatesFolder = "templates/segments";
inline constexpr std::string_view kBlockTemplatesFolder = "templates/blocks";

// What a segment template is, from the components of its root.
enum class SegmentKind { None, Plain, Start, Runner, End, Block };
SegmentKind SegmentKindOf(engine::Assets& assets, std::string_view templatePath);

void CheckLevelContent(engine::Assets& assets, engine::AssetErrors& errors);

}  // namespace game
