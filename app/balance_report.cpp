/*
 * Turns the game's event stream into one LevelReport per level, then writes the finished levels as
 * JSON or draws them as a chart. OnEvent opens a level in open_ and fills it in as events arrive,
 * while phase_ and phaseStart_ act as a stopwatch that SwitchPhase settles at each change.
 * EndLevel moves the open level into levels_, which is what ToJson and Plot read, so the last
 * level must be closed before a report is written or it is left out. Times must come from one
 * clock, since durations are differences between them.
 */
#include "app/balance_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include <glm/glm.hpp>

#include "engine/render/font.h"

namespace app {

namespace {

// The longest gap between a hit and the loss it is blamed for, both ends included: a hit at 10.0 s
// explains a loss at 11.5 s, but not one at 11.6 s.
constexpr double kDamageCountsAsCauseSeconds = 1.5;

bool Is(std::string_view a, std::string_view b) {
  return a == b;
}

// The event's argument as plain text (object arguments come as JSON strings).
std::string ArgText(std::string_view arg) {
  // The length test keeps a lone quote mark from counting as both the opening and the closing one.
  // Escapes inside the quotes are left as they are.
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"')
    return std::string(arg.substr(1, arg.size() - 2));
  return std::string(arg);
}

// The right and bottom edges are exclusive, so y to y + 1 draws a line one pixel thick. Parts
// outside the image are cut off, an empty or reversed rectangle draws nothing, and pixels are
// replaced, not blended.
void FillRect(engine::Bitmap& image, int x0, int y0, int x1, int y1, glm::vec4 color) {
  for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) image.Set(x, y, color);
}

// Writes `text` with its top-left at (x, y), `size` pixels to the em, from
// the fonts' distance fields; right-aligned to x when `right`. Without fonts
// the plot goes without its words.
void DrawText(engine::Bitmap& image, engine::FontSet& fonts, std::string_view text, float x,
              float y, float size, glm::vec4 color, bool right = false) {
  if (!fonts.HasFonts()) return;
  engine::TextLayoutParams params;
  params.size = size;
  const engine::TextLayout layout = fonts.Layout(text, params);
  // From here on x is the left edge in both cases; the quads below are placed relative to it.
  if (right) x -= layout.size.x;
  const engine::GlyphAtlas& atlas = fonts.Atlas();
  const int atlasSize = atlas.Size();
  const std::vector<uint8_t>& field = atlas.Pixels();
  // Half a pixel of the picture, in field units: the edge's soft band.
  const float soft = 0.5f * fonts.SdfUnitsPerPixel() * static_cast<float>(fonts.GlyphSize()) / size;
  for (const engine::GlyphQuad& q : layout.quads) {
    // Rounding outwards takes in the pixels that the quad covers only in part, so the soft edge is
    // not cut off.
    const int x0 = static_cast<int>(std::floor(x + q.min.x)),
              x1 = static_cast<int>(std::ceil(x + q.max.x));
    const int y0 = static_cast<int>(std::floor(y + q.min.y)),
              y1 = static_cast<int>(std::ceil(y + q.max.y));
    const glm::vec2 extent = q.max - q.min;
    // A glyph with no area has nothing to draw, and its extent would be a divisor of zero below.
    if (extent.x <= 0.0f || extent.y <= 0.0f) continue;
    for (int py = std::max(0, y0); py < std::min(image.height, y1); ++py) {
      for (int px = std::max(0, x0); px < std::min(image.width, x1); ++px) {
        // The pixel's centre as a fraction of the quad. Because the bounds were rounded outwards
        // it can fall slightly outside 0 to 1, which is why the atlas coordinates are clamped
        // below.
        const glm::vec2 at((static_cast<float>(px) + 0.5f - x - q.min.x) / extent.x,
                           (static_cast<float>(py) + 0.5f - y - q.min.y) / extent.y);
        const glm::vec2 uv = q.uvMin + (q.uvMax - q.uvMin) * at;
        const int u = std::clamp(static_cast<int>(uv.x * atlasSize), 0, atlasSize - 1);
        const int v = std::clamp(static_cast<int>(uv.y * atlasSize), 0, atlasSize - 1);
        const float d = field[static_cast<size_t>(v) * atlasSize + u] / 255.0f;
        // Turns distance into coverage: a value right on SdfEdge gives 0.5, one soft below it
        // gives 0 and one soft above it gives 1. Larger text has a smaller soft, so the blend
        // stays about one pixel wide.
        const float cover = std::clamp((d - fonts.SdfEdge() + soft) / (2.0f * soft), 0.0f, 1.0f);
        if (cover <= 0.0f) continue;
        const glm::vec4 under = image.At(px, py);
        image.Set(px, py, glm::mix(under, glm::vec4(glm::vec3(color), 1.0f), cover * color.a));
      }
    }
  }
}

}  // namespace

// These names are the keys of phase_seconds and the words in the plot's legend, so changing one
// changes the report's format. The return after the switch serves values outside the enum.
std::string_view LevelPhaseName(LevelPhase phase) {
  switch (phase) {
    case LevelPhase::Loading:
      return "loading";
    case LevelPhase::Menu:
      return "menu";
    case LevelPhase::Island:
      return "island";
    case LevelPhase::Bridge:
      return "bridge";
    case LevelPhase::Boss:
      return "boss";
    case LevelPhase::Won:
      return "won";
    case LevelPhase::Lost:
      return "lost";
  }
  return "unknown";
}

std::string_view LevelEndingName(LevelEnding ending) {
  switch (ending) {
    case LevelEnding::Unfinished:
      return "unfinished";
    case LevelEnding::Won:
      return "won";
    case LevelEnding::Lost:
      return "lost";
    case LevelEnding::Capped:
      return "capped";
  }
  return "unknown";
}

int BalanceReport::FoodLevelFromName(std::string_view name) {
  size_t end = name.size();
  size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
  // No trailing digits, or more than two, means unknown. The limit also keeps the number small
  // enough for std::stoi: "AppleL2" gives 2, "Food12" is read as 12 and then refused by the range,
  // and "Food123" stops here.
  if (begin == end || end - begin > 2) return 0;
  const int level = std::stoi(std::string(name.substr(begin)));
  return level >= 1 && level <= 3 ? level : 0;
}

nlohmann::ordered_json LevelReport::ToJson() const {
  nlohmann::ordered_json out;
  out["level"] = levelNumber;
  out["seed"] = seed;
  out["layout"] = layout;
  out["highest_island_level"] = highestIslandLevel;
  // Made an object explicitly so that a level without food is written as {} rather than null; the
  // list of deaths is made an array for the same reason.
  nlohmann::ordered_json food = nlohmann::ordered_json::object();
  for (const auto& [level, count] : foodEatenByLevel)
    food[level == 0 ? std::string("unknown") : std::to_string(level)] = count;
  out["food_eaten_by_level"] = food;
  nlohmann::ordered_json phases = nlohmann::ordered_json::object();
  // Phases that were never entered are listed too, with 0. Rounding to thousandths turns 3.14159
  // into 3.142.
  for (int i = 0; i < kLevelPhaseCount; ++i)
    phases[std::string(LevelPhaseName(static_cast<LevelPhase>(i)))] =
        std::round(phaseSeconds[static_cast<size_t>(i)] * 1000.0) / 1000.0;
  out["phase_seconds"] = phases;
  nlohmann::ordered_json deathList = nlohmann::ordered_json::array();
  for (const DeathReport& d : deaths)
    deathList.push_back({{"phase", LevelPhaseName(d.phase)},
                         {"cause", d.cause},
                         {"time", std::round(d.levelTime * 1000.0) / 1000.0}});
  out["deaths"] = deathList;
  out["revives"] = revives;
  out["landing_multiplier"] = landingMultiplier;
  // An unknown distance is written as null, which keeps it apart from a landing at exactly 0.
  if (landingDistance)
    out["landing_distance"] = std::round(*landingDistance * 100.0) / 100.0;
  else
    out["landing_distance"] = nullptr;
  out["unlock_island_hit"] = unlockIslandHit;
  out["coins_picked"] = coinsPicked;
  out["coins_banked"] = coinsBanked;
  out["ending"] = LevelEndingName(ending);
  return out;
}

void BalanceReport::SwitchPhase(LevelPhase phase, double time) {
  if (!open_) return;
  // Charges the time since the last switch to the phase being left. It adds rather than assigns
  // because a revive can bring a phase back, and a time earlier than phaseStart_ adds nothing.
  // Island entered at 10 s and left at 25 s gains 15 s.
  open_->phaseSeconds[static_cast<size_t>(phase_)] += std::max(0.0, time - phaseStart_);
  phase_ = phase;
  phaseStart_ = time;
}

void BalanceReport::NoteDamage(std::string cause, double time) {
  // A later hit replaces an earlier one, so a death is blamed on the most recent damage.
  lastDamage_ = std::move(cause);
  lastDamageTime_ = time;
}

void BalanceReport::OnEvent(std::string_view event, std::string_view arg, const GameFacts& facts) {
  if (Is(event, "onLevelGenerationStarted")) {
    // This must come before the resets below: closing the old level still needs its phase_,
    // phaseStart_, coinsAtStart_ and lostOpen_.
    EndLevel(facts);
    open_ = LevelReport{};
    open_->levelNumber = facts.levelNumber;
    open_->seed = facts.levelNumber;
    phase_ = LevelPhase::Loading;
    phaseStart_ = levelStart_ = facts.time;
    coinsAtStart_ = facts.storedCoins;
    lostOpen_ = false;
    lastDamage_.clear();
    lastDamageTime_ = -1.0;
    return;
  }
  // Events that arrive outside a level, before the first one starts or after EndLevel, are
  // dropped.
  if (!open_) return;
  LevelReport& level = *open_;
  // Entering a play phase while the level counts as lost can only mean that the player was
  // revived, so the revive is counted here and no event of its own is needed.
  auto playPhaseEntered = [&](LevelPhase phase) {
    if (lostOpen_) {
      ++level.revives;
      lostOpen_ = false;
    }
    SwitchPhase(phase, facts.time);
  };
  if (Is(event, "onLevelGenerationComplete")) {
    // The number is taken again now that generation is done; an unknown 0 leaves the one noted at
    // the start.
    if (facts.levelNumber > 0) level.levelNumber = level.seed = facts.levelNumber;
    level.layout = facts.layout;
    SwitchPhase(LevelPhase::Menu, facts.time);
  } else if (Is(event, "onGameStateEntered")) {
    playPhaseEntered(LevelPhase::Island);
  } else if (Is(event, "onRunnerStateEntered")) {
    // Read before the switch, because the check at the end of this method samples the character
    // only while the phase is Island.
    level.highestIslandLevel = std::max(level.highestIslandLevel, facts.characterLevel);
    playPhaseEntered(LevelPhase::Bridge);
  } else if (Is(event, "onBossFightStarted")) {
    playPhaseEntered(LevelPhase::Boss);
  } else if (Is(event, "onFoodAboutToBeEaten")) {
    ++level.foodEatenByLevel[FoodLevelFromName(ArgText(arg))];
  } else if (Is(event, "onPlayerHitObstacle")) {
    NoteDamage("obstacle " + ArgText(arg), facts.time);
  } else if (Is(event, "onBossBallHitPlayer")) {
    NoteDamage("boss ball", facts.time);
  } else if (Is(event, "onCharacterGotPunched")) {
    NoteDamage("boss punch", facts.time);
  } else if (Is(event, "onUnlockIslandHit")) {
    level.unlockIslandHit = true;
  } else if (Is(event, "onBossHitWater")) {
    level.landingDistance = facts.landingDistance;
    // An unknown count of -1 must not overwrite a count noted at an earlier loss in the same
    // level.
    if (facts.levelCoins >= 0) level.coinsPicked = facts.levelCoins;
  } else if (Is(event, "onGameWonStateEntered")) {
    level.landingMultiplier = facts.landingMultiplier;
    // The level stays open after a win, so time on the won screen and coins banked there still
    // count until EndLevel.
    level.ending = LevelEnding::Won;
    SwitchPhase(LevelPhase::Won, facts.time);
  } else if (Is(event, "onGameLostStateEntered")) {
    DeathReport death;
    // Taken before SwitchPhase below, which would make every death happen in Lost.
    death.phase = phase_;
    death.levelTime = facts.time - levelStart_;
    // A hit at 12 s explains a loss at 13 s. With no recent hit, a loss on the island is put down
    // to water, and elsewhere the cause is unknown.
    if (!lastDamage_.empty() && facts.time - lastDamageTime_ <= kDamageCountsAsCauseSeconds)
      death.cause = lastDamage_;
    else
      death.cause = phase_ == LevelPhase::Island ? "water" : "unknown";
    level.deaths.push_back(death);
    if (facts.levelCoins >= 0) level.coinsPicked = facts.levelCoins;
    // The ending is not decided yet, since a revive may follow; EndLevel turns this flag into Lost
    // if none does.
    lostOpen_ = true;
    SwitchPhase(LevelPhase::Lost, facts.time);
  }
  // Runs after the branches, so it samples the character on each event handled while on the
  // island, including the one that entered it.
  if (phase_ == LevelPhase::Island)
    level.highestIslandLevel = std::max(level.highestIslandLevel, facts.characterLevel);
}

void BalanceReport::EndLevel(const GameFacts& facts, bool capped) {
  if (!open_) return;
  // Switching to the same phase adds the time still running in it. This has to happen before the
  // level is moved out, as SwitchPhase writes into open_.
  SwitchPhase(phase_, facts.time);
  LevelReport level = std::move(*open_);
  // Moving from an optional's value leaves it engaged, so without the reset InLevel would stay
  // true and a second EndLevel would add another entry.
  open_.reset();
  // A run that stops while the next level is still being built played no
  // part of it.
  if (!capped && phase_ == LevelPhase::Loading) return;
  // Both totals must be known, or the difference would be meaningless. It is the net change: 100
  // coins at the start and 130 now gives 30, and spending can make it negative.
  if (coinsAtStart_ >= 0 && facts.storedCoins >= 0)
    level.coinsBanked = facts.storedCoins - coinsAtStart_;
  // The cap wins over an ending already set, even Won. Otherwise a win stands, a loss without a
  // revive becomes Lost, and the rest stay Unfinished.
  if (capped) {
    level.ending = LevelEnding::Capped;
  } else if (level.ending != LevelEnding::Won && lostOpen_) {
    level.ending = LevelEnding::Lost;
  }
  levels_.push_back(std::move(level));
}

nlohmann::ordered_json BalanceReport::ToJson() const {
  nlohmann::ordered_json out;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Unfinished levels have no counter, so these three can add up to less than levels_played.
  int won = 0, lost = 0, capped = 0;
  for (const LevelReport& level : levels_) {
    list.push_back(level.ToJson());
    won += level.ending == LevelEnding::Won;
    lost += level.ending == LevelEnding::Lost;
    capped += level.ending == LevelEnding::Capped;
  }
  out["levels_played"] = levels_.size();
  out["won"] = won;
  out["lost"] = lost;
  out["capped"] = capped;
  out["levels"] = list;
  return out;
}

engine::Bitmap BalanceReport::Plot() const {
  // One column per level; three panels stacked: outcome, phase times,
  // landing multiplier, each under its title, with its scale on the left and
  // the level numbers below. Faint lines mark 10 s steps and the x2, x5, x10
  // blocks; a legend at the bottom names the colours.
  constexpr int kColumn = 12, kMargin = 16, kAxis = 34, kTitle = 20, kOutcome = 40, kPanel = 220,
                kGap = 8, kTicks = 16, kLegend = 44;
  constexpr float kTextSize = 13.0f;
  const int n = static_cast<int>(levels_.size());
  const int left = kMargin + kAxis;
  engine::Bitmap image;
  // The minimum leaves room for the legend. With left at 50, up to 29 levels fit in 420 pixels; 30
  // levels need 50 + 16 + 360 = 426.
  image.width = std::max(420, left + kMargin + n * kColumn);
  image.height = kMargin + (kTitle + kOutcome + kGap) + (kTitle + kPanel + kGap) +
                 (kTitle + kPanel + kTicks) + kLegend + kMargin;
  // Four bytes per pixel; the buffer needs its full size before FillRect writes to it.
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4, 0);
  FillRect(image, 0, 0, image.width, image.height, {0.97f, 0.97f, 0.95f, 1.0f});
  engine::Log quiet;
  quiet.SetConsoleEnabled(false);
  engine::FontSet fonts(engine::FontSetDef{}, quiet);
  const glm::vec4 ink{0.2f, 0.2f, 0.22f, 1.0f};
  const glm::vec4 faint{0.45f, 0.45f, 0.48f, 1.0f};

  // Indexed by the value of LevelEnding, as phaseColor is by LevelPhase, so the order here must
  // follow the enum.
  const glm::vec4 endingColor[] = {{0.75f, 0.75f, 0.75f, 1},
                                   {0.25f, 0.7f, 0.3f, 1},
                                   {0.85f, 0.25f, 0.25f, 1},
                                   {0.35f, 0.35f, 0.35f, 1}};
  const glm::vec4 phaseColor[kLevelPhaseCount] = {
      {0.6f, 0.6f, 0.6f, 1},  {0.55f, 0.75f, 0.95f, 1}, {0.35f, 0.75f, 0.35f, 1},
      {0.85f, 0.6f, 0.3f, 1}, {0.8f, 0.3f, 0.3f, 1},    {0.95f, 0.85f, 0.3f, 1},
      {0.45f, 0.3f, 0.55f, 1}};
  const glm::vec4 multiplierColor{0.3f, 0.45f, 0.9f, 1};
  const int right = image.width - kMargin;
  const int outcomeTop = kMargin + kTitle;
  const int phaseTop = outcomeTop + kOutcome + kGap + kTitle;
  const int multTop = phaseTop + kPanel + kGap + kTitle;
  const int ticksTop = multTop + kPanel;
  const int legendTop = ticksTop + kTicks;
  DrawText(image, fonts, "How each level ended", left, outcomeTop - kTitle + 2, kTextSize, ink);
  DrawText(image, fonts, "Seconds in each phase", left, phaseTop - kTitle + 2, kTextSize, ink);
  DrawText(image, fonts, "Landing multiplier", left, multTop - kTitle + 2, kTextSize, ink);
  FillRect(image, left, phaseTop, right, phaseTop + kPanel, {1, 1, 1, 1});
  FillRect(image, left, multTop, right, multTop + kPanel, {1, 1, 1, 1});

  // Starting at 1 keeps the divisions by longest valid when there are no levels or no time was
  // recorded.
  double longest = 1.0;
  for (const LevelReport& level : levels_) {
    double total = 0.0;
    for (double s : level.phaseSeconds) total += s;
    longest = std::max(longest, total);
  }
  const glm::vec4 grid{0.85f, 0.85f, 0.85f, 1};
  // A label on every grid line that leaves room for it.
  const double labelEvery = std::ceil(longest / 10.0 / 8.0) * 10.0;
  for (double s = 10.0; s < longest; s += 10.0) {
    const int y = phaseTop + kPanel - static_cast<int>(s / longest * kPanel);
    FillRect(image, left, y, right, y + 1, grid);
    if (std::fmod(s, labelEvery) < 1e-6)
      DrawText(image, fonts, fmt::format("{:.0f}", s), left - 4, y - 8, kTextSize - 2, faint, true);
  }
  DrawText(image, fonts, "0", left - 4, phaseTop + kPanel - 8, kTextSize - 2, faint, true);
  constexpr int kMaxMultiplier = 12;
  for (int m : {2, 5, 10}) {
    // Heights are measured up from the panel's bottom in whole pixels: of 220, x2 lies at 36, x5
    // at 91 and x10 at 183.
    const int y = multTop + kPanel - m * kPanel / kMaxMultiplier;
    FillRect(image, left, y, right, y + 1, grid);
    DrawText(image, fonts, fmt::format("x{}", m), left - 4, y - 8, kTextSize - 2, faint, true);
  }

  for (int i = 0; i < n; ++i) {
    const LevelReport& level = levels_[static_cast<size_t>(i)];
    // Leaves one pixel free on each side of the 12-pixel column, so neighbouring bars do not
    // touch.
    const int x0 = left + i * kColumn + 1, x1 = x0 + kColumn - 2;
    FillRect(image, x0, outcomeTop, x1, outcomeTop + kOutcome,
             endingColor[static_cast<int>(level.ending)]);
    int y = phaseTop + kPanel;
    for (int p = 0; p < kLevelPhaseCount; ++p) {
      // Each phase sits on top of the one before it. Heights are rounded down, so the stack cannot
      // rise above the panel.
      const int h = static_cast<int>(level.phaseSeconds[static_cast<size_t>(p)] / longest * kPanel);
      FillRect(image, x0, y - h, x1, y, phaseColor[p]);
      y -= h;
    }
    // A multiplier above 12 is drawn at full height instead of running into the panel above.
    const int m = std::clamp(level.landingMultiplier, 0, kMaxMultiplier);
    FillRect(image, x0, multTop + kPanel - m * kPanel / kMaxMultiplier, x1, multTop + kPanel,
             multiplierColor);
    // The level numbers: the first, then every tenth.
    const int number = i + 1;
    // This counts columns, not levelNumber: the first column is 1 whatever level the run began at.
    if (number == 1 || number % 10 == 0) {
      FillRect(image, x0 + kColumn / 2 - 1, ticksTop, x0 + kColumn / 2, ticksTop + 3, faint);
      DrawText(image, fonts, std::to_string(number), static_cast<float>(x0 + kColumn / 2 - 3),
               ticksTop + 2, kTextSize - 2, faint);
    }
  }
  DrawText(image, fonts, "level", left - 4, ticksTop + 2, kTextSize - 2, faint, true);

  // The legend: the endings on one row, the phases on the next.
  auto swatch = [&](float& x, int y, glm::vec4 color, std::string_view name) {
    FillRect(image, static_cast<int>(x), y + 3, static_cast<int>(x) + 10, y + 13, color);
    engine::TextLayoutParams params;
    params.size = kTextSize - 1;
    // Measured at the size it is drawn, so the next swatch starts clear of this name. Without
    // fonts the width is 0 and the squares move closer together.
    const float width = fonts.HasFonts() ? fonts.Layout(name, params).size.x : 0.0f;
    DrawText(image, fonts, name, x + 14, y, kTextSize - 1, ink);
    x += 14 + width + 14;
  };
  DrawText(image, fonts, "ended", left - 4, legendTop + 4, kTextSize - 2, faint, true);
  DrawText(image, fonts, "phase", left - 4, legendTop + 24, kTextSize - 2, faint, true);
  float x = static_cast<float>(left);
  for (int e = 1; e < 4; ++e)
    swatch(x, legendTop + 4, endingColor[e], LevelEndingName(static_cast<LevelEnding>(e)));
  // Unfinished is entry 0 of the enum but is shown last, after the loop has drawn Won, Lost and
  // Capped.
  swatch(x, legendTop + 4, endingColor[0], LevelEndingName(LevelEnding::Unfinished));
  x = static_cast<float>(left);
  for (int p = 0; p < kLevelPhaseCount; ++p)
    swatch(x, legendTop + 24, phaseColor[p], LevelPhaseName(static_cast<LevelPhase>(p)));
  return image;
}

bool BalanceReport::WriteJson(const std::string& path, engine::Log& log) const {
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // The error code is not examined: if the folder could not be made, opening the file fails and
  // the check of out below reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  out << ToJson().dump(2) << "\n";
  if (!out) {
    log.Errorf("app: cannot write the balance report {}", path);
    return false;
  }
  return true;
}

bool BalanceReport::WritePng(const std::string& path, engine::Log& log) const {
  return engine::SavePng(Plot(), path, log);
}

}  // namespace app
