/*
 * Registers the animation component types and gives Animator the operations that can be called by
 * name with a list of arguments. Each lambda unpacks its arguments by position and forwards them
 * to the matching Animator method.
 */
#include "platform/animation/animation_types.h"

#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/scene/type_registration.h"

namespace tt {

namespace {
// Parameter operations take the parameter's name first; they are written out
// here because the Animator's own methods take string views.
template <class Fn>
void AddAnimatorOperation(TypeInfo& type, std::string name, std::string signature, Fn fn) {
    // The cast is unchecked, so the operation must only be invoked on an Animator. fn is copied
    // into the stored callable, which outlives this call.
    type.operations.push_back({std::move(name), std::move(signature),
                               [fn](Component& c, const std::vector<ActionArg>& args) {
                                   fn(static_cast<Animator&>(c), args);
                               }});
}
}  // namespace

void RegisterAnimationTypes() {
    RegisterComponentType<AnimatorController>();

    TypeInfo& animator = RegisterComponentType<Animator>();
    // SetTrigger stands for the whole set, so it has to stay among the operations added here;
    // without this test a second call would append each one again.
    if (animator.FindOperation("SetTrigger")) return;  // registered before
    AddAnimatorOperation(animator, "SetTrigger", "(string)",
                         [](Animator& a, const auto& args) { a.SetTrigger(ArgString(args, 0)); });
    AddAnimatorOperation(animator, "ResetTrigger", "(string)",
                         [](Animator& a, const auto& args) { a.ResetTrigger(ArgString(args, 0)); });
    // Argument 0 is the parameter's name and argument 1 its new value, in the order the signature
    // string gives.
    AddAnimatorOperation(animator, "SetBool", "(string,bool)", [](Animator& a, const auto& args) {
        a.SetBool(ArgString(args, 0), ArgBool(args, 1));
    });
    AddAnimatorOperation(animator, "SetFloat", "(string,float)", [](Animator& a, const auto& args) {
        a.SetFloat(ArgString(args, 0), ArgFloat(args, 1));
    });
    AddAnimatorOperation(animator, "SetInteger", "(string,int)", [](Animator& a, const auto& args) {
        a.SetInteger(ArgString(args, 0), ArgInt(args, 1));
    });
    AddAnimatorOperation(animator, "Play", "(string)",
                         [](Animator& a, const auto& args) { a.Play(ArgString(args, 0)); });
    // Takes a member function directly, so no signature or argument unpacking is written here.
    AddOperation(animator, "SetChildActive", &Animator::SetChildActive);
}

}  // namespace tt
