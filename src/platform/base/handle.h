// Weak handles: the only way a field, a routine or a tween keeps a reference to
// a scene object or a component. A handle stores a slot and a generation; once
// its target is deleted the slot's generation moves on and the handle reads
// empty. A stale handle is a null check, never undefined behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tt {

struct TrackId {
    uint32_t slot = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const TrackId&) const = default;
};

// Base of everything a handle may point at. Construction takes a slot, deletion
// frees it; copies get slots of their own.
class Tracked {
public:
    TrackId trackId() const { return id_; }
    // When this identity was made, counted over the process: later ones are
    // larger. Unlike a slot, which is whichever one was last freed, it does
    // not depend on what else was made, kept or destroyed meanwhile, so an
    // order by it stays the same when storage or objects are reused.
    uint64_t serial() const { return serial_; }

protected:
    Tracked();
    Tracked(const Tracked&);
    Tracked& operator=(const Tracked&) { return *this; }  // identity is not copied
    ~Tracked();

private:
    friend class Scene;
    // For an owner that keeps the memory of a destroyed thing to build a new
    // one in it later: from Retire on, handles to the old one read empty;
    // Renew gives the new one an identity of its own.
    void RetireIdentity();
    void RenewIdentity();

    TrackId id_;
    uint64_t serial_ = 0;
};

namespace tracking {
Tracked* Lookup(TrackId id);  // the live target, or nullptr
size_t LiveCount();           // number of live tracked things (objects and components)
}  // namespace tracking

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? static_cast<const Tracked*>(target)->trackId() : TrackId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    // Valid until the end of the current frame at the earliest; do not keep it.
    T* get() const { return id_.slot ? static_cast<T*>(tracking::Lookup(id_)) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    TrackId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    TrackId id_;
    uint64_t serial_ = 0;
};

}  // namespace tt
