/*
 * Turns anchors, pivot, sizeDelta and anchored position into a size and a local position on the
 * Transform. UpdateLayout runs LayoutFromParent from the topmost rectangle down, because each step
 * reads the size_ its parent has just been given. An ordinary step folds in a move made through
 * the Transform, takes the new anchorRef_ and writes the position; lastWritten_ lets the next step
 * tell such a move from its own write. A screen-space root canvas takes its size and place from
 * the screen instead.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_walk.h"

namespace engine {

void RectTransform::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("anchoredPosition", anchoredPosition_);
  v("sizeDelta", sizeDelta);
}

void RectTransform::OnCreate() {
  UpdateLayout();
}

glm::vec2 RectTransform::LocalXY() const {
  glm::vec3 p = GetTransform().LocalPosition();
  return {p.x, p.y};
}

void RectTransform::WriteLocalXY(glm::vec2 xy) {
  Transform& t = GetTransform();
  glm::vec3 p = t.LocalPosition();
  p.x = xy.x;
  p.y = xy.y;
  t.SetLocalPosition(p);
  lastWritten_ = xy;
}

glm::vec2 RectTransform::AnchoredPosition() const {
  // A local position that differs from lastWritten_ was moved through the Transform, so the answer
  // is worked out from there. Storing it is left to FoldExternalMove at the next layout.
  if (laidOut_ && LocalXY() != lastWritten_) return LocalXY() - anchorRef_;
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  anchoredPosition_ = position;
  if (laidOut_) WriteLocalXY(anchorRef_ + position);
}

glm::vec3 RectTransform::AnchoredPosition3D() const {
  return {AnchoredPosition(), GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(glm::vec3 position) {
  SetAnchoredPosition({position.x, position.y});
  Transform& t = GetTransform();
  glm::vec3 p = t.LocalPosition();
  p.z = position.z;
  t.SetLocalPosition(p);
}

glm::vec2 RectTransform::OffsetMin() const {
  return AnchoredPosition() - sizeDelta * pivot;
}

glm::vec2 RectTransform::OffsetMax() const {
  return AnchoredPosition() + sizeDelta * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMin(glm::vec2 offset) {
  // Read before sizeDelta changes, since OffsetMax depends on it. With edges 0 and 100 and pivot
  // 0.5, an offset of 20 gives sizeDelta 80 and position 20 + 40 = 60, so the far edge stays at
  // 100.
  glm::vec2 max = OffsetMax();
  sizeDelta = max - offset;
  SetAnchoredPosition(offset + sizeDelta * pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
  glm::vec2 min = OffsetMin();
  sizeDelta = offset - min;
  SetAnchoredPosition(min + sizeDelta * pivot);
}

glm::vec2 RectTransform::Size() {
  UpdateLayout();
  return size_;
}

glm::vec2 RectTransform::LocalRectMin() {
  UpdateLayout();
  return -pivot * size_;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() {
  UpdateLayout();
  auto c = ui_detail::WorldCorners(GetTransform().LocalToWorld(), -pivot * size_, size_);
  // Stated bottom-left first, like the rectangle's own axes.
  return {c[3], c[0], c[1], c[2]};
}

namespace {
float ScreenHeightOf(const RectTransform& rt) {
  if (Canvas* canvas = rt.RootCanvas()) return canvas->ScreenSize().y;
  const auto* ui = rt.GetEngine().GetModule<UiEventSystem>();
  return ui ? ui->ScreenSize().y : UiEventSystemDef{}.screenSize.y;
}
}  // namespace

ScreenRect RectTransform::GetScreenRect() {
  UpdateLayout();
  auto corners = ui_detail::WorldCorners(GetTransform().LocalToWorld(), -pivot * size_, size_);
  return ui_detail::ScreenBounds(corners, ScreenHeightOf(*this));
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) {
  UpdateLayout();
  return ui_detail::HitsLocalRect(GetTransform().LocalToWorld(), -pivot * size_, size_, screenPoint,
                                  ScreenHeightOf(*this));
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  for (const GameObject* o = &Owner(); o; o = o->Parent()) {
    Canvas* c = o->GetComponent<Canvas>();
    // Keeps overwriting on the way up, so the outermost enabled canvas wins and disabled ones are
    // passed over.
    if (c && c->Enabled()) root = c;
  }
  return root;
}

void RectTransform::UpdateLayout() {
  std::vector<RectTransform*> chain;
  for (GameObject* o = &Owner(); o; o = o->Parent())
    if (auto* rt = o->GetComponent<RectTransform>()) chain.push_back(rt);
  // The chain was gathered child first, so it is run backwards to have parents laid out before
  // their children.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->LayoutFromParent();
}

void RectTransform::FoldExternalMove() {
  if (laidOut_ && LocalXY() != lastWritten_) anchoredPosition_ = LocalXY() - anchorRef_;
}

void RectTransform::DriveAsCanvasRoot(Canvas& canvas) {
  glm::vec2 screen = canvas.ScreenSize();
  float scale = canvas.EffectiveScale();
  size_ = screen / scale;
  Transform& t = GetTransform();
  t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  glm::vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : glm::vec3(1.0f);
  glm::vec3 local = t.LocalScale();
  // Divides out the parents' scale: for a canvas scale of 2 under a parent scaled by 4, the local
  // scale is 0.5. A parent scale of 0 cannot be divided out, so the canvas scale is used as it is.
  for (int i = 0; i < 3; ++i) local[i] = parentScale[i] != 0.0f ? scale / parentScale[i] : scale;
  t.SetLocalScale(local);
  t.SetPosition(glm::vec3(screen * pivot, 0.0f));
  // The reference is the place just written, so the anchored position is 0. A move made through
  // the Transform is overwritten on a root canvas, not folded in.
  anchorRef_ = LocalXY();
  anchoredPosition_ = glm::vec2(0.0f);
  lastWritten_ = LocalXY();
  laidOut_ = true;
}

void RectTransform::LayoutFromParent() {
  Canvas* canvas = GetComponent<Canvas>();
  if (canvas && canvas->Enabled() && canvas->IsScreenSpace() && canvas->IsRootCanvas()) {
    DriveAsCanvasRoot(*canvas);
    return;
  }
  GameObject* parentObject = Owner().Parent();
  RectTransform* parent = parentObject ? parentObject->GetComponent<RectTransform>() : nullptr;
  if (!parent) {
    // Not placed by a parent rectangle: the Transform says where it is.
    size_ = sizeDelta;
    // The first layout adopts the Transform's position, replacing any anchored position set before
    // it.
    if (!laidOut_) anchoredPosition_ = LocalXY();
    FoldExternalMove();
    anchorRef_ = glm::vec2(0.0f);
    WriteLocalXY(anchoredPosition_);
    laidOut_ = true;
    return;
  }
  // Along x, with a parent 200 wide and pivots of 0.5, anchors 0 and 1 give a box from -100 to
  // 100. A sizeDelta of -20 makes the size 180, the reference is 0, and an anchored position of 5
  // puts the pivot at local x 5.
  glm::vec2 parentMin = -parent->pivot * parent->size_;
  glm::vec2 boxMin = parentMin + anchorMin * parent->size_;
  glm::vec2 boxMax = parentMin + anchorMax * parent->size_;
  size_ = (boxMax - boxMin) + sizeDelta;
  glm::vec2 ref = boxMin + (boxMax - boxMin) * pivot;
  // Has to run before anchorRef_ is replaced: measured from the new reference, a move would also
  // take in the shift of the anchors.
  FoldExternalMove();
  anchorRef_ = ref;
  WriteLocalXY(ref + anchoredPosition_);
  laidOut_ = true;
}

}  // namespace engine
