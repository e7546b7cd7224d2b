/*
 * Turns pointer presses into Up or Down keys and matches them against several codes at once.
 * Normalise builds one progress record per authored entry, from whichever of OnCreate or
 * OnCodeRegistered runs first. Each update then feeds a press to ReadKey before it ages the codes
 * in progress, and a completed code invokes its own event.
 */
#include "game/devtools/dev_code_manager.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace game {

void DevCodeData::Fields(engine::FieldVisitor& v) {
  v("devCode", devCode, engine::kRequired);
}

void DevCodeManager::Fields(engine::FieldVisitor& v) {
  v("maxTimeInterval", maxTimeInterval);
  v("devCodes", devCodes);
}

void DevCodeManager::Normalise() {
  // Listeners may ask for a code's event before this component is created.
  if (normalised_) return;
  // The body runs once, so event pointers handed out before OnCreate stay valid; later edits to
  // devCodes are not picked up.
  normalised_ = true;
  engine::Log& log = GetEngine().GetLog();
  if (!std::isfinite(maxTimeInterval) || maxTimeInterval < 0.0f) {
    log.Warningf("devtools: DevCodeManager on {}: maxTimeInterval {} is not a pause; using 0",
                 Owner().Name(), maxTimeInterval);
    maxTimeInterval = 0.0f;
  }
  codes_.clear();
  for (const DevCodeData& data : devCodes) {
    auto progress = std::make_unique<Progress>();
    if (const DevCode* code = data.devCode.Get()) {
      if (code->IsEmpty())
        log.Warningf("devtools: the developer code {} has no keys; it reads as one Up",
                     data.devCode.Path());
      progress->keys.assign(code->Keys().begin(), code->Keys().end());
    } else {
      // A missing code never completes; its load error is logged already.
      log.Warningf("devtools: the developer code {} is missing; it is ignored",
                   data.devCode.Path());
    }
    // Pushed for a missing code too, which keeps the indices of codes_ and devCodes aligned.
    codes_.push_back(std::move(progress));
  }
}

engine::EventWrapper<>* DevCodeManager::OnCodeRegistered(const DevCode* code) {
  Normalise();
  for (std::size_t i = 0; i < devCodes.size() && i < codes_.size(); ++i)
    if (code && devCodes[i].devCode.Get() == code) return &codes_[i]->onCodeRegistered;
  return nullptr;
}

int DevCodeManager::IndexOfLastKeyRead(std::size_t index) const {
  return index < codes_.size() ? codes_[index]->indexOfLastKeyRead : -1;
}

void DevCodeManager::OnCreate() {
  Normalise();
  for (auto& code : codes_) {
    code->indexOfLastKeyRead = -1;
    code->timeSinceLastKeyRead = 0.0f;
  }
}

void DevCodeManager::OnUpdate() {
  const engine::Input* input = GetEngine().GetModule<engine::Input>();
  if (input && input->GetPointerDown()) {
    // The pointer's y runs down from the top: below half the height is
    // further down than half the screen.
    const float fromBottom = input->ScreenSize().y - input->PointerPosition().y;
    ReadKey(fromBottom < input->ScreenSize().y * 0.5f ? CodeKeys::Down : CodeKeys::Up);
  }
  const float dt = GetEngine().GetTime().deltaTime;
  for (auto& code : codes_) {
    if (code->indexOfLastKeyRead < 0) continue;
    code->timeSinceLastKeyRead += dt;
    // A key matched this frame has already been charged this frame's dt: with maxTimeInterval 0
    // and dt 0.016, a two-key code loses its first key at once.
    if (code->timeSinceLastKeyRead > maxTimeInterval) {
      code->indexOfLastKeyRead = -1;
      code->timeSinceLastKeyRead = 0.0f;
    }
  }
}

void DevCodeManager::ReadKey(CodeKeys key) {
  for (auto& code : codes_) {
    if (code->keys.empty()) continue;
    // From -1 the next key is 0. For the keys Up, Down: Up moves the index to 0, Down matches
    // keys[1], and 1 + 1 equals the size, so the code completes.
    const auto next = static_cast<std::size_t>(code->indexOfLastKeyRead + 1);
    if (code->keys[next] != key) continue;
    ++code->indexOfLastKeyRead;
    code->timeSinceLastKeyRead = 0.0f;
    if (next + 1 == code->keys.size()) {
      // Reset before the event, so listeners already read -1 and the next tap is compared with key
      // 0.
      code->indexOfLastKeyRead = -1;
      code->onCodeRegistered.Invoke();
    }
  }
}

}  // namespace game
