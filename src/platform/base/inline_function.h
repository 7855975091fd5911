// InlineFunction: a callable held by value in a buffer of its own, for the
// small actions made all through play (tween completions, wait conditions).
// A callable that fits (`Capacity` bytes, ordinary alignment, a move that
// cannot throw) is stored in place and costs no heap allocation; a bigger one
// goes to the heap, as with std::function. Move-only.
//
//   InlineFunction<void()> done = [target, scale, ease] { ... };  // 24 bytes: in place
//   if (done) done();
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace tt {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

namespace detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace detail

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {
        // An empty std::function or a null function pointer makes an empty one.
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      detail::IsStdFunction<D>::value)
            if (!f) return;
        if constexpr (kInPlace<D>) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
            ops_ = &InPlace<D>::kOps;
        } else {
            *reinterpret_cast<D**>(buffer_) = new D(std::forward<F>(f));
            ops_ = &OnHeap<D>::kOps;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    R operator()(Args... args) const {  // must not be empty
        return ops_->invoke(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
    }

    template <class F>
    static constexpr bool kInPlace =
        sizeof(F) <= Capacity &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

private:
    struct Ops {
        R (*invoke)(void* callable, Args&&... args);
        void (*move)(void* from, void* to) noexcept;  // leaves `from` with nothing to destroy
        void (*destroy)(void* callable) noexcept;
    };
    template <class F>
    struct InPlace {
        static R Invoke(void* p, Args&&... args) {
            return std::invoke(*static_cast<F*>(p), std::forward<Args>(args)...);
        }
        static void Move(void* from, void* to) noexcept {
            ::new (to) F(std::move(*static_cast<F*>(from)));
            static_cast<F*>(from)->~F();
        }
        static void Destroy(void* p) noexcept { static_cast<F*>(p)->~F(); }
        static constexpr Ops kOps{&Invoke, &Move, &Destroy};
    };
    template <class F>
    struct OnHeap {
        static R Invoke(void* p, Args&&... args) {
            return std::invoke(**static_cast<F**>(p), std::forward<Args>(args)...);
        }
        static void Move(void* from, void* to) noexcept {
            *static_cast<F**>(to) = *static_cast<F**>(from);
        }
        static void Destroy(void* p) noexcept { delete *static_cast<F**>(p); }
        static constexpr Ops kOps{&Invoke, &Move, &Destroy};
    };

    void Reset() noexcept {
        if (!ops_) return;
        const Ops* ops = ops_;
        ops_ = nullptr;
        ops->destroy(buffer_);
    }
    void TakeFrom(InlineFunction& other) noexcept {
        if (!other.ops_) return;
        other.ops_->move(other.buffer_, buffer_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }

    static_assert(Capacity >= sizeof(void*), "room for at least a pointer to a heap callable");
    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace tt
