// Registering component types and their operations:
//
//   auto& t = RegisterComponentType<TriggerPoint>();
//   AddOperation(t, "ResetFill", &TriggerPoint::ResetFill);          // void()
//   AddOperation(t, "PlayParticle", &CharacterAnimations::PlayParticle);  // void(int)
//
// Operations take up to three arguments of kind bool, int, float, std::string
// or SceneObject*; arguments bound in level data convert to those kinds.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/scene/reflection.h"

namespace tt {

// T needs a kTypeName and a default constructor; the returned TypeInfo is what AddOperation adds
// to.
template <class T>
TypeInfo& RegisterComponentType() {
    return RegisterTypeInfo(T::kTypeName, [] { return std::make_unique<T>(); });
}

namespace detail {
// Reference and const are stripped first, so a const std::string& parameter receives a temporary
// string that lives until the operation returns. The discarded branches let each instantiation
// have its own return type.
template <class A>
auto ConvertArg(const std::vector<ActionArg>& args, size_t i) {
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<D, bool>) {
        return ArgBool(args, i);
    } else if constexpr (std::is_same_v<D, int>) {
        return ArgInt(args, i);
    } else if constexpr (std::is_same_v<D, float>) {
        return ArgFloat(args, i);
    } else if constexpr (std::is_same_v<D, std::string>) {
        return ArgString(args, i);
    } else if constexpr (std::is_same_v<D, SceneObject*>) {
        return ArgObject(args, i);
    } else {
        // The condition depends on D, so it fails only when an unsupported type really reaches
        // this branch.
        static_assert(sizeof(D) == 0,
                      "operation arguments are bool, int, float, string or SceneObject*");
    }
}

template <class A>
constexpr const char* ArgKindName() {
    using D = std::remove_cv_t<std::remove_reference_t<A>>;
    if constexpr (std::is_same_v<D, bool>)
        return "bool";
    else if constexpr (std::is_same_v<D, int>)
        return "int";
    else if constexpr (std::is_same_v<D, float>)
        return "float";
    else if constexpr (std::is_same_v<D, std::string>)
        return "string";
    else
        return "object";
}

template <class... A>
std::string Signature() {
    // The opening bracket makes the size 1, so the first kind gets no comma: int and const
    // std::string& give "(int,string)", and no arguments give "()".
    std::string s = "(";
    ((s += (s.size() > 1 ? "," : ""), s += ArgKindName<A>()), ...);
    return s + ")";
}
}  // namespace detail

template <class T, class R, class... A>
void AddOperation(TypeInfo& type, std::string name, R (T::*method)(A...)) {
    static_assert(sizeof...(A) <= 3, "operations take at most three arguments");
    OperationFn fn = [method](Component& c, const std::vector<ActionArg>& args) {
        // The cast is unchecked, so the operation must be registered on the TypeInfo of T or of a
        // type derived from it.
        T& self = static_cast<T&>(c);
        // Pairs each parameter type with its position: for (int, bool), argument 0 is read as int
        // and argument 1 as bool. The method's return value is dropped.
        [&]<size_t... I>(std::index_sequence<I...>) {
            (self.*method)(detail::ConvertArg<A>(args, I)...);
        }
        (std::index_sequence_for<A...>{});
    };
    type.operations.push_back({std::move(name), detail::Signature<A...>(), std::move(fn)});
}

}  // namespace tt
