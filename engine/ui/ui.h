#pragma once
// engine/ui: a retained widget tree.
//
// Offers: Canvas (scaled from a reference resolution), RectTransform
// (anchors, pivot, anchored position, size), Image (colour, sprite name, fill),
// Text, Button, Toggle, InputField, CanvasGroup, RectMask and UiModelView (a
// window onto 3D models) as components
// authored in templates; the UiEventSystem module that lays canvases out,
// routes pointer events to the top-most widget that takes them, holds the
// input focus and answers "is the pointer over UI"; PressButton for bots and
// tests; and the draw list (ui_draw_list.h) the renderer turns into pixels.
//
// Does not: draw anything or touch GL, load sprites or fonts, measure or
// shape text (no best fit, no auto layout groups), animate (tints switch at
// once; transitions belong to the game), scroll, or hover (the game is played
// with one finger).
//
//   engine::RegisterUiComponents(engine.Registry());
//   auto& ui = engine::UiEventSystem::Install(engine, {.screenSize = {540, 960}});
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_model_view.h"

namespace engine {

class ComponentRegistry;

// Canvas, RectTransform, CanvasGroup, RectMask, Image, Text, Button, Toggle, InputField,
// UiModelView.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
