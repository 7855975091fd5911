/*
 * Registers the engine modules' component types and turns a registered type into JSON. To describe
 * a type it makes an instance and lets Reflect walk a visitor over the fields, so names, kinds and
 * defaults come from the component's own code. Lists and records are handled by a nested visitor
 * whose result is moved into the parent's entry. Only types registered before the call to
 * DescribeComponentTypes appear in its output.
 */
#include "level/registry.h"

#include "level/field_writer.h"
#include "level/level_loader.h"
#include "platform/animation/animation_types.h"
#include "platform/animation/animator_controller.h"
#include "platform/camera/camera_types.h"
#include "platform/devices/device_types.h"
#include "platform/physics/physics_types.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"
#include "platform/ui/ui_types.h"

namespace tt {

void RegisterPlatformTypes() {
    static bool registered = false;
    if (registered) return;  // operations would be listed twice
    registered = true;
    // --- engine modules: one call per module, added as each module lands ---
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    // Runs as a level check because checks come after a load has set every field and before
    // anything wakes.
    AddLevelCheck(&ResolveAnimatorControllers);
    RegisterCameraTypes();
    RegisterUiTypes();
    RegisterDeviceTypes();
    // --- end of engine modules ---
}

namespace {

using leveldata::json;

// Describes each visited field: its name, kind and current value.
class DescribeVisitor final : public FieldVisitor {
public:
    // Starts as an array, not null, so a type or record without fields gives [].
    json fields = json::array();

    void Visit(const char* name, bool& v) override { Add(name, "bool", v); }
    void Visit(const char* name, int& v) override { Add(name, "int", v); }
    void Visit(const char* name, float& v) override { Add(name, "float", v); }
    void Visit(const char* name, std::string& v) override { Add(name, "string", v); }
    void Visit(const char* name, Vec2& v) override { Add(name, "vec2", v); }
    void Visit(const char* name, Vec3& v) override { Add(name, "vec3", v); }
    void Visit(const char* name, Color& v) override { Add(name, "color", v); }
    void Visit(const char* name, EnumAccess v) override {
        json& entry = Add(name, "enum", v);
        // An enum without a names table still gets a "values" key, holding an empty array.
        entry["values"] = v.names ? json(*v.names) : json::array();
    }
    void Visit(const char* name, ReferenceAccess& v) override {
        json& entry = Add(name, "reference", v);
        entry["target"] = v.targetTypeName();
    }
    void Visit(const char* name, ListAccess& v) override {
        json& entry = Add(name, "list", v);
        // A fresh instance's list may be empty: describe the element kind
        // from a default element added for the purpose, then drop it.
        const size_t n = v.size();
        // The default was already written by Add, so the extra element doesn't show in it. For an
        // empty list n is 0: the list grows to 1, element 0 is visited, and the list shrinks back
        // to 0.
        v.Resize(n + 1);
        DescribeVisitor element;
        v.VisitElement(n, element);
        v.Resize(n);
        if (!element.fields.empty()) {
            json e = std::move(element.fields[0]);
            // An element has no field name of its own; its kind, default and any nested keys stay.
            e.erase("name");
            entry["element"] = std::move(e);
        }
    }
    void Visit(const char* name, RecordAccess& v) override {
        json& entry = Add(name, "record", v);
        DescribeVisitor inner;
        v.VisitFields(inner);
        entry["fields"] = std::move(inner.fields);
    }
    void Visit(const char* name, ActionList& v) override { Add(name, "actions", v); }

private:
    // Appends the entry and returns a reference into the fields array, so a caller must finish
    // adding its extra keys before the next Add on the same visitor, which may move the entries.
    template <class T>
    json& Add(const char* name, const char* kind, T&& value) {
        leveldata::FieldWriter writer(true);
        writer.Visit(name, value);
        fields.push_back({{"name", name}, {"kind", kind}, {"default", std::move(writer.result())}});
        return fields.back();
    }
};

}  // namespace

// A type without a create function still gets an entry, with empty fields and its operations
// listed. The instance lives only inside the if block, so the described fields are moved out
// before it is destroyed.
nlohmann::json DescribeComponentType(const TypeInfo& type) {
    json fields = json::array();
    if (std::unique_ptr<Component> instance = type.create ? type.create() : nullptr) {
        DescribeVisitor describe;
        instance->Reflect(describe);
        fields = std::move(describe.fields);
    }
    json operations = json::array();
    for (const OperationInfo& op : type.operations)
        operations.push_back({{"name", op.name}, {"signature", op.signature}});
    return {
        {"type", type.name}, {"fields", std::move(fields)}, {"operations", std::move(operations)}};
}

nlohmann::json DescribeComponentTypes() {
    json out = json::array();
    for (const TypeInfo* type : AllTypeInfos()) out.push_back(DescribeComponentType(*type));
    return out;
}

}  // namespace tt
