/*
 * Turns pointer positions into hook calls on widgets, and keeps the focus and cached lists this
 * needs. A Down raycasts the canvases, climbs from the top-most hit to an object with a handler,
 * and stores the receivers in presses_ under the pointer id. Later Moves and the Up read that
 * record instead of choosing a target again. Hooks run in the middle of these steps and may change
 * the scene, so state is stored or copied before they are called. The free functions at the end
 * find widgets by path and press them through the same route.
 */
#include "engine/ui/ui_event_system.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_walk.h"

namespace engine {

namespace {

// Handling one of the three is enough to take the whole press, so a click-only widget still
// becomes its receiver.
constexpr PointerEvents kPressEvents =
    PointerEvents::Down | PointerEvents::Up | PointerEvents::Click;

bool Handles(const Component& c, PointerEvents kinds) {
  if (c.IsDestroyed() || !c.IsActiveAndEnabled()) return false;
  const auto* h = dynamic_cast<const PointerHandler*>(&c);
  return h && (unsigned(h->HandledPointerEvents()) & unsigned(kinds)) != 0;
}

bool HasHandler(const GameObject& object, PointerEvents kinds) {
  for (const auto& c : object.Components())
    if (Handles(*c, kinds)) return true;
  return false;
}

// The first object from the hit widget up to its root canvas with a handler.
GameObject* FindReceiver(GameObject* hit, PointerEvents kinds) {
  // The handler test comes before the canvas test, so the root canvas object can itself receive. A
  // nested or disabled canvas does not stop the climb.
  for (GameObject* o = hit; o; o = o->Parent()) {
    if (HasHandler(*o, kinds)) return o;
    const Canvas* c = o->GetComponent<Canvas>();
    if (c && c->Enabled() && c->IsRootCanvas()) break;
  }
  return nullptr;
}

// Calls the hook on each handler of `kind` on the object. The list is taken
// first: a hook may add, remove or destroy components.
template <class Hook>
void Send(GameObject* object, PointerEvents kind, const PointerEvent& e, Hook hook) {
  // Checked on every send, because an Up hook may have switched the object off before its Click.
  if (!Alive(object) || !object->ActiveInHierarchy()) return;
  std::vector<Ref<Component>> handlers;
  for (const auto& c : object->Components())
    if (Handles(*c, kind)) handlers.emplace_back(c.get());
  // Each handler is checked again, since the hook before it may have disabled or destroyed it.
  for (const Ref<Component>& h : handlers)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) hook(*c, e);
}

}  // namespace

UiEventSystem& UiEventSystem::Install(Engine& engine, UiEventSystemDef def) {
  return engine.SetModule(std::make_shared<UiEventSystem>(engine, def));
}

UiEventSystem::UiEventSystem(Engine& engine, UiEventSystemDef def)
    : engine_(engine), screenSize_(glm::max(def.screenSize, glm::vec2(1.0f))) {
  // The callback captures this, so the destructor has to remove the system.
  layoutSystem_ = engine_.AddSystem(FrameStage::PostLateUpdate, [this] { Refresh(); });
}

UiEventSystem::~UiEventSystem() {
  engine_.RemoveSystem(layoutSystem_);
}

void UiEventSystem::SetTextScale(float scale) {
  textScale_ = scale > 0.0f ? scale : 1.0f;
}

void UiEventSystem::SetScreenSize(glm::vec2 pixels) {
  // NaN reads as one pixel too.
  screenSize_ = {pixels.x >= 1.0f ? pixels.x : 1.0f, pixels.y >= 1.0f ? pixels.y : 1.0f};
}

void UiEventSystem::Refresh() {
  ui_detail::RefreshAll(engine_);
  // Stamped after the layout, so changes counted while it ran do not make its own result stale.
  refreshedFrame_ = engine_.GetTime().frameCount;
  refreshedChanges_ = engine_.SceneChangeCount();
}

void UiEventSystem::RefreshIfStale() {
  if (refreshedFrame_ == engine_.GetTime().frameCount &&
      refreshedChanges_ == engine_.SceneChangeCount())
    return;
  Refresh();
}

std::vector<Canvas*> UiEventSystem::RootCanvases() {
  std::uint64_t stamp = engine_.StructureChangeCount();
  // The flag forces the first search, when the count could still equal the initial stamp of 0.
  if (!canvasesKnown_ || stamp != canvasesStamp_) {
    canvases_ = ui_detail::FindRootCanvases(engine_);
    canvasesStamp_ = stamp;
    canvasesKnown_ = true;
  }
  // Render modes and sort orders are plain fields: sorted on each use.
  std::vector<Canvas*> roots = canvases_;
  // Only the copy is sorted. The kept list stays in finding order, which the stable sort uses to
  // break ties.
  ui_detail::SortRootCanvases(roots);
  return roots;
}

bool UiEventSystem::HasSelectable(const GameObject& object) {
  std::uint64_t stamp = engine_.StructureChangeCount();
  if (!selectablesKnown_ || stamp != selectablesStamp_) {
    selectableOwners_.clear();
    // Inactive ones count too, so a true answer does not mean the widget can be used now.
    for (Selectable* s : engine_.FindObjectsOfType<Selectable>(/*includeInactive=*/true))
      selectableOwners_.insert(&s->Owner());
    selectablesStamp_ = stamp;
    selectablesKnown_ = true;
  }
  return selectableOwners_.count(&object) > 0;
}

std::vector<UiHit> UiEventSystem::RaycastAll(glm::vec2 position) {
  std::vector<UiHit> hits;  // bottom first while collecting
  for (Canvas* canvas : ui_detail::RootCanvases(engine_)) {
    if (!canvas->IsScreenSpace()) continue;
    ui_detail::Walk(*canvas, [&](const ui_detail::NodeState& node) {
      // Returning skips this node only; Walk still goes on to its children, each judged by its own
      // state.
      if (!node.rect || !node.group.blocksRaycasts) return;
      // The clip holds the masks of ancestors: Walk adds a node's own mask after visiting it.
      if (node.clipped && !node.clip.Contains(position)) return;
      glm::vec2 size = node.rect->LaidOutSize();
      bool inside = false;
      for (Graphic* g : node.object->GetComponents<Graphic>()) {
        if (!g->Enabled() || !g->raycastTarget) continue;
        // Tested once per object, at its first eligible graphic. Local space has its origin at the
        // pivot: size 100x40 with pivot (0.5, 0.5) spans (-50, -20) to (50, 20).
        if (!inside) {
          inside = ui_detail::HitsLocalRect(node.world, -node.rect->pivot * size, size, position,
                                            node.screenHeight);
          if (!inside) return;
        }
        hits.push_back({g, node.object, canvas->sortOrder});
      }
    });
  }
  // Walk goes in drawing order, so the last one collected is on top.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

std::optional<UiHit> UiEventSystem::Raycast(glm::vec2 position) {
  auto hits = RaycastAll(position);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

bool UiEventSystem::IsPointerOverUi(glm::vec2 position) {
  return Raycast(position).has_value();
}

bool UiEventSystem::IsPointerOverUi(int pointerId) {
  auto it = lastPositions_.find(pointerId);
  // A pointer that has sent no event yet is over nothing. Positions are kept after the Up.
  return it != lastPositions_.end() && IsPointerOverUi(it->second);
}

bool UiEventSystem::IsPressOnUi(int pointerId) const {
  auto it = presses_.find(pointerId);
  return it != presses_.end() && it->second.onUi;
}

GameObject* UiEventSystem::PressReceiverAt(glm::vec2 position) {
  auto hit = Raycast(position);
  return hit ? FindReceiver(hit->object, kPressEvents) : nullptr;
}

bool UiEventSystem::HandlePointer(PointerAction action, glm::vec2 position, int pointerId) {
  // No refresh here: the raycast lays out what it walks, pressed widgets tint
  // themselves, and the frame's one refresh comes after OnLateUpdate.
  bool taken = false;
  switch (action) {
    case PointerAction::Down:
      taken = PointerDown(position, pointerId);
      break;
    case PointerAction::Move:
      taken = PointerMove(position, pointerId);
      break;
    case PointerAction::Up:
      taken = PointerUp(position, pointerId);
      break;
  }
  // Stored last, so a hook asking by pointer id still gets the position from before this event.
  lastPositions_[pointerId] = position;
  return taken;
}

void UiEventSystem::Tap(glm::vec2 position, int pointerId) {
  HandlePointer(PointerAction::Down, position, pointerId);
  HandlePointer(PointerAction::Up, position, pointerId);
}

bool UiEventSystem::PointerDown(glm::vec2 position, int pointerId) {
  // A Down while already down means the Up went missing: release it first.
  if (auto it = presses_.find(pointerId); it != presses_.end())
    PointerUp(it->second.lastPosition, pointerId);

  // Raycast only after the release above, whose hooks may have changed what lies here.
  auto hit = Raycast(position);
  GameObject* receiver = hit ? FindReceiver(hit->object, kPressEvents) : nullptr;
  if (InputField* field = focused_.Get(); field && (!receiver || receiver != &field->Owner()))
    ClearFocus();

  Press press;
  press.pressPosition = position;
  press.lastPosition = position;
  // Any hit counts, even when no object above it handles presses.
  press.onUi = hit.has_value();
  if (hit) {
    press.pressReceiver.Reset(receiver);
    // Searched separately: a button can take the press while a parent takes the drags.
    press.dragReceiver.Reset(FindReceiver(hit->object, PointerEvents::Drag));
  }
  // Stored before the Down hooks run, so they already see this pointer as pressed.
  presses_[pointerId] = press;

  PointerEvent e{position, position, glm::vec2(0.0f), pointerId};
  Send(receiver, PointerEvents::Down, e,
       [](Component& c, const PointerEvent& ev) { c.OnPointerDown(ev); });
  return press.onUi;
}

bool UiEventSystem::PointerMove(glm::vec2 position, int pointerId) {
  auto it = presses_.find(pointerId);
  // With no press held, the result just tells whether the pointer hovers over UI.
  if (it == presses_.end()) return IsPointerOverUi(position);
  Press& press = it->second;
  glm::vec2 delta = position - press.lastPosition;
  press.lastPosition = position;
  // Copied now, because a drag hook may release this pointer and erase the record.
  bool onUi = press.onUi;
  if (delta != glm::vec2(0.0f)) {
    // The delta is per step: a press at x 100 moved to 110, then 115, sends 10, then 5, with the
    // press position still 100.
    PointerEvent e{position, press.pressPosition, delta, pointerId};
    Send(press.dragReceiver.Get(), PointerEvents::Drag, e,
         [](Component& c, const PointerEvent& ev) { c.OnDrag(ev); });
  }
  return onUi;
}

bool UiEventSystem::PointerUp(glm::vec2 position, int pointerId) {
  auto it = presses_.find(pointerId);
  if (it == presses_.end()) return false;
  // Copied and erased before any hook runs, so a nested event finds the pointer already up.
  Press press = it->second;
  presses_.erase(it);

  PointerEvent e{position, press.pressPosition, position - press.lastPosition, pointerId};
  GameObject* pressed = press.pressReceiver.Get();
  Send(pressed, PointerEvents::Up, e,
       [](Component& c, const PointerEvent& ev) { c.OnPointerUp(ev); });
  // Raycast again after the Up hooks, so their changes count. Receivers are compared, not hits, so
  // releasing over another child of the pressed object still clicks.
  if (pressed && PressReceiverAt(position) == pressed)
    Send(pressed, PointerEvents::Click, e,
         [](Component& c, const PointerEvent& ev) { c.OnPointerClick(ev); });
  return press.onUi;
}

InputField* UiEventSystem::FocusedInputField() const {
  return focused_.Get();
}

void UiEventSystem::SetFocus(InputField* field) {
  // Setting the same field again keeps its edit going.
  if (field && field == focused_.Get()) return;
  ClearFocus();
  // The old edit has ended by now, so a field that is not interactable leaves nothing focused.
  if (field && field->IsInteractable()) focused_.Reset(field);
}

void UiEventSystem::ClearFocus() {
  InputField* field = focused_.Get();
  // Emptied before EndEdit, so a call back into here cannot end the same edit twice.
  focused_.Reset();
  if (field) field->EndEdit();
}

void UiEventSystem::TypeText(std::string_view utf8) {
  if (InputField* field = FocusedInputField()) field->Type(utf8);
}

void UiEventSystem::Backspace() {
  if (InputField* field = FocusedInputField()) field->Backspace();
}

void UiEventSystem::Submit() {
  if (FocusedInputField()) ClearFocus();
}

GameObject* FindUiObject(Engine& engine, std::string_view path) {
  SceneManager& scenes = engine.Scenes();
  // A destroyed match does not end the search; the next scene is tried.
  for (int i = 0; i < scenes.SceneCount(); ++i)
    if (GameObject* o = scenes.SceneAt(i).Find(path); o && !o->IsDestroyed()) return o;
  return nullptr;
}

Button* FindButton(Engine& engine, std::string_view path) {
  return FindWidget<Button>(engine, path);
}

std::string_view PressResultName(PressResult result) {
  switch (result) {
    case PressResult::Clicked:
      return "clicked";
    case PressResult::NotFound:
      return "not found";
    case PressResult::Hidden:
      return "hidden";
    case PressResult::Covered:
      return "covered";
    case PressResult::NotInteractable:
      return "not interactable";
  }
  return "?";
}

PressResult PressButton(UiEventSystem& ui, std::string_view path) {
  Selectable* widget = FindWidget<Selectable>(ui.GetEngine(), path);
  if (!widget) return PressResult::NotFound;
  GameObject& object = widget->Owner();
  RectTransform* rect = object.GetComponent<RectTransform>();
  if (!widget->IsActiveAndEnabled() || !rect || GroupStateOf(object).alpha <= 0.0f)
    return PressResult::Hidden;
  Canvas* canvas = rect->RootCanvas();
  if (!canvas || !canvas->IsScreenSpace()) return PressResult::Hidden;
  // The centre read below needs a current layout.
  ui.Refresh();
  glm::vec2 centre = rect->GetScreenRect().Center();
  glm::vec2 screen = ui.ScreenSize();
  // Written as a negated range test so that a NaN centre also counts as hidden.
  if (!(centre.x >= 0.0f && centre.y >= 0.0f && centre.x <= screen.x && centre.y <= screen.y))
    return PressResult::Hidden;

  // Both answers are taken before the tap, whose hooks may disable, move or destroy the widget.
  bool reaches = ui.PressReceiverAt(centre) == &object;
  bool interactable = widget->IsInteractable();
  ui.Tap(centre);
  if (!reaches) return PressResult::Covered;
  return interactable ? PressResult::Clicked : PressResult::NotInteractable;
}

}  // namespace engine
