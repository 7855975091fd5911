// Internal to src/level: a FieldVisitor that sets reflected fields from JSON,
// checking the kind of every value. Used by the level loader and by
// WriteFieldJson. Errors are thrown as leveldata::DataError.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "level/data_error.h"
#include "platform/scene/reflection.h"

namespace tt {
class Scene;
}

namespace tt::leveldata {

struct ReadContext {
    Scene* scene = nullptr;      // where reference paths are looked up
    std::string unresolvedHint;  // appended to "names no object" messages
};

// Reads fields from a JSON object (each Visit looks up its name), or one value
// into whichever single field is visited (a list element, a field found by path).
class FieldReader final : public FieldVisitor {
public:
    static FieldReader ForObject(const ReadContext& context, const json& object,
                                 std::string pointer);
    static FieldReader ForValue(const ReadContext& context, const json& value, std::string pointer);

    void Visit(const char* name, bool& v) override;
    void Visit(const char* name, int& v) override;
    void Visit(const char* name, float& v) override;
    void Visit(const char* name, std::string& v) override;
    void Visit(const char* name, Vec2& v) override;
    void Visit(const char* name, Vec3& v) override;
    void Visit(const char* name, Color& v) override;
    void Visit(const char* name, EnumAccess v) override;
    void Visit(const char* name, ReferenceAccess& ref) override;
    void Visit(const char* name, ListAccess& list) override;
    void Visit(const char* name, RecordAccess& record) override;
    void Visit(const char* name, ActionList& actions) override;

private:
    FieldReader(const ReadContext& context, const json& node, std::string pointer, bool single);
    const json* Take(const char* name, std::string* pointer) const;  // null: not given

    const ReadContext& context_;
    const json& node_;
    std::string pointer_;
    bool single_;
};

// The names of the fields `reflect` visits, in order.
std::vector<std::string> FieldNames(const std::function<void(FieldVisitor&)>& reflect);

// Sets the fields that `object` names through `reflect`, after checking that it
// names only fields that exist; `owner` names the type in messages.
void ReadFields(const ReadContext& context, const json& object, const std::string& pointer,
                std::string_view owner, const std::function<void(FieldVisitor&)>& reflect);

// Scalars with range and kind checks, shared with the loader.
bool ReadBool(const json& j, const std::string& pointer);
int ReadInt(const json& j, const std::string& pointer);
float ReadFloat(const json& j, const std::string& pointer);
std::string ReadString(const json& j, const std::string& pointer);
Vec3 ReadVec3(const json& j, const std::string& pointer);
Color ReadColor(const json& j, const std::string& pointer);

// Looks up an object by path in the context's scene; throws when it names nothing.
SceneObject* ResolveObject(const ReadContext& context, const json& path,
                           const std::string& pointer);

}  // namespace tt::leveldata
