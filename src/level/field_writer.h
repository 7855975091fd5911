// Internal to src/level: a FieldVisitor that renders reflected fields as JSON,
// in the form the level loader reads back. References render as the path of
// the object they name (null when empty or stale).
#pragma once

#include <string>

#include "level/data_error.h"
#include "platform/scene/reflection.h"

namespace tt::leveldata {

class FieldWriter final : public FieldVisitor {
public:
    // Collects every visited field into an object (single = false), or keeps
    // the one visited value (single = true).
    explicit FieldWriter(bool single)
        : single_(single), result_(single ? json() : json::object()) {}
    json& result() { return result_; }

    void Visit(const char* name, bool& v) override { Put(name, v); }
    void Visit(const char* name, int& v) override { Put(name, v); }
    void Visit(const char* name, float& v) override { Put(name, FloatToJson(v)); }
    void Visit(const char* name, std::string& v) override { Put(name, v); }
    void Visit(const char* name, Vec2& v) override;
    void Visit(const char* name, Vec3& v) override;
    void Visit(const char* name, Color& v) override;
    void Visit(const char* name, EnumAccess v) override;
    void Visit(const char* name, ReferenceAccess& ref) override;
    void Visit(const char* name, ListAccess& list) override;
    void Visit(const char* name, RecordAccess& record) override;
    void Visit(const char* name, ActionList& actions) override;

private:
    void Put(const char* name, json value);

    bool single_;
    json result_;
};

json ObjectPathJson(const SceneObject* object);  // the path, or null
json ActionsToJson(const ActionList& actions);

}  // namespace tt::leveldata
