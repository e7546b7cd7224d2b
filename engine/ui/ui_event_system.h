#pragma once
// UiEventSystem: the UI's engine module. It knows the screen size, lays out
// the canvases once a frame, routes pointer events to widgets, holds the
// input-field focus, and answers whether the pointer is over UI.
//
// Whoever owns input feeds it pointer events in screen pixels, origin at the
// top-left (the same pixels as SetScreenSize):
//
//   auto& ui = engine::UiEventSystem::Install(engine, {.screenSize = {540, 960}});
//   bool takenByUi = ui.HandlePointer(engine::PointerAction::Down, {270, 900});
//
// A Down goes to the top-most raycast target under the pointer: overlay
// canvases over camera canvases, then higher sortOrder on top; inside a
// canvas later siblings and children above earlier ones. Inactive objects,
// disabled graphics, graphics with raycastTarget false, branches whose
// CanvasGroup does not block raycasts and points outside a RectMask are
// passed over; world-space canvases take no pointer. From that widget
// the event bubbles up to the first object with a handler (pointer_handler.h).
// The Up goes to the object that took the Down; the Click follows when the
// Up lands on the same object. Drags go, every Move while pressed, to the
// first object above the pressed widget that handles drags.
//
// Hooks are called synchronously inside HandlePointer.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/engine.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class InputField;

enum class PointerAction { Down, Move, Up };

struct UiEventSystemDef {
  glm::vec2 screenSize{1080.0f, 1920.0f};
};

// A widget under the pointer.
struct UiHit {
  Graphic* graphic = nullptr;
  GameObject* object = nullptr;
  int sortOrder = 0;  // of its canvas
};

class UiEventSystem {
 public:
  // Makes the module, registers it with the engine and hooks its once-a-frame
  // layout after OnLateUpdate.
  static UiEventSystem& Install(Engine& engine, UiEventSystemDef def = {});
  UiEventSystem(Engine& engine, UiEventSystemDef def);
  ~UiEventSystem();
  UiEventSystem(const UiEventSystem&) = delete;
  UiEventSystem& operator=(const UiEventSystem&) = delete;

  Engine& GetEngine() const { return engine_; }
  glm::vec2 ScreenSize() const { return screenSize_; }
  // Sizes below one pixel are taken as one.
  void SetScreenSize(glm::vec2 pixels);
  // Every Text is drawn at its font size times this (1 by default): the
  // player's larger-text choice. Its drawn box grows as much about the point
  // its alignment holds, so lines break where they did; layout and hit areas
  // stay as authored. Values not above 0 (and NaN) read as 1.
  void SetTextScale(float scale);
  float TextScale() const { return textScale_; }

  // Lays out every canvas and brings widget visuals up to date. The engine
  // runs it once a frame, after OnLateUpdate.
  void Refresh();
  // Refresh, unless it already ran this frame and nothing has changed since
  // (the draw list calls it).
  void RefreshIfStale();

  // Enabled root canvases in drawing order (ui_walk.h), from a list kept
  // until objects or components come, go, or are switched on or off.
  std::vector<Canvas*> RootCanvases();
  // Whether a Selectable lives on the object, from a registry kept the same way.
  bool HasSelectable(const GameObject& object);

  // Returns whether the UI took the event: a Down that hit a widget, and the
  // Moves and Up of a press that began on one.
  bool HandlePointer(PointerAction action, glm::vec2 position, int pointerId = 0);
  // Down and Up at one place.
  void Tap(glm::vec2 position, int pointerId = 0);

  std::optional<UiHit> Raycast(glm::vec2 position);
  // Every widget under the point, top-most first.
  std::vector<UiHit> RaycastAll(glm::vec2 position);
  bool IsPointerOverUi(glm::vec2 position);
  // At the pointer's last known position.
  bool IsPointerOverUi(int pointerId = 0);
  // Whether the pointer is held down and its press began on a widget.
  bool IsPressOnUi(int pointerId = 0) const;

  // The object that would take a press at this point (Down, Up or Click handler).
  GameObject* PressReceiverAt(glm::vec2 position);

  // Text input, to the focused field (a press anywhere else, or the field
  // going inactive, ends its edit).
  InputField* FocusedInputField() const;
  void SetFocus(InputField* field);  // ends the edit of the field that had it
  void ClearFocus();                 // ends the edit of the focused field
  void TypeText(std::string_view utf8);
  void Backspace();
  void Submit();

 private:
  struct Press {
    Ref<GameObject> pressReceiver;
    Ref<GameObject> dragReceiver;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    bool onUi = false;
  };
  bool PointerDown(glm::vec2 position, int pointerId);
  bool PointerMove(glm::vec2 position, int pointerId);
  bool PointerUp(glm::vec2 position, int pointerId);

  Engine& engine_;
  glm::vec2 screenSize_;
  float textScale_ = 1.0f;
  std::uint64_t canvasesStamp_ = 0;
  bool canvasesKnown_ = false;
  std::vector<Canvas*> canvases_;  // unsorted: the order is sorted on each use
  std::uint64_t selectablesStamp_ = 0;
  bool selectablesKnown_ = false;
  std::unordered_set<const GameObject*> selectableOwners_;
  int refreshedFrame_ = -1;
  std::uint64_t refreshedChanges_ = 0;
  Engine::SystemId layoutSystem_ = 0;
  std::map<int, Press> presses_;
  std::map<int, glm::vec2> lastPositions_;
  Ref<InputField> focused_;
};

// An object by its path from a scene's roots ("UI/GameWon/Continue"), in the
// loaded scenes in load order.
GameObject* FindUiObject(Engine& engine, std::string_view path);
template <class T>
T* FindWidget(Engine& engine, std::string_view path) {
  GameObject* object = FindUiObject(engine, path);
  return object ? object->GetComponent<T>() : nullptr;
}
Button* FindButton(Engine& engine, std::string_view path);

enum class PressResult {
  Clicked,          // the tap reached the widget and it took it
  NotFound,         // no object at the path, or it has no Button/Toggle/InputField
  Hidden,           // inactive, faded out, or its centre is off the screen
  Covered,          // the tap landed on something else on top
  NotInteractable,  // the tap reached the widget, which ignored it
};
std::string_view PressResultName(PressResult result);

// Taps the centre of the selectable at `path` as a player would: the pointer
// goes down and up at that screen point, whatever lies on top. Nothing is
// tapped when the widget is not found or hidden.
PressResult PressButton(UiEventSystem& ui, std::string_view path);

}  // namespace engine
