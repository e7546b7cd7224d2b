/*
 * Builds live object trees from JSON nodes and writes trees back to the same form. Instantiating,
 * cloning, scene building and checking share BuildNode, which makes an object or instances another
 * template, lays the node's fields over it, attaches components and recurses into children.
 * References cannot be set while the tree is incomplete, so they are collected and resolved when
 * the root of their file is done; those starting with a slash wait for the end of the build. A
 * BuildContext carries errors, limits and these waiting references through one build. Problems are
 * recorded as errors, and the build goes on without the part concerned.
 */
#include "engine/assets/templates.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace engine {

using nlohmann::json;

namespace {
// Keys a node may hold; BuildNode reports others as unknown. "comment" is accepted but not read.
constexpr std::string_view kNodeKeys[] = {"name",     "active",   "layer",  "tag",
                                          "position", "rotation", "scale",  "components",
                                          "children", "template", "comment"};
bool IsNodeKey(std::string_view key) {
  return std::find(std::begin(kNodeKeys), std::end(kNodeKeys), key) != std::end(kNodeKeys);
}
// BuildNode looks up "type" directly instead of through the field reader, so ReportUnknownKeys
// would otherwise flag it.
const std::set<std::string> kComponentKeys = {"type", "enabled", "comment"};
}  // namespace

// An empty result covers a value that is not an object, a missing "type" and a "type" that is not
// a string; callers cannot tell these apart.
std::string ComponentTypeOf(const json& component) {
  if (!component.is_object()) return {};
  auto type = component.find("type");
  if (type == component.end() || !type->is_string()) return {};
  return type->get<std::string>();
}

// Shared by reference through nested template files, so the limits apply to the whole result and
// not to one file. The flags keep each kind of overrun to a single message; reportedDepth serves
// both the node limit and the template limit.
struct Templates::BuildContext {
  AssetErrors& errors;
  std::vector<std::pair<std::string, PendingRef>> sceneRefs;  // "/..." paths, with their file
  const std::vector<GameObject*>* external = nullptr;         // "#ext:N" targets of a clone
  int nesting = 0;  // nodes open on the way down, instances included
  int nodes = 0;    // objects created by this build
  bool reportedBudget = false;
  bool reportedDepth = false;
};

Templates::Templates(Engine& engine, Assets& assets) : engine_(engine), assets_(assets) {}

void Templates::InstallChecker() {
  // The callback keeps this pointer, so this object has to outlive the checker's use.
  assets_.SetTemplateChecker(
      [this](const std::string& path, AssetErrors& errors) { Check(path, errors); });
}

// A null fileRefs marks the root of a file or an entry of a scene's "objects": that call owns the
// reference list and resolves it before returning, while children add to the list they are given.
// depth counts template files entered and ctx.nesting counts open nodes, so a plain child raises
// nesting but not depth. Returns null when the node is left out.
GameObject* Templates::BuildNode(const json& node, const std::string& file,
                                 const std::string& jsonPath, Scene& scene, GameObject* parent,
                                 BuildContext& ctx, int depth, std::vector<PendingRef>* fileRefs) {
  // References are resolved against the object built from the file's root
  // node, once its whole subtree exists.
  std::vector<PendingRef> ownRefs;
  std::vector<PendingRef>* refs = fileRefs ? fileRefs : &ownRefs;
  // The captured file is the node's own, so an error inside an instanced template names the
  // template's file.
  auto error = [&](const std::string& where, std::string message) {
    ctx.errors.push_back({file, where, std::move(message)});
  };
  // Gives "layer" at the root of a file and "children[2].layer" further down.
  auto at = [&](std::string_view key) {
    return jsonPath.empty() ? std::string(key) : jsonPath + "." + std::string(key);
  };
  if (!node.is_object()) {
    error(jsonPath, "expected an object node, got " + JsonTypeName(node));
    return nullptr;
  }
  // Tested before this node is counted, so kMaxNodeDepth nodes can be open at once. The limit also
  // bounds the recursion of this function.
  if (ctx.nesting >= kMaxNodeDepth) {
    if (!ctx.reportedDepth) {
      ctx.reportedDepth = true;
      error(jsonPath, fmt::format("objects nest deeper than {} levels; the rest are left out",
                                  kMaxNodeDepth));
    }
    return nullptr;
  }
  if (ctx.nodes >= kMaxTemplateNodes) {
    if (!ctx.reportedBudget) {
      ctx.reportedBudget = true;
      error(jsonPath,
            fmt::format("builds more than {} objects; the rest are left out", kMaxTemplateNodes));
    }
    return nullptr;
  }
  // The destructor lowers the count on the early returns below as well as on the normal one.
  struct Nest {
    int& n;
    explicit Nest(int& value) : n(value) { ++n; }
    ~Nest() { --n; }
  } nest(ctx.nesting);
  // An unknown key is reported, but the node is still built.
  for (auto it = node.begin(); it != node.end(); ++it)
    if (!IsNodeKey(it.key())) error(at(it.key()), "unknown field");

  GameObject* object = nullptr;
  if (auto t = node.find("template"); t != node.end()) {
    if (!t->is_string()) {
      error(at("template"), "expected a template path, got " + JsonTypeName(*t));
    } else if (depth >= kMaxTemplateDepth) {
      if (!ctx.reportedDepth) {
        ctx.reportedDepth = true;
        error(at("template"), "templates nest too deep (a template that contains itself?)");
      }
    } else {
      std::string inner = Assets::Normalise(t->get<std::string>());
      AssetErrors loadErrors;
      // node is still being read while this loads another file, so a document handed out earlier
      // has to stay valid across further Json calls.
      const json* innerNode = assets_.Json(inner, &loadErrors);
      if (!innerNode) {
        error(at("template"),
              fmt::format("dangling template reference \"{}\"", t->get<std::string>()));
      } else {
        // The inner root goes straight under this node's parent and becomes this node's object,
        // without a wrapper. The null fileRefs makes the inner file resolve its references against
        // its own root before this node's fields, components and children are added.
        object = BuildNode(*innerNode, inner, "", scene, parent, ctx, depth + 1, nullptr);
      }
    }
    // With no template object there is nothing to lay the rest over, so the node's components and
    // children are dropped too.
    if (!object) return nullptr;
  } else {
    std::string name = "GameObject";
    if (auto n = node.find("name"); n != node.end()) {
      if (n->is_string())
        name = n->get<std::string>();
      else
        error(at("name"), "expected a string, got " + JsonTypeName(*n));
    }
    object = &scene.CreateObject(name, parent);
    // An instance node adds nothing to the count itself, since its inner root was counted here.
    ++ctx.nodes;
  }
  // For an instance this replaces the template's name; a node without a name keeps it.
  if (auto n = node.find("name"); n != node.end() && n->is_string())
    object->SetName(n->get<std::string>());

  // Transform, layer, tag, active: read through the same field reader.
  JsonReadContext rctx{file, &ctx.errors, &assets_, nullptr};
  // Seeded with the object's present values because all six are written back below, whether or not
  // the node gives them. A value the reader leaves alone thus goes back unchanged, and an instance
  // keeps what its template set.
  struct NodeFields {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    std::string layer;
    std::string tag;
    bool active = true;
    void Fields(FieldVisitor& v) {
      v("position", position);
      v("rotation", rotation);
      v("scale", scale);
      v("layer", layer);
      v("tag", tag);
      v("active", active);
    }
  } fields{object->GetTransform().LocalPosition(),
           object->GetTransform().LocalRotation(),
           object->GetTransform().LocalScale(),
           engine_.Layers().LayerToName(object->layer),
           object->tag,
           object->ActiveSelf()};
  JsonFieldReader reader(node, jsonPath, rctx);
  fields.Fields(reader);
  object->GetTransform().SetLocalPosition(fields.position);
  object->GetTransform().SetLocalRotation(fields.rotation);
  object->GetTransform().SetLocalScale(fields.scale);
  // An unknown name is reported and leaves the object on the layer it had.
  int layer = engine_.Layers().NameToLayer(fields.layer);
  if (layer < 0)
    error(at("layer"), fmt::format("unknown layer \"{}\"", fields.layer));
  else
    object->layer = layer;
  object->tag = fields.tag;
  object->SetActive(fields.active);

  if (auto comps = node.find("components"); comps != node.end()) {
    if (!comps->is_array()) {
      error(at("components"), "expected an array, got " + JsonTypeName(*comps));
    } else {
      const std::string prefix = at("components") + "[";
      // The components' fields read through the node's context, with the
      // file's object references collected.
      rctx.pendingRefs = refs;
      for (std::size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        std::string cpath = prefix + std::to_string(i) + "]";
        const auto typeField = c.is_object() ? c.find("type") : c.end();
        // A faulty entry is skipped and the remaining components are still attached.
        if (!c.is_object() || typeField == c.end() || !typeField->is_string()) {
          error(cpath, "a component needs a \"type\" name");
          continue;
        }
        const std::string& type = typeField->get_ref<const std::string&>();
        auto component = engine_.Registry().Create(type);
        if (!component) {
          error(cpath + ".type", fmt::format("unknown component type \"{}\"", type));
          continue;
        }
        // Ownership passes to the object here. Reference fields read below are assigned later
        // through the slots collected in refs, so the component has to live until then.
        Component& attached = object->AttachComponent(std::move(component));
        JsonFieldReader creader(c, cpath, rctx);
        bool enabled = true;
        creader("enabled", enabled);
        attached.SetEnabled(enabled);
        attached.Fields(creader);
        // Has to follow Fields: a key counts as known once a field has claimed it, so an earlier
        // call would flag the component's own fields.
        creader.ReportUnknownKeys(kComponentKeys);
      }
    }
  }
  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) {
      error(at("children"), "expected an array, got " + JsonTypeName(*children));
    } else {
      const std::string prefix = at("children") + "[";
      std::size_t i = 0;
      // A child that fails is left out and its siblings go on. The children share refs and depth
      // because they belong to the same file.
      for (; i < children->size() && ctx.nodes < kMaxTemplateNodes; ++i)
        BuildNode((*children)[i], file, prefix + std::to_string(i) + "]", scene, object, ctx, depth,
                  refs);
      // If the last child uses up the budget exactly, i equals the size and nothing is reported,
      // as nothing was left out.
      if (i < children->size() && !ctx.reportedBudget) {
        ctx.reportedBudget = true;
        error(at("children"),
              fmt::format("builds more than {} objects; the rest are left out", kMaxTemplateNodes));
      }
    }
  }
  if (!fileRefs) ResolveRefs(*object, ownRefs, file, ctx);
  return object;
}

// Paths are looked up from the root of the file that holds them, so a template's references work
// wherever it is instanced.
void Templates::ResolveRefs(GameObject& root, std::vector<PendingRef>& refs,
                            const std::string& file, BuildContext& ctx) {
  for (auto& ref : refs) {
    if (!ref.path.empty() && ref.path.front() == '/') {
      // The target may lie outside this file and not exist yet, so a copy of the entry waits in
      // the context; refs itself ends with the file's root call.
      ctx.sceneRefs.emplace_back(file, ref);
      continue;
    }
    GameObject* target = nullptr;
    // "#ext:" has this meaning only while cloning; with no external list the text is looked up as
    // an ordinary path.
    if (ref.path.rfind("#ext:", 0) == 0 && ctx.external) {
      std::size_t index = 0;
      const std::string digits = ref.path.substr(5);
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      // The digits must be used up and the index in range: with three targets "#ext:2" gives the
      // last one, while "#ext:3" and "#ext:2x" stay null and are reported as dangling.
      if (ec == std::errc() && end == digits.data() + digits.size() && index < ctx.external->size())
        target = (*ctx.external)[index];
    } else {
      target = root.Find(ref.path);
    }
    if (!target) {
      ctx.errors.push_back(
          {file, ref.jsonPath, fmt::format("dangling object reference \"{}\"", ref.path)});
      continue;
    }
    if (!ref.slot.assign(target))
      ctx.errors.push_back(
          {file, ref.jsonPath,
           fmt::format("object \"{}\" has no component of the referenced type", ref.path)});
  }
}

GameObject* Templates::Build(const json& node, const std::string& file, Scene& scene,
                             GameObject* parent, AssetErrors& errors) {
  BuildContext ctx{errors, {}, nullptr};
  engine_.BeginBuild();
  GameObject* root = BuildNode(node, file, "", scene, parent, ctx, 0, nullptr);
  // Runs once the whole tree exists, so a template can name objects built after it. The scene
  // lookup gets the path without its slash: "/Door/Handle" becomes "Door/Handle". A missing object
  // and a missing component give the same message here.
  for (auto& [refFile, ref] : ctx.sceneRefs) {
    GameObject* target = scene.Find(std::string_view(ref.path).substr(1));
    if (!target || !ref.slot.assign(target))
      errors.push_back(
          {refFile, ref.jsonPath, fmt::format("dangling object reference \"{}\"", ref.path)});
  }
  engine_.EndBuild();
  return root;
}

// Uses SetPosition and SetRotation, whereas authored nodes set the local values. Options left
// empty change nothing.
void Templates::ApplyOptions(GameObject& root, const InstantiateOptions& options) {
  if (options.name) root.SetName(*options.name);
  if (options.position) root.GetTransform().SetPosition(*options.position);
  if (options.rotation) root.GetTransform().SetRotation(*options.rotation);
}

// Returns null if the file does not load or its root node cannot be built. Other errors are logged
// and the object is still returned, without the parts concerned.
GameObject* Templates::Instantiate(std::string_view path, const InstantiateOptions& options) {
  std::string file = Assets::Normalise(path);
  AssetErrors errors;
  const json* node = assets_.Json(file, &errors);
  GameObject* root = nullptr;
  if (node) {
    // An explicit scene wins over the parent's, and that over the active one; a new scene is made
    // if there is none.
    Scene* scene = options.scene    ? options.scene
                   : options.parent ? &options.parent->GetScene()
                                    : engine_.Scenes().ActiveScene();
    if (!scene) scene = &engine_.Scenes().CreateScene("Untitled");
    root = Build(*node, file, *scene, options.parent, errors);
    if (root) {
      ApplyOptions(*root, options);
      // Activation follows the options, so it finds the final name and place. Inside an outer
      // build that is still open, the tree is left inactivated here.
      if (!engine_.Building()) engine_.ActivateTree(*root);
    }
  }
  assets_.LogErrors(errors);
  return root;
}

// Writes the form BuildNode reads. Instanced templates come out expanded, since no "template" key
// is written.
json Templates::Serialise(GameObject& root, std::vector<GameObject*>* external) {
  // Walks up from the target to see whether it lies under root. If so its path from root is
  // written, with "." for root itself; an outside target becomes null unless an external list is
  // given.
  auto refToPath = [&root, external](GameObject* target) -> json {
    for (GameObject* o = target; o; o = o->Parent())
      if (o == &root)
        return target->PathFrom(&root).empty() ? json(".") : json(target->PathFrom(&root));
    if (!external) return nullptr;
    external->push_back(target);
    // The number is the target's place in the list: the third outside reference is written as
    // "#ext:2". An object referenced twice gets two entries.
    return fmt::format("#ext:{}", external->size() - 1);
  };
  auto node = [&](auto& self, GameObject& o) -> json {
    json n = json::object();
    n["name"] = o.Name();
    n["active"] = o.ActiveSelf();
    n["layer"] = engine_.Layers().LayerToName(o.layer);
    if (!o.tag.empty()) n["tag"] = o.tag;
    Transform& t = o.GetTransform();
    JsonFieldWriter tw(n);
    // Copies, because the visitor takes its fields by non-const reference.
    glm::vec3 position = t.LocalPosition();
    glm::quat rotation = t.LocalRotation();
    glm::vec3 scale = t.LocalScale();
    tw("position", position);
    tw("rotation", rotation);
    tw("scale", scale);
    json comps = json::array();
    for (const auto& c : o.Components()) {
      // Components and children already marked destroyed are left out of the result.
      if (c->IsDestroyed()) continue;
      json cj = json::object();
      cj["type"] = std::string(c->TypeName());
      cj["enabled"] = c->Enabled();
      JsonFieldWriter w(cj, refToPath);
      c->Fields(w);
      comps.push_back(std::move(cj));
    }
    if (!comps.empty()) n["components"] = std::move(comps);
    json children = json::array();
    for (GameObject* child : o.Children())
      if (!child->IsDestroyed()) children.push_back(self(self, *child));
    if (!children.empty()) n["children"] = std::move(children);
    return n;
  };
  return node(node, root);
}

// Copies by serialising and building again. external links the two halves: Serialise fills it, and
// ResolveRefs turns its indices back into pointers, so outside references in the copy lead to the
// same objects as in the original.
GameObject* Templates::Clone(GameObject& original, const InstantiateOptions& options) {
  std::vector<GameObject*> external;
  json node = Serialise(original, &external);
  AssetErrors errors;
  Scene* scene = options.scene    ? options.scene
                 : options.parent ? &options.parent->GetScene()
                                  : engine_.Scenes().ActiveScene();
  if (!scene) scene = &original.GetScene();
  BuildContext ctx{errors, {}, &external};
  engine_.BeginBuild();
  // This text takes the place of a file name in error messages.
  GameObject* root = BuildNode(node, "(copy of " + original.Name() + ")", "", *scene,
                               options.parent, ctx, 0, nullptr);
  engine_.EndBuild();
  if (root) {
    // The node holds the original's local transform, which a different parent would place
    // elsewhere, so the original's own position and rotation are set unless the options give
    // others.
    if (!options.position) root->GetTransform().SetPosition(original.GetTransform().Position());
    if (!options.rotation) root->GetTransform().SetRotation(original.GetTransform().Rotation());
    ApplyOptions(*root, options);
    if (!engine_.Building()) engine_.ActivateTree(*root);
  }
  assets_.LogErrors(errors);
  return root;
}

// The file is loaded when the returned function runs, not when it is made. The function holds this
// pointer, so this object has to outlive it. Unlike Build, it makes no BeginBuild, EndBuild or
// ActivateTree call itself.
std::function<void(Engine&, Scene&)> Templates::SceneBuilder(std::string path) {
  return [this, path](Engine&, Scene& scene) {
    std::string file = Assets::Normalise(path);
    AssetErrors errors;
    const json* doc = assets_.Json(file, &errors);
    if (doc) {
      if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        errors.push_back({file, "objects", "a scene file needs an \"objects\" array"});
      } else {
        // One context serves the whole scene, so the object limit covers its entries together.
        // Slash references are resolved after the loop, which lets the first entry name a later
        // one.
        BuildContext ctx{errors, {}, nullptr};
        const json& objects = (*doc)["objects"];
        for (std::size_t i = 0; i < objects.size(); ++i)
          BuildNode(objects[i], file, fmt::format("objects[{}]", i), scene, nullptr, ctx, 0,
                    nullptr);
        for (auto& [refFile, ref] : ctx.sceneRefs) {
          GameObject* target = scene.Find(std::string_view(ref.path).substr(1));
          if (!target || !ref.slot.assign(target))
            errors.push_back(
                {refFile, ref.jsonPath, fmt::format("dangling object reference \"{}\"", ref.path)});
        }
      }
    }
    assets_.LogErrors(errors);
  };
}

// Builds the file for real in a throwaway engine and keeps just the errors, so checking follows
// the same rules as loading. Errors go to the caller and are not logged here.
void Templates::Check(const std::string& path, AssetErrors& errors) {
  // A scratch engine with the same component types and layers; no hooks run.
  Engine scratch(EngineDef{.fixedDeltaTime = 0.02f, .randomSeed = 0, .logToConsole = false});
  scratch.Registry() = engine_.Registry();
  scratch.Layers() = engine_.Layers();
  Assets& assets = assets_;
  // Bound to the scratch engine but to the shared assets, so objects land in the scratch scene
  // while documents come from the usual place.
  Templates checker(scratch, assets);
  Scene& scene = scratch.Scenes().CreateScene("Check");
  std::string file = Assets::Normalise(path);
  const json* doc = assets.Json(file, &errors);
  if (!doc) return;
  scratch.BeginBuild();
  if (path.rfind("scenes/", 0) == 0) {
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
      errors.push_back({file, "objects", "a scene file needs an \"objects\" array"});
    } else {
      BuildContext ctx{errors, {}, nullptr};
      const json& objects = (*doc)["objects"];
      for (std::size_t i = 0; i < objects.size(); ++i)
        checker.BuildNode(objects[i], file, fmt::format("objects[{}]", i), scene, nullptr, ctx, 0,
                          nullptr);
      for (auto& [refFile, ref] : ctx.sceneRefs) {
        GameObject* target = scene.Find(std::string_view(ref.path).substr(1));
        if (!target || !ref.slot.assign(target))
          errors.push_back(
              {refFile, ref.jsonPath, fmt::format("dangling object reference \"{}\"", ref.path)});
      }
    }
  } else {
    // Slash references of a template are collected but not looked up, because the scene they would
    // name is not known here.
    BuildContext ctx{errors, {}, nullptr};
    checker.BuildNode(*doc, file, "", scene, nullptr, ctx, 0, nullptr);
  }
  scratch.EndBuild();
}

// Needs a Templates module in the engine; without one it logs an error and returns null, as it
// does for a template that cannot be built.
GameObject* Instantiate(Engine& engine, std::string_view path, const InstantiateOptions& options) {
  Templates* templates = engine.GetModule<Templates>();
  if (!templates) {
    engine.GetLog().Error("assets: no template library in this engine");
    return nullptr;
  }
  return templates->Instantiate(path, options);
}

}  // namespace engine
