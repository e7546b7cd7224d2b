/*
 * Registers the UI component types, each under its class name as a string; a new widget type needs
 * its own line here to be registered along with the rest.
 */
#include "engine/ui/ui.h"

#include "engine/core/engine.h"

namespace engine {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<Canvas>("Canvas");
  registry.Register<RectTransform>("RectTransform");
  registry.Register<CanvasGroup>("CanvasGroup");
  registry.Register<RectMask>("RectMask");
  registry.Register<Image>("Image");
  registry.Register<Text>("Text");
  registry.Register<Button>("Button");
  registry.Register<Toggle>("Toggle");
  registry.Register<InputField>("InputField");
  registry.Register<UiModelView>("UiModelView");
}

}  // namespace engine
