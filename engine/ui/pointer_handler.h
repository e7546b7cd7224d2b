#pragma once
// PointerHandler: marks a component as a receiver of widget pointer events.
//
// The event system hands a pointer event to the nearest object, from the
// widget under the pointer up through its parents, that holds an active and
// enabled component declaring that kind of event; the hooks of component.h
// (OnPointerDown/Up/Click, OnDrag) are then called on the components of that
// object that declare it. A component that only overrides a hook, without
// declaring it here, is not called.
//
//   class TouchArea : public engine::Component, public engine::PointerHandler {
//     engine::PointerEvents HandledPointerEvents() const override {
//       return engine::PointerEvents::Down | engine::PointerEvents::Up;
//     }
//     void OnPointerDown(const engine::PointerEvent& e) override;
//   };
namespace engine {

enum class PointerEvents : unsigned {
  None = 0,
  Down = 1 << 0,
  Up = 1 << 1,
  Click = 1 << 2,
  Drag = 1 << 3,
};
constexpr PointerEvents operator|(PointerEvents a, PointerEvents b) {
  return PointerEvents(unsigned(a) | unsigned(b));
}
constexpr bool HasPointerEvent(PointerEvents set, PointerEvents kind) {
  return (unsigned(set) & unsigned(kind)) != 0;
}

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual PointerEvents HandledPointerEvents() const = 0;
};

}  // namespace engine
