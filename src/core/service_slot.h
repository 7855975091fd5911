// The one implementation of an interface that core/ calls and a folder above
// provides (the HUD shows the ledger, the player shows upgrade effects), so
// core/ never includes those folders. Held weakly: once the owner is destroyed
// the slot reads as empty, even if nobody cleared it.
#pragma once

#include "platform/base/handle.h"

namespace tt {

template <class Interface>
class ServiceSlot {
public:
    static void Set(Tracked& owner, Interface& service) {
        owner_ = Handle<Tracked>(&owner);
        service_ = &service;
    }
    static void Clear(const Tracked& owner) {
        if (owner_.get() != &owner) return;  // a later owner took the slot
        owner_.reset();
        service_ = nullptr;
    }
    static Interface* Get() { return owner_ ? service_ : nullptr; }  // valid this frame

private:
    static inline Handle<Tracked> owner_;
    static inline Interface* service_ = nullptr;
};

}  // namespace tt
