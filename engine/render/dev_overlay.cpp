#include "engine/render/dev_overlay.h"

#include <algorithm>

#include <imgui.h>

#include "engine/render/gl_objects.h"
#include "engine/render/renderer.h"
#include "engine/render/shaders.h"

namespace engine {

// Our own small ImGui back end: it draws through the same GL layer as the
// rest of the renderer, so it runs on ES 3.0 as well as desktop GL.
struct DevOverlay::Gpu {
  gl::Program program;
  gl::VertexArray vao;
  gl::Buffer vertices;
  gl::Buffer indices;
  gl::Texture font;
};

DevOverlay::DevOverlay(GlslDialect dialect, Log& log) : dialect_(dialect), log_(log) {}

DevOverlay::~DevOverlay() {
  if (context_ != nullptr) ImGui::DestroyContext(context_);
}

int DevOverlay::AddPanel(std::string title, PanelFunction build) {
  int id = nextPanelId_++;
  panels_.push_back({id, std::move(title), std::move(build)});
  return id;
}

void DevOverlay::RemovePanel(int id) {
  std::erase_if(panels_, [id](const Panel& p) { return p.id == id; });
}

bool DevOverlay::HandleEvent(const PlatformEvent& event) {
  if (event.type == PlatformEventType::KeyDown && event.key == Key::F1) {
    if (!event.repeat) visible_ = !visible_;
    return true;
  }
  if (!visible_ || context_ == nullptr) return false;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case PlatformEventType::PointerDown:
    case PlatformEventType::PointerMove:
    case PlatformEventType::PointerUp: {
      if (event.pointerId != kMousePointerId && event.pointerId != 1) return false;
      bool overPanel = io.WantCaptureMouse;
      pointerX_ = event.position.x;
      pointerY_ = event.position.y;
      bool wasDown = pointerDown_;
      if (event.type == PlatformEventType::PointerDown) pointerDown_ = overPanel;
      if (event.type == PlatformEventType::PointerUp) pointerDown_ = false;
      // A press that started on the panel keeps its moves and release.
      return overPanel || wasDown;
    }
    default:
      return false;
  }
}

bool DevOverlay::EnsureReady() {
  if (gpu_) return true;
  if (failed_) return false;
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  io.BackendRendererName = "chompion";
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 6.0f;
  ImGui::GetStyle().Alpha = 0.92f;

  auto program = gl::Program::Build("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment,
                                    dialect_, log_);
  if (!program) {
    failed_ = true;
    log_.Error("render: developer overlay is off (its shader failed)");
    return false;
  }
  auto gpu = std::make_unique<Gpu>();
  gpu->program = std::move(*program);
  gpu->vao = gl::VertexArray::Create();
  gpu->vertices = gl::Buffer::Create();
  gpu->indices = gl::Buffer::Create();
  glBindVertexArray(gpu->vao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vertices.Id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->indices.Id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  gpu->font = gl::Texture::Create();
  glBindTexture(GL_TEXTURE_2D, gpu->font.Id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(uintptr_t(gpu->font.Id())));
  gpu_ = std::move(gpu);
  return true;
}

void DevOverlay::BuildWindows(const RenderStats& stats, float deltaTime) {
  float ms = deltaTime * 1000.0f;
  smoothedFrameMs_ = smoothedFrameMs_ <= 0.0f ? ms : smoothedFrameMs_ * 0.9f + ms * 0.1f;
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.75f);
  ImGui::Begin("Developer (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::Text("frame %.2f ms (%.0f fps)", smoothedFrameMs_,
              smoothedFrameMs_ > 0.0f ? 1000.0f / smoothedFrameMs_ : 0.0f);
  ImGui::Text("render cpu %.2f ms", stats.cpuMilliseconds);
  ImGui::Text("draw calls %d (shadow %d, mesh %d, ui %d)", stats.drawCalls, stats.shadowDrawCalls,
              stats.meshDrawCalls, stats.uiDrawCalls);
  ImGui::Text("meshes %d (culled %d), triangles %d", stats.meshesSubmitted, stats.meshesCulled,
              stats.triangles);
  if (!qualityLine_.empty()) ImGui::TextUnformatted(qualityLine_.c_str());
  if (!statusLine_.empty()) ImGui::TextUnformatted(statusLine_.c_str());
  ImGui::End();
  // A panel may remove itself (or others) while it runs.
  auto panels = panels_;
  for (const Panel& panel : panels) {
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin(panel.title.c_str());
    if (panel.build) panel.build();
    ImGui::End();
  }
}

int DevOverlay::Render(const RenderStats& stats, int viewportWidth, int viewportHeight,
                       float deltaTime) {
  if (!visible_ || !EnsureReady()) return 0;
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(viewportWidth), float(viewportHeight));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  io.DeltaTime = std::max(deltaTime, 1e-4f);
  io.MousePos = ImVec2(pointerX_, pointerY_);
  io.MouseDown[0] = pointerDown_;
  ImGui::NewFrame();
  BuildWindows(stats, deltaTime);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr || data->CmdListsCount == 0) return 0;

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  gpu_->program.Use();
  gpu_->program.Set("uScreen", glm::vec2(float(viewportWidth), float(viewportHeight)));
  gpu_->program.Set("uTexture", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(gpu_->vao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, gpu_->vertices.Id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_->indices.Id());
  int calls = 0;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * int(sizeof(ImDrawVert))),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size * int(sizeof(ImDrawIdx))),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback != nullptr) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      ImVec4 clip = cmd.ClipRect;
      if (clip.z <= clip.x || clip.w <= clip.y) continue;
      glScissor(int(clip.x), viewportHeight - int(clip.w), int(clip.z - clip.x),
                int(clip.w - clip.y));
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(cmd.GetTexID())));
      glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
      ++calls;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  return calls;
}

}  // namespace engine
