/*
 * Keeps a stack of camera layers and reduces it to one pose per update. Running blends advance
 * first, and a finished one drops the layers under it; then the best candidate gets a new layer
 * unless it is already on top, and the stack is mixed from the bottom up. Because ageing comes
 * before pushing, a new blend starts with zero elapsed time.
 */
#include "engine/camera/camera_director.h"

#include <algorithm>

namespace engine {

namespace {

// Switching again and again before any blend ends stacks blends; beyond this
// many the oldest two are frozen into one pose.
constexpr std::size_t kMaxLayers = 8;

float Progress(float elapsed, float duration) {
  return duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

bool CameraDirector::IsLive(CameraId camera) const {
  // Layers frozen by Update carry id 0, so without this test 0 could count as live.
  if (camera == 0) return false;
  return std::any_of(layers_.begin(), layers_.end(),
                     [camera](const Layer& l) { return l.camera == camera; });
}

CameraBlendState CameraDirector::ActiveBlend() const {
  if (layers_.size() < 2) return {};
  const Layer& top = layers_.back();
  CameraBlendState state;
  state.from = layers_.size() == 2 ? layers_.front().camera : 0;
  state.to = top.camera;
  state.elapsed = top.elapsed;
  state.duration = top.duration;
  return state;
}

void CameraDirector::Update(float dt, std::span<const CameraCandidate> candidates,
                            std::vector<CameraDirectorNotice>& notices) {
  const float step = dt > 0.0f ? dt : 0.0f;

  // Poses of the cameras still there; the others keep their last one.
  for (Layer& layer : layers_) {
    for (const CameraCandidate& c : candidates)
      if (c.id != 0 && c.id == layer.camera) layer.pose = c.pose;
  }

  // Running blends move on; a finished one makes everything below it moot.
  for (std::size_t i = 1; i < layers_.size(); ++i) layers_[i].elapsed += step;
  // Going from the top down finds the highest finished blend first, so one erase removes all it
  // covers. With layers A, B, C and only B finished, A goes and B becomes the base; no notice is
  // sent, since C is the current camera.
  for (std::size_t i = layers_.size(); i-- > 1;) {
    if (layers_[i].elapsed < layers_[i].duration) continue;
    const bool top = i + 1 == layers_.size();
    const CameraId from = layers_[i - 1].camera;
    layers_.erase(layers_.begin(), layers_.begin() + static_cast<std::ptrdiff_t>(i));
    layers_.front().elapsed = layers_.front().duration = 0.0f;
    if (top)
      notices.push_back({CameraDirectorNotice::Kind::BlendCompleted, from, layers_.front().camera});
    break;
  }

  const CameraCandidate* best = nullptr;
  // Strict comparisons leave a full tie with the earlier candidate.
  for (const CameraCandidate& c : candidates) {
    if (c.id == 0) continue;
    if (!best || c.priority > best->priority ||
        (c.priority == best->priority && c.activationOrder > best->activationOrder))
      best = &c;
  }
  if (!best) {
    // Emptying the stack also means the next camera cuts in, as there is no layer left to blend
    // from.
    layers_.clear();  // nothing to show: the view stays where it was
    return;
  }

  const CameraId previous = ActiveCamera();
  if (best->id != previous) {
    Layer incoming;
    incoming.camera = best->id;
    // The candidate's name is only a view, while the layer outlives this call and needs the name
    // for later rule lookups.
    incoming.name = std::string(best->name);
    incoming.pose = best->pose;
    notices.push_back({CameraDirectorNotice::Kind::Activated, previous, best->id});
    CameraBlendDefinition blend;
    blend.style = CameraBlendStyle::Cut;
    if (!layers_.empty()) blend = blends.Find(layers_.back().name, incoming.name);
    float duration = blend.IsCut() ? 0.0f : blend.time;
    // Straight back to where a running blend started: as long as it ran.
    if (layers_.size() == 2 && layers_.front().camera == best->id)
      duration *= Progress(layers_.back().elapsed, layers_.back().duration);
    // Going back 0.5 s into a 2 s blend, by a rule of 2 s, gives 2 * 0.25 = 0.5 s. If the blend
    // had not advanced at all the result is 0, and the return is a cut.
    if (!(duration > 0.0f)) {
      layers_.clear();
      layers_.push_back(std::move(incoming));
      notices.push_back({CameraDirectorNotice::Kind::BlendCompleted, previous, best->id});
    } else {
      incoming.blend = blend;
      incoming.duration = duration;
      layers_.push_back(std::move(incoming));
    }
  }

  while (layers_.size() > kMaxLayers) {
    Layer& second = layers_[1];
    // Freezing at the current weight keeps this frame's picture unchanged. Id 0 then matches no
    // candidate, so the mixed pose is not overwritten later.
    second.pose = MixCameraPose(layers_[0].pose, second.pose,
                                second.blend.Weight(Progress(second.elapsed, second.duration)));
    second.camera = 0;
    second.name.clear();
    layers_.erase(layers_.begin());
  }

  CameraPose pose = layers_.front().pose;
  // With positions 0, 10 and 20 and both weights 0.5, the first mix gives 5 and the second 12.5.
  for (std::size_t i = 1; i < layers_.size(); ++i) {
    const Layer& l = layers_[i];
    pose = MixCameraPose(pose, l.pose, l.blend.Weight(Progress(l.elapsed, l.duration)));
  }
  output_ = pose;
}

}  // namespace engine
