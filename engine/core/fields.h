#pragma once
// Authored fields: one declaration per type drives loading from JSON, copying
// and error messages.
//
//   struct FoodData {
//     int id = 0;
//     float health = 1.0f;
//     std::vector<int> ids;
//     void Fields(engine::FieldVisitor& v) {
//       v("id", id, engine::kRequired);
//       v("health", health);
//       v("ids", ids);
//     }
//   };
//
// Components override the virtual Component::Fields the same way. A field
// keeps its C++ default when the data leaves it out, unless it is required.
// Supported: bool, int, float, double, std::string, glm vec2/3/4 (colours are
// vec4), glm::quat (authored as Euler degrees), enums with an EnumNames()
// overload, Ref<T> (an object path), AssetRef<T> (an asset path), nested
// records (anything with a Fields member) and std::vector of any of these.
#include <cstddef>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Assets;
struct AssetError;

struct FieldOptions {
  bool required = false;
  // For int fields: the authored value must fall in [minInt, maxInt]; one
  // outside is an error and is clamped to the nearer end. Counts that
  // allocate (particles, spawned objects, blocks) take a bound here.
  int minInt = std::numeric_limits<int>::min();
  int maxInt = std::numeric_limits<int>::max();
};
inline constexpr FieldOptions kRequired{true};
// An int field bounded to [min, max], optionally required.
constexpr FieldOptions IntRange(int min, int max, bool required = false) {
  return FieldOptions{required, min, max};
}

// An object reference field, type-erased: Assign points it at an object (or
// at the object's component of the field's type) and says whether that worked.
struct RefSlot {
  std::function<bool(GameObject* target)> assign;
  std::function<GameObject*()> current;  // the object it points at (or owns the target)
  std::string_view typeName;
};

// A list field, type-erased.
struct ListSlot {
  std::function<std::size_t()> size;
  std::function<void(std::size_t)> resize;
  std::function<void(std::size_t, class FieldVisitor&)> visitElement;
};

// Base of AssetRef<T>: an asset path, resolved through the asset cache.
class AssetRefBase {
 public:
  virtual ~AssetRefBase() = default;
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) {
    path_ = std::move(path);
    Clear();
  }
  bool Empty() const { return path_.empty(); }
  // Loads the asset; adds errors (and returns false) when it is missing or bad.
  virtual bool Resolve(Assets& assets, std::vector<AssetError>& errors) = 0;
  virtual std::string_view KindName() const = 0;

 protected:
  virtual void Clear() = 0;
  std::string path_;
};

template <class T>
class Ref;

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Visit(std::string_view name, bool& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, int& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, float& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, double& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, std::string& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, glm::vec2& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, glm::vec3& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, glm::vec4& v, FieldOptions o) = 0;
  virtual void Visit(std::string_view name, glm::quat& v, FieldOptions o) = 0;
  virtual void VisitEnum(std::string_view name, int& v, std::span<const std::string_view> names,
                         FieldOptions o) = 0;
  virtual void VisitRef(std::string_view name, const RefSlot& slot, FieldOptions o) = 0;
  virtual void VisitAsset(std::string_view name, AssetRefBase& asset, FieldOptions o) = 0;
  virtual void VisitRecord(std::string_view name, const std::function<void(FieldVisitor&)>& fields,
                           FieldOptions o) = 0;
  virtual void VisitList(std::string_view name, const ListSlot& list, FieldOptions o) = 0;

  template <class T>
  void operator()(std::string_view name, T& value, FieldOptions o = {});
};

namespace detail {
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
  t.Fields(v);
};
template <class T>
concept HasEnumNames = std::is_enum_v<T> && requires(T t) {
  { EnumNames(t) } -> std::convertible_to<std::span<const std::string_view>>;
};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
constexpr bool kScalar =
    std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
    std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, glm::vec2> ||
    std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat>;
template <class T>
RefSlot MakeRefSlot(Ref<T>& ref);
}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value, FieldOptions o) {
  if constexpr (detail::kScalar<T>) {
    Visit(name, value, o);
  } else if constexpr (detail::HasEnumNames<T>) {
    int raw = static_cast<int>(value);
    VisitEnum(name, raw, EnumNames(value), o);
    value = static_cast<T>(raw);
  } else if constexpr (detail::IsRef<T>::value) {
    VisitRef(name, detail::MakeRefSlot(value), o);
  } else if constexpr (std::is_base_of_v<AssetRefBase, T>) {
    VisitAsset(name, value, o);
  } else if constexpr (detail::IsVector<T>::value) {
    using E = typename T::value_type;
    ListSlot slot{[&value] { return value.size(); }, [&value](std::size_t n) { value.resize(n); },
                  [&value](std::size_t i, FieldVisitor& v) {
                    if constexpr (std::is_same_v<E, bool>) {
                      bool b = value[i];
                      v("", b);
                      value[i] = b;
                    } else {
                      v("", value[i]);
                    }
                  }};
    VisitList(name, slot, o);
  } else if constexpr (detail::HasFields<T>) {
    VisitRecord(
        name, [&value](FieldVisitor& v) { value.Fields(v); }, o);
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be an authored field");
  }
}

}  // namespace engine
