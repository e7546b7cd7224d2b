/*
 * Lists the view's camera and light settings by name for a FieldVisitor, after the fields its
 * Graphic base lists.
 */
#include "engine/ui/ui_model_view.h"

#include "engine/core/fields.h"

namespace engine {

void UiModelView::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("fieldOfView", fieldOfView);
  v("padding", padding);
  v("pitch", pitch);
  v("yaw", yaw);
  v("turnSpeed", turnSpeed);
  v("lightDirection", lightDirection);
  v("lightIntensity", lightIntensity);
  v("ambient", ambient);
}

}  // namespace engine
