/*
 * Turns reflected fields into JSON values. A type's reflection calls a Visit overload for a field;
 * the overload converts the value and hands it to Put, which files it under the field's name or
 * keeps it as the lone result. Lists and records recurse through fresh writers whose results are
 * moved into the parent's. Action lists go through ActionsToJson, which needs no writer.
 */
#include "level/field_writer.h"

#include "platform/scene/scene_object.h"

namespace tt::leveldata {

// With single_ set the name is ignored and a second Put replaces the first value, so such a writer
// serves one visit.
void FieldWriter::Put(const char* name, json value) {
    if (single_) {
        result_ = std::move(value);
    } else {
        result_[name] = std::move(value);
    }
}

void FieldWriter::Visit(const char* name, Vec2& v) {
    Put(name, json::array({FloatToJson(v.x), FloatToJson(v.y)}));
}

void FieldWriter::Visit(const char* name, Vec3& v) {
    Put(name, json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)}));
}

void FieldWriter::Visit(const char* name, Color& v) {
    Put(name,
        json::array({FloatToJson(v.r), FloatToJson(v.g), FloatToJson(v.b), FloatToJson(v.a)}));
}

void FieldWriter::Visit(const char* name, EnumAccess v) {
    // Gives null without a value, the name when the number indexes `names`, else the bare number.
    // With two names, 1 gives the second name and 5 stays 5.
    if (!v.value) return Put(name, nullptr);
    const int i = *v.value;
    if (v.names && i >= 0 && static_cast<size_t>(i) < v.names->size())
        return Put(name, (*v.names)[i]);
    Put(name, i);
}

json ObjectPathJson(const SceneObject* object) {
    return object ? json(object->path()) : json(nullptr);
}

void FieldWriter::Visit(const char* name, ReferenceAccess& ref) {
    // A component reference also renders as its object's path; read back, the
    // path picks the first component on that object that fits the field.
    Put(name, ObjectPathJson(ref.objectOf()));
}

void FieldWriter::Visit(const char* name, ListAccess& list) {
    json out = json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        // A new writer per element, in single mode, so that one element's value cannot linger into
        // the next.
        FieldWriter element(true);
        list.VisitElement(i, element);
        out.push_back(std::move(element.result_));
    }
    Put(name, std::move(out));
}

void FieldWriter::Visit(const char* name, RecordAccess& record) {
    FieldWriter fields(false);
    record.VisitFields(fields);
    Put(name, std::move(fields.result_));
}

void FieldWriter::Visit(const char* name, ActionList& actions) {
    Put(name, ActionsToJson(actions));
}

json ActionsToJson(const ActionList& actions) {
    json out = json::array();
    for (const ActionCall& call : actions.calls) {
        json entry = {{"target", ObjectPathJson(call.target.get())}};
        if (!call.component.empty()) entry["component"] = call.component;
        entry["operation"] = call.operation;
        json args = json::array();
        for (const ActionArg& a : call.args) {
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    // An object argument is wrapped as {"object": path}, so that its path cannot
                    // be mistaken for a text value.
                    if constexpr (std::is_same_v<T, Handle<SceneObject>>) {
                        args.push_back({{"object", ObjectPathJson(value.get())}});
                    } else if constexpr (std::is_same_v<T, float>) {
                        args.push_back(FloatToJson(value));
                    } else {
                        args.push_back(value);
                    }
                },
                a);
        }
        entry["args"] = std::move(args);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace tt::leveldata
