/*
 * Records a frame's meshes, particles, labels and UI between BeginFrame and EndFrame, then turns
 * them into OpenGL draws. The submission calls leave their work in Impl. EndFrame sizes the
 * targets, uploads changed glyph rows, runs the scene and UI passes, resolves multisampling and
 * copies the picture to the window. Create hands out a renderer only after Init has succeeded, so
 * the other methods can count on the programs, buffers and overlay being there. Mesh ids are
 * indices plus one, while texture ids are plain indices with white in slot 0. The finished picture
 * stays in the resolve framebuffer, where ReadPixels finds it.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/render/renderer_impl.h"
#include "engine/render/shaders.h"

namespace engine {

// Mixes the kind, the bit patterns of the four floats and the segment count. Multiplying after
// each xor makes the order count, so sizes (1, 2, 3) and (3, 2, 1) get different sequences of
// mixing steps.
size_t MeshDescHash::operator()(const MeshDesc& d) const {
  auto bits = [](float f) {
    uint32_t u;
    // memcpy is the well-defined way to see a float's bits; reading through a cast pointer would
    // break the aliasing rules.
    std::memcpy(&u, &f, sizeof u);
    return size_t(u);
  };
  size_t h = size_t(d.kind) * 0x9E3779B97F4A7C15ull;
  for (float f : {d.size.x, d.size.y, d.size.z, d.radius}) h = (h ^ bits(f)) * 0x100000001B3ull;
  return h ^ size_t(d.segments);
}

// def is the renderer's own copy of the settings: EnsureShadowMap sets its shadowMapSize to 0 when
// the shadow map cannot be made.
Renderer::Impl::Impl(const RendererDef& d, Log& l) : def(d), log(l), fonts(d.fonts, l) {}

namespace {

// Makes a single-level texture, so the filter must be one that needs no mipmaps (GL_NEAREST or
// GL_LINEAR). Null pixels allocate storage with undefined contents, which is how EnsureTargets
// uses it. The new texture is left bound to the active unit.
gl::Texture MakeTexture(int width, int height, GLenum internalFormat, GLenum format,
                        const void* pixels, GLenum filter) {
  gl::Texture texture = gl::Texture::Create();
  glBindTexture(GL_TEXTURE_2D, texture.Id());
  // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-texel row 5 wide
  // would be read as if it took 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE,
               pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Records one float attribute in the vertex array bound now, reading from the GL_ARRAY_BUFFER
// bound now. Both must be bound before the call. The offset is a byte offset into that buffer,
// passed as a pointer because the GL signature asks for one.
void Attribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offset));
}

}  // namespace

// Built from the current state rather than stored, so it must be fetched again after a fallback
// changes samples or def.shadowMapSize. With samples at 4 and a 1024 shadow map it ends in ", 4x
// multisampling, shadows".
std::string Renderer::Impl::QualityText() const {
  std::string text = "GL: " + rendererName + (softwareRenderer ? " (software)" : "");
  text += samples > 0 ? ", " + std::to_string(samples) + "x multisampling" : ", no multisampling";
  text += def.shadowMapSize > 0 ? ", shadows" : ", no shadows";
  return text;
}

// Checks the context, then builds programs, textures and vertex arrays, and the overlay last. A
// false return means the object must not be used; Create then drops it.
bool Renderer::Impl::Init() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString gives null when no context is current, so this test comes before the calls that
  // need one.
  if (version == nullptr) {
    log.Error("render: no current OpenGL context");
    return false;
  }
  contextDescription = std::string(version) + " (" + (rendererName ? rendererName : "?") + ")";
  this->rendererName = rendererName ? rendererName : "?";
  // The local rendererName hides the member of the same name, hence the this-> here and in the log
  // call below.
  softwareRenderer = IsSoftwareRendererName(this->rendererName);
  bool es = !epoxy_is_desktop_gl();
  int glVersion = epoxy_gl_version();
  // epoxy_gl_version returns ten times the major version plus the minor, so 33 is 3.3 and 30 is
  // 3.0.
  if ((es && glVersion < 30) || (!es && glVersion < 33)) {
    log.Errorf("render: need OpenGL 3.3 or OpenGL ES 3.0, got {}", contextDescription);
    return false;
  }
  dialect = es ? GlslDialect::Es300 : GlslDialect::Core330;
  if (!BuildPrograms()) return false;

  const uint8_t white[4] = {255, 255, 255, 255};
  // Must be the first texture pushed: a default TextureId has value 0 and relies on finding white
  // in slot 0.
  textures.push_back(MakeTexture(1, 1, GL_RGBA8, GL_RGBA, white, GL_NEAREST));
  int atlas = fonts.Atlas().Size();
  // The whole atlas goes up here, so it is marked clean and its generation noted; UploadAtlas then
  // has only later changes to send.
  atlasTexture = MakeTexture(atlas, atlas, GL_R8, GL_RED, fonts.Atlas().Pixels().data(), GL_LINEAR);
  fonts.Atlas().MarkClean();
  atlasGeneration = fonts.AtlasGeneration();

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The request is capped by the driver, and anything below 2 becomes 0, the value the rest of the
  // code tests for "no multisampling". A request for 8 with a limit of 4 gives 4; a request for 4
  // with a limit of 1 gives 1, then 0.
  samples = def.msaaSamples > 1 ? std::min(def.msaaSamples, int(maxSamples)) : 0;
  if (samples < 2) samples = 0;

  instanceBuffer = gl::Buffer::Create();
  // A core profile context refuses to draw without a vertex array bound, even when a shader reads
  // no attributes.
  emptyVao = gl::VertexArray::Create();

  particleVao = gl::VertexArray::Create();
  particleBuffer = gl::Buffer::Create();
  glBindVertexArray(particleVao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer.Id());
  // Four floats are read from a three-float position: the fourth is Particle::size, which must
  // stay directly behind position.
  Attribute(0, 4, sizeof(Particle), offsetof(Particle, position));
  Attribute(1, 4, sizeof(Particle), offsetof(Particle, color));
  // Both attributes advance once per instance, so one Particle record serves all the vertices of
  // its billboard.
  glVertexAttribDivisor(0, 1);
  glVertexAttribDivisor(1, 1);

  labelVao = gl::VertexArray::Create();
  labelBuffer = gl::Buffer::Create();
  glBindVertexArray(labelVao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, labelBuffer.Id());
  Attribute(0, 3, sizeof(LabelVertex), offsetof(LabelVertex, position));
  Attribute(1, 2, sizeof(LabelVertex), offsetof(LabelVertex, uv));
  Attribute(2, 4, sizeof(LabelVertex), offsetof(LabelVertex, color));
  Attribute(3, 4, sizeof(LabelVertex), offsetof(LabelVertex, outline));
  Attribute(4, 1, sizeof(LabelVertex), offsetof(LabelVertex, outlineWidth));

  uiVao = gl::VertexArray::Create();
  uiBuffer = gl::Buffer::Create();
  glBindVertexArray(uiVao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer.Id());
  Attribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
  Attribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
  Attribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
  Attribute(3, 4, sizeof(UiVertex), offsetof(UiVertex, shape));
  Attribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, aux));
  glBindVertexArray(0);

  overlay = std::make_unique<DevOverlay>(dialect, log);
  log.Infof("render: {} with GLSL {}, {}x multisampling", contextDescription,
            es ? "ES 3.00" : "3.30", samples);
  if (softwareRenderer)
    log.Infof(
        "render: {} draws on the CPU (software GL); multisampling and shadows cost frame time here",
        this->rendererName);
  log.Infof("render: {}", QualityText());
  overlay->SetQualityLine(QualityText());
  return true;
}

// Compiles the programs in table order and moves each into its member. The first failure stops the
// loop and returns false, which makes Init fail too.
bool Renderer::Impl::BuildPrograms() {
  struct Entry {
    gl::Program* program;
    const char* name;
    std::string_view vs, fs;
  };
  const Entry entries[] = {
      {&meshProgram, "mesh", shaders::kMeshVertex, shaders::kMeshFragment},
      {&shadowProgram, "shadow", shaders::kShadowVertex, shaders::kShadowFragment},
      {&skyProgram, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
      {&particleProgram, "particles", shaders::kParticleVertex, shaders::kParticleFragment},
      {&labelProgram, "labels", shaders::kLabelVertex, shaders::kLabelFragment},
      {&uiProgram, "ui", shaders::kUiVertex, shaders::kUiFragment},
  };
  for (const Entry& e : entries) {
    auto program = gl::Program::Build(e.name, e.vs, e.fs, dialect, log);
    if (!program) return false;
    *e.program = std::move(*program);
  }
  // Sampler units never change.
  meshProgram.Use();
  // The number is a texture unit: whoever draws must bind the shadow map to unit 1. The label and
  // UI programs both expect the glyph atlas on unit 2, so one binding serves them both.
  meshProgram.Set("uShadowMap", 1);
  labelProgram.Use();
  labelProgram.Set("uAtlas", 2);
  uiProgram.Use();
  uiProgram.Set("uSprite", 0);
  uiProgram.Set("uAtlas", 2);
  glUseProgram(0);
  return true;
}

// Rebuilds the frame's targets when the size changes and otherwise returns at once. Without
// multisampling the scene is drawn straight into resolveFbo, which then needs a depth buffer. With
// it, the scene goes into msaaFbo and EndFrame resolves the colour into resolveFbo.
void Renderer::Impl::EnsureTargets(glm::ivec2 size) {
  // A zero-sized attachment would make the framebuffer incomplete, so each side is at least 1.
  size = glm::max(size, glm::ivec2(1));
  if (size == targetSize && resolveFbo) return;
  targetSize = size;
  resolveColor = MakeTexture(size.x, size.y, GL_RGBA8, GL_RGBA, nullptr, GL_LINEAR);
  resolveFbo = gl::Framebuffer::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo.Id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor.Id(), 0);
  // Dropped in both cases, as the path taken this time may not be the one that made them: after
  // the fallback below, samples is 0 and no multisampled framebuffer may remain.
  resolveDepth.Reset();
  msaaFbo.Reset();
  if (samples == 0) {
    resolveDepth = gl::Renderbuffer::Create();
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              resolveDepth.Id());
  } else {
    msaaColor = gl::Renderbuffer::Create();
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor.Id());
    // Colour and depth need the same sample count or the framebuffer is incomplete. The colour
    // format matches resolveColor, which OpenGL ES demands for a resolving blit.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    msaaDepth = gl::Renderbuffer::Create();
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth.Id());
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                     size.y);
    msaaFbo = gl::Framebuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              msaaColor.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth.Id());
  }
  // Checks the framebuffer bound last: msaaFbo with multisampling, resolveFbo without.
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE && samples > 0) {
    log.Warningf("render: multisampled target incomplete ({:#x}); drawing without it", status);
    samples = 0;
    if (overlay) overlay->SetQualityLine(QualityText());
    // Clearing the size defeats the early return above, since resolveFbo already exists at this
    // size. The call recurses only once, because samples is now 0 and this branch needs it above
    // 0.
    targetSize = {0, 0};
    EnsureTargets(size);
    return;
  }
  if (status != GL_FRAMEBUFFER_COMPLETE)
    log.Errorf("render: frame target {}x{} incomplete ({:#x})", size.x, size.y, status);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Builds the shadow map on first need and keeps it. On failure def.shadowMapSize becomes 0, which
// stops further attempts, changes QualityText, and lets DrawMesh drop casters that are out of
// view.
void Renderer::Impl::EnsureShadowMap() {
  if (def.shadowMapSize <= 0 || shadowFbo) return;
  shadowSize = def.shadowMapSize;
  shadowTexture = gl::Texture::Create();
  glBindTexture(GL_TEXTURE_2D, shadowTexture.Id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, sampling returns the result of a depth test instead of the depth, and
  // linear filtering can blend neighbouring results into a softer edge. OpenGL ES also requires
  // it: without a compare mode, a depth texture with linear filtering counts as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadowFbo = gl::Framebuffer::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.Id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture.Id(), 0);
  GLenum none = GL_NONE;
  // There is no colour attachment. OpenGL 3.3 reports a framebuffer as incomplete if its draw or
  // read buffer names a missing attachment, so both are set to none before the status check.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log.Errorf("render: shadow map incomplete ({:#x}); shadows are off", status);
    def.shadowMapSize = 0;
    shadowFbo.Reset();
    shadowTexture.Reset();
    if (overlay) overlay->SetQualityLine(QualityText());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Sends only the changed band of rows, at full width. In an atlas 1024 wide, dirty rows 10 up to
// but not including 14 give 4 rows starting at byte 10240. The atlas must still have the size Init
// gave the texture.
void Renderer::Impl::UploadAtlas() {
  GlyphAtlas& atlas = fonts.Atlas();
  if (!atlas.IsDirty()) return;
  glBindTexture(GL_TEXTURE_2D, atlasTexture.Id());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int first = atlas.DirtyBegin(), rows = atlas.DirtyEnd() - atlas.DirtyBegin();
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas.Size(), rows, GL_RED, GL_UNSIGNED_BYTE,
                  atlas.Pixels().data() + size_t(first) * size_t(atlas.Size()));
  atlas.MarkClean();
}

// The planes were normalised in BeginFrame with normals pointing inward, so the sum is a signed
// distance. With radius 3, a centre 2 units outside a plane is kept and one 4 units outside is
// rejected. A sphere near a frustum corner may pass though it is out of view, which costs a draw
// but never hides a visible object.
bool Renderer::Impl::SphereVisible(glm::vec3 centre, float radius) const {
  for (const glm::vec4& plane : frustum)
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
  return true;
}

// --- Renderer ---

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting impl_ needs the complete Impl, which the public header only
// declares.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(const RendererDef& def, Log& log) {
  auto impl = std::make_unique<Impl>(def, log);
  // Returning early destroys the half-built Impl and whatever GL objects it already owns.
  if (!impl->Init()) return nullptr;
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool IsSoftwareRendererName(std::string_view glRenderer) {
  std::string lower(glRenderer);
  // Lower-casing makes the substring search below ignore case. The unsigned char parameter
  // matters, as tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

bool Renderer::SoftwareRenderer() const {
  return impl_->softwareRenderer;
}

std::string Renderer::DescribeQuality() const {
  return impl_->QualityText();
}

GlslDialect Renderer::Dialect() const {
  return impl_->dialect;
}
std::string Renderer::DescribeContext() const {
  return impl_->contextDescription;
}
FontSet& Renderer::Fonts() {
  return impl_->fonts;
}
DevOverlay& Renderer::Overlay() {
  return *impl_->overlay;
}
// The reference is to live counters: the next BeginFrame resets them, so copy the struct to keep a
// frame's figures.
const RenderStats& Renderer::Stats() const {
  return impl_->stats;
}

// Caches by description, so equal descriptions share one mesh. When the shadow proxy has a
// different description, it is fetched through this same method and cached as well. The recursion
// ends at a description that is its own proxy.
MeshId Renderer::GetMesh(const MeshDesc& desc) {
  auto found = impl_->meshCache.find(desc);
  if (found != impl_->meshCache.end()) return found->second;
  MeshId id = CreateMesh(MakeMesh(desc));
  impl_->meshCache.emplace(desc, id);
  MeshDesc proxyDesc = ShadowProxyDesc(desc);
  if (!(proxyDesc == desc)) {
    MeshId proxy = GetMesh(proxyDesc);
    // The nested GetMesh may have appended to meshes, so the entry is looked up by index here and
    // not through a reference held across that call.
    impl_->meshes[id.value - 1].shadowProxy = proxy.value;
  }
  return id;
}

// Uploads the data into a new vertex array, measures its bounds and appends it. Nothing is cached:
// each call makes another mesh.
MeshId Renderer::CreateMesh(const MeshData& data) {
  GpuMesh mesh;
  mesh.vao = gl::VertexArray::Create();
  mesh.vertices = gl::Buffer::Create();
  mesh.indices = gl::Buffer::Create();
  glBindVertexArray(mesh.vao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.Id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // The index buffer binding is part of the vertex array's state, so it must happen while mesh.vao
  // is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.Id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
  Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
  Attribute(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
  Attribute(3, 3, sizeof(MeshVertex), offsetof(MeshVertex, smoothNormal));
  // Slots 4 to 11 advance per instance. They are eight, as many as the four matrix columns plus
  // the color, extraA, extraB and params that DrawMesh fills in. Only the divisors are set here,
  // not the pointers.
  for (GLuint i = 4; i < 12; ++i) glVertexAttribDivisor(i, 1);
  // Unbound so that a later index buffer binding cannot replace this mesh's own.
  glBindVertexArray(0);
  mesh.indexCount = GLsizei(data.indices.size());
  if (!data.vertices.empty()) {
    // The sphere is centred on the bounding box and reaches its corners. It holds every vertex but
    // need not be the tightest: a cube from -1 to 1 gets radius 1.73. The extreme start values
    // make the first vertex set both corners.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const MeshVertex& v : data.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    mesh.boundsCentre = (lo + hi) * 0.5f;
    mesh.boundsRadius = glm::length(hi - lo) * 0.5f;
  }
  // By default a mesh is its own shadow proxy. Size plus one, taken before the push, is the id
  // returned after it.
  mesh.shadowProxy = uint32_t(impl_->meshes.size() + 1);
  impl_->meshes.push_back(std::move(mesh));
  return MeshId{uint32_t(impl_->meshes.size())};
}

TextureId Renderer::CreateTexture(const Bitmap& image) {
  if (image.Empty()) {
    impl_->log.Error("render: cannot make a texture of an empty image; using white");
    return TextureId{};
  }
  impl_->textures.push_back(
      MakeTexture(image.width, image.height, GL_RGBA8, GL_RGBA, image.pixels.data(), GL_LINEAR));
  return TextureId{uint32_t(impl_->textures.size() - 1)};
}

// Each call reads the file and uploads a new texture, so callers should keep the id.
TextureId Renderer::LoadTexture(const std::string& path) {
  auto image = LoadBitmapFile(path, impl_->log);
  if (!image) return TextureId{};
  return CreateTexture(*image);
}

// Stores the camera and canvas, derives the matrices and culling planes, and empties the lists of
// the previous frame. The submission calls depend on this state, and several of them do nothing
// until it has run.
void Renderer::BeginFrame(const FrameParams& params) {
  Impl& r = *impl_;
  if (r.inFrame) r.log.Warning("render: BeginFrame without EndFrame; the open frame is dropped");
  r.frameStart = std::chrono::steady_clock::now();
  r.inFrame = true;
  r.frame = params;
  // At least one pixel per side, so the aspect ratio below never divides by zero.
  r.frame.viewportSize = glm::max(params.viewportSize, glm::ivec2(1));
  glm::vec2 size(r.frame.viewportSize);
  r.view = params.camera.view;
  r.projection = params.camera.Projection(size.x / size.y);
  r.viewProjection = r.projection * r.view;
  // A negative determinant means the view mirrors the world, which turns the winding of triangles
  // around.
  r.mirroredView = glm::determinant(glm::mat3(r.view)) < 0.0f;
  // Frustum planes (inward normals) from the rows of the view-projection.
  glm::mat4 m = glm::transpose(r.viewProjection);
  // A point is inside when -w <= x <= w in clip space, and likewise for y and z. The left limit
  // rewritten as w + x >= 0 is row 3 plus row 0. The transpose above is what makes m[i] a row,
  // since glm indexes columns.
  r.frustum[0] = m[3] + m[0];
  r.frustum[1] = m[3] - m[0];
  r.frustum[2] = m[3] + m[1];
  r.frustum[3] = m[3] - m[1];
  r.frustum[4] = m[3] + m[2];
  r.frustum[5] = m[3] - m[2];
  // Unit normals let SphereVisible compare against a radius in world units. The floor keeps a
  // degenerate matrix from dividing by zero.
  for (glm::vec4& plane : r.frustum) plane /= std::max(glm::length(glm::vec3(plane)), 1e-12f);
  r.draws.clear();
  // Only the particle lists are emptied. The style entries stay, so DrawParticles finds them again
  // and their memory is reused.
  for (auto& set : r.particles) set.second.clear();
  r.labels.clear();
  r.labelsOnTop.clear();
  r.uiVertices.clear();
  r.uiBatches.clear();
  r.clipStack.clear();
  r.uiModels.clear();
  r.openModelView = -1;
  r.canvas = params.ui;
  r.uiScale = r.canvas.ScaleFor(size);
  // Kept for the overlay, which is drawn while the new frame's counters are still running.
  if (r.frameDrawn) r.previousStats = r.stats;
  r.stats = RenderStats{};
}

// Places the mesh's bounding sphere in the world, culls it, packs the material into instance data
// and appends the result to the open model view or else to the scene. Nothing reaches GL until
// EndFrame.
void Renderer::DrawMesh(MeshId mesh, const Material& material, const glm::mat4& model,
                        DrawFlags flags) {
  Impl& r = *impl_;
  if (!r.inFrame) return;
  // Ids start at 1, so a value equal to the size is still valid. The error is logged once per
  // renderer, not once per call.
  if (!mesh || mesh.value > r.meshes.size()) {
    if (!r.warnedUnknownMesh)
      r.log.Errorf("render: DrawMesh with unknown mesh {}; skipped", mesh.value);
    r.warnedUnknownMesh = true;
    return;
  }
  ++r.stats.meshesSubmitted;
  // Inside a UI model view: its camera sees it, nothing culls it, and it
  // casts no shadow into the scene.
  UiModelPass* pass = r.openModelView >= 0 ? &r.uiModels[size_t(r.openModelView)] : nullptr;
  const GpuMesh& gpu = r.meshes[mesh.value - 1];
  glm::vec3 centre = glm::vec3(model * glm::vec4(gpu.boundsCentre, 1.0f));
  // The longest axis is used so that the sphere still encloses an unevenly scaled mesh: scales of
  // 1, 3 and 2 turn radius 1 into 3.
  float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                          glm::length(glm::vec3(model[2]))});
  float radius = gpu.boundsRadius * scale;

  MeshDraw draw;
  draw.mesh = mesh.value;
  draw.shadowMesh = gpu.shadowProxy;
  draw.doubleSided = HasFlag(flags, DrawFlags::DoubleSided);
  draw.castShadow =
      !pass && HasFlag(flags, DrawFlags::CastShadow) && material.shading != Shading::Water;
  draw.visible = pass || r.SphereVisible(centre, radius);
  // Without a shadow to cast, an object out of view is no work at all.
  if (!draw.visible) {
    ++r.stats.meshesCulled;
    // A caster outside the view is kept with visible off, because its shadow may still fall into
    // view. It counts as culled all the same.
    if (!draw.castShadow || r.def.shadowMapSize <= 0) return;
  }
  InstanceData& inst = draw.instance;
  inst.model = model;
  inst.color = material.GetColor(material.colorProperty);
  // params packs four unrelated numbers: x is the outline width, y the shadow switch, z the wave
  // scale and w the wave speed. The shaders must agree with this layout.
  inst.params.y = !pass && HasFlag(flags, DrawFlags::ReceiveShadow) ? 1.0f : 0.0f;
  switch (material.shading) {
    case Shading::Lit:
    case Shading::Unlit:
      draw.mode = material.shading == Shading::Lit ? shaders::kModeLit : shaders::kModeUnlit;
      inst.extraA = material.GetColor("_EmissionColor", {0, 0, 0, 0});
      inst.extraB = material.GetColor("_OutlineColor", {0.1f, 0.08f, 0.12f, 1.0f});
      inst.params.x = material.GetFloat("_OutlineWidth", 3.0f);
      // A width of zero or less drops the outline even when the flag asks for it.
      draw.outline = HasFlag(flags, DrawFlags::Outline) && inst.params.x > 0.0f;
      break;
    case Shading::Water:
      draw.mode = shaders::kModeWater;
      inst.extraA = material.GetColor("_DeepColor", {0.05f, 0.35f, 0.75f, 1.0f});
      inst.extraB = material.GetColor("_FoamColor", {1.0f, 1.0f, 1.0f, 1.0f});
      inst.params.z = material.GetFloat("_WaveScale", 0.35f);
      inst.params.w = material.GetFloat("_WaveSpeed", 1.0f);
      break;
  }
  // The margin keeps an alpha that has rounded to just below 1 in the opaque group, while 0.99
  // already counts as transparent.
  draw.transparent = inst.color.a < 0.999f;
  glm::vec4 viewPos = (pass ? pass->camera.view : r.view) * glm::vec4(centre, 1.0f);
  // The camera looks along negative z, so negating gives a depth that grows with distance in front
  // of it.
  draw.viewDepth = -viewPos.z;
  (pass ? pass->draws : r.draws).push_back(draw);
}

// Appends to the list that already has this style, or starts a new one, so several calls with one
// style end up together. The search is linear, which suits the handful of styles that can exist.
void Renderer::DrawParticles(std::span<const Particle> particles, ParticleStyle style) {
  Impl& r = *impl_;
  if (!r.inFrame || particles.empty()) return;
  auto& sets = r.openModelView >= 0 ? r.uiModels[size_t(r.openModelView)].particles : r.particles;
  for (auto& [existing, list] : sets) {
    if (existing == style) {
      list.insert(list.end(), particles.begin(), particles.end());
      return;
    }
  }
  sets.emplace_back(style, std::vector<Particle>(particles.begin(), particles.end()));
}

// With a fade from 10 to 20, distance 15 gives 0.5. The negated test also catches NaN limits, and
// the default limits of 0 and 0 leave the label fully visible.
float LabelFade(float distance, float fadeStart, float fadeEnd) {
  if (!(fadeEnd > fadeStart)) return 1.0f;
  return std::clamp((fadeEnd - distance) / (fadeEnd - fadeStart), 0.0f, 1.0f);
}

void Renderer::DrawLabel(const LabelDef& label) {
  if (impl_->inFrame) impl_->AddLabel(label);
}

// Affects only what is converted afterwards: clips already pushed are stored in pixels and keep
// their place.
void Renderer::SetUiCanvas(const UiCanvas& canvas) {
  impl_->canvas = canvas;
  impl_->uiScale = canvas.ScaleFor(glm::vec2(impl_->frame.viewportSize));
}

// A 1920x1080 viewport at scale 1.5 is a canvas of 1280x720.
glm::vec2 Renderer::UiCanvasSize() const {
  return glm::vec2(impl_->frame.viewportSize) / impl_->uiScale;
}

float Renderer::UiScale() const {
  return impl_->uiScale;
}

void Renderer::DrawUiRect(const UiQuad& quad) {
  if (impl_->inFrame) impl_->AddUiQuad(quad);
}

void Renderer::DrawUiText(std::string_view utf8, const UiRect& rect, const TextStyle& style) {
  if (impl_->inFrame) impl_->AddUiText(utf8, rect, style, nullptr);
}

// Lays the text out in a flat rectangle as wide as the top edge and as tall as the left edge, then
// passes the corners along for its placement.
void Renderer::DrawUiText(std::string_view utf8, const UiCorners& corners, const TextStyle& style) {
  if (!impl_->inFrame) return;
  UiRect frame{0.0f, 0.0f, glm::length(corners[1] - corners[0]),
               glm::length(corners[3] - corners[0])};
  impl_->AddUiText(utf8, frame, style, &corners);
}

// Wrapping depends on maxWidth alone; style.wrap is not consulted. No open frame is needed.
glm::vec2 Renderer::MeasureUiText(std::string_view utf8, const TextStyle& style, float maxWidth) {
  TextLayoutParams params;
  params.size = style.size;
  params.maxWidth = maxWidth;
  params.lineSpacing = style.lineSpacing;
  return impl_->fonts.Layout(utf8, params).size;
}

// Converts the rectangle to whole pixels and stores its intersection with the enclosing clip. At
// scale 1.5, x 5 and width 11 become pixel 7 and width 17.
void Renderer::PushUiClip(const UiRect& rect) {
  Impl& r = *impl_;
  float s = r.uiScale;
  PixelRect px{int(std::floor(rect.x * s)), int(std::floor(rect.y * s)),
               int(std::ceil(rect.width * s)), int(std::ceil(rect.height * s))};
  // The top entry is already the intersection of those below it, so comparing with it alone is
  // enough.
  if (!r.clipStack.empty()) {
    const PixelRect& top = r.clipStack.back();
    int x0 = std::max(px.x, top.x), y0 = std::max(px.y, top.y);
    int x1 = std::min(px.x + px.width, top.x + top.width);
    int y1 = std::min(px.y + px.height, top.y + top.height);
    // Clips that do not overlap give zero size instead of a negative one: spans 0 to 10 and 20 to
    // 30 yield a start of 20 and a width of 0.
    px = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }
  r.clipStack.push_back(px);
}

// A pop on an empty stack is ignored. The warning shares its flag with the check in EndFrame, so a
// renderer reports unbalanced clips once in all.
void Renderer::PopUiClip() {
  Impl& r = *impl_;
  if (r.clipStack.empty()) {
    if (!r.warnedUnbalancedClip) r.log.Warning("render: PopUiClip without PushUiClip");
    r.warnedUnbalancedClip = true;
    return;
  }
  r.clipStack.pop_back();
}

// Opens a pass with its own camera, light and draw lists; openModelView then routes DrawMesh and
// DrawParticles into it. Views do not nest, so a second one closes the first.
void Renderer::BeginUiModelView(const UiModelViewDef& view) {
  Impl& r = *impl_;
  if (!r.inFrame) return;
  if (r.openModelView >= 0) {
    if (!r.warnedNestedModelView)
      r.log.Warning("render: BeginUiModelView inside another; the open one is closed");
    r.warnedNestedModelView = true;
    EndUiModelView();
  }
  const float s = r.uiScale;
  UiModelPass pass;
  pass.rect = {int(std::floor(view.rect.x * s)), int(std::floor(view.rect.y * s)),
               int(std::ceil(view.rect.width * s)), int(std::ceil(view.rect.height * s))};
  // The clip is captured now, so pushing or popping clips while the view is open does not change
  // it.
  if (!r.clipStack.empty()) pass.clip = r.clipStack.back();
  pass.camera = view.camera;
  pass.light = view.light;
  const float aspect = float(std::max(pass.rect.width, 1)) / float(std::max(pass.rect.height, 1));
  pass.viewProjection = view.camera.Projection(aspect) * view.camera.view;
  pass.mirrored = glm::determinant(glm::mat3(view.camera.view)) < 0.0f;
  // Taken before the push, so it is the index the new pass is about to get.
  r.openModelView = int(r.uiModels.size());
  r.uiModels.push_back(std::move(pass));
  UiBatch marker;
  // An entry in the batch list holds the view's place in the UI order: quads added earlier come
  // before it and later ones cover it. It refers to the pass by index.
  marker.first = r.uiVertices.size();
  marker.modelView = r.openModelView;
  r.uiBatches.push_back(marker);
}

void Renderer::EndUiModelView() {
  impl_->openModelView = -1;
}

std::optional<BoundingSphere> Renderer::MeshBounds(MeshId mesh) const {
  const Impl& r = *impl_;
  if (!mesh || mesh.value > r.meshes.size()) return std::nullopt;
  const GpuMesh& gpu = r.meshes[mesh.value - 1];
  return BoundingSphere{gpu.boundsCentre, gpu.boundsRadius};
}

// Uses the frame's camera, even while a model view is open. Points off to the side still give a
// position, which then lies outside the canvas.
std::optional<glm::vec2> Renderer::WorldToUi(glm::vec3 world) const {
  const Impl& r = *impl_;
  glm::vec4 clip = r.viewProjection * glm::vec4(world, 1.0f);
  // w is zero or negative at or behind the camera, where the division would blow up or mirror the
  // point.
  if (clip.w <= 1e-6f) return std::nullopt;
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // Clip space has y up and the canvas has y down, hence the sign. In an 800x600 viewport, (0.5,
  // 0.5) becomes pixel (600, 150), or (300, 75) at scale 2.
  glm::vec2 pixels = (glm::vec2(ndc.x, -ndc.y) * 0.5f + 0.5f) * glm::vec2(r.frame.viewportSize);
  return pixels / r.uiScale;
}

void Renderer::EndFrame() {
  Impl& r = *impl_;
  if (!r.inFrame) {
    r.log.Warning("render: EndFrame without BeginFrame");
    return;
  }
  r.inFrame = false;
  r.openModelView = -1;
  if (!r.clipStack.empty() && !r.warnedUnbalancedClip) {
    r.log.Warning("render: a UI clip was left pushed at the end of the frame");
    r.warnedUnbalancedClip = true;
  }
  // Order matters from here on: the targets must exist before drawing, and the atlas goes up after
  // the submissions, which may have added glyphs, and before the text that samples them.
  r.EnsureTargets(r.frame.viewportSize);
  r.UploadAtlas();
  r.DrawScene();
  r.DrawUi();

  glm::ivec2 size = r.targetSize;
  if (r.samples > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.msaaFbo.Id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.resolveFbo.Id());
    // Resolves the samples into the plain texture. Source and destination rectangles must match
    // for a multisampled blit.
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, r.resolveFbo.Id());
  glViewport(0, 0, size.x, size.y);
  // Drawn after the resolve, so the overlay itself is not multisampled, yet it does appear in
  // ReadPixels. It shows the previous frame's figures because this frame's are not complete.
  if (r.overlay->Visible()) {
    int calls = r.overlay->Render(r.previousStats, size.x, size.y, r.frame.deltaTime);
    r.stats.overlayDrawCalls = calls;
    r.stats.drawCalls += calls;
  }
  // Show the finished picture in the window.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo.Id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  r.frameDrawn = true;
  // Measures the time spent submitting; the GPU may still be working through the commands.
  r.stats.cpuMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r.frameStart)
          .count();
}

// Reads the resolve framebuffer and not the window, so it still works after the buffers were
// swapped. Before the first finished frame it returns an empty picture. Waiting for the GPU makes
// it slow for use in every frame.
Bitmap Renderer::ReadPixels() const {
  const Impl& r = *impl_;
  Bitmap image;
  if (!r.frameDrawn || !r.resolveFbo) return image;
  image.width = r.targetSize.x;
  image.height = r.targetSize.y;
  image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.resolveFbo.Id());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; pictures run top-down. The picture is opaque.
  size_t row = size_t(image.width) * 4;
  // Copies row by row in reverse: in a picture 3 rows high, row 0 comes from row 2 and row 1 stays
  // where it is.
  std::vector<uint8_t> flipped(image.pixels.size());
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&flipped[size_t(y) * row], &image.pixels[size_t(image.height - 1 - y) * row], row);
  // Alpha is every fourth byte from index 3. Blending leaves arbitrary values there, which would
  // show up as see-through areas in a saved PNG.
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  image.pixels = std::move(flipped);
  return image;
}

bool Renderer::SaveScreenshot(const std::string& path) const {
  Bitmap image = ReadPixels();
  if (image.Empty()) {
    impl_->log.Errorf("render: no finished frame to save as {}", path);
    return false;
  }
  return SavePng(image, path, impl_->log);
}

}  // namespace engine
