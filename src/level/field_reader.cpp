/*
 * Fills reflected fields from JSON and throws a DataError that points at the first value that does
 * not fit. For an object, ReadFields gathers the field names in one reflection pass, rejects
 * unknown keys, then reflects again with a FieldReader that sets the fields. Each Visit asks Take
 * for its JSON, and an absent key leaves the field as it is. Lists and records recurse with a
 * longer pointer. References and action targets are looked up in the context's scene at once, so
 * the objects they name must exist before the fields are read.
 */
#include "level/field_reader.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt::leveldata {

namespace {

// Records the names a reflection pass offers and leaves the values alone. It does not go into
// lists or records, so it yields one level of names; a record's own fields are collected when that
// record is read.
class NameCollector final : public FieldVisitor {
public:
    std::vector<std::string> names;
    void Visit(const char* name, bool&) override { names.emplace_back(name); }
    void Visit(const char* name, int&) override { names.emplace_back(name); }
    void Visit(const char* name, float&) override { names.emplace_back(name); }
    void Visit(const char* name, std::string&) override { names.emplace_back(name); }
    void Visit(const char* name, Vec2&) override { names.emplace_back(name); }
    void Visit(const char* name, Vec3&) override { names.emplace_back(name); }
    void Visit(const char* name, Color&) override { names.emplace_back(name); }
    void Visit(const char* name, EnumAccess) override { names.emplace_back(name); }
    void Visit(const char* name, ReferenceAccess&) override { names.emplace_back(name); }
    void Visit(const char* name, ListAccess&) override { names.emplace_back(name); }
    void Visit(const char* name, RecordAccess&) override { names.emplace_back(name); }
    void Visit(const char* name, ActionList&) override { names.emplace_back(name); }
};

// `out` must have room for n floats. The count must match exactly: three numbers for a Vec2 fail
// instead of losing the last. Elements before a bad one are already written, so callers read into
// a local array and set the field afterwards.
void ReadFloats(const json& j, const std::string& pointer, float* out, size_t n) {
    if (!j.is_array() || j.size() != n)
        Fail(pointer, "expected an array of " + std::to_string(n) + " numbers, got " + Describe(j));
    for (size_t i = 0; i < n; ++i) out[i] = ReadFloat(j[i], Append(pointer, i));
}

// Gives -1 for a character that is not a hex digit, which the caller tests for; 'c' and 'C' both
// give 12.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Argument kinds in an operation's signature, "(int,float)"; false when the
// signature is not in the form the registration helpers write.
bool ParseSignature(std::string_view signature, std::vector<std::string>& kinds) {
    // Two characters are the least that can hold both brackets. "()" is valid and returns true
    // with no kinds.
    if (signature.size() < 2 || signature.front() != '(' || signature.back() != ')') return false;
    signature = signature.substr(1, signature.size() - 2);
    while (!signature.empty()) {
        size_t comma = signature.find(',');
        // Without a comma, substr(0, npos) takes the rest. From "int,float" the first round takes
        // "int" and cuts through the comma, the second takes "float" and breaks.
        std::string kind(signature.substr(0, comma));
        // Spelling must match exactly: the space in "(int, float)" makes the signature unreadable.
        // Kinds pushed before that point stay in the list, so it may be used only when the result
        // is true.
        if (kind != "bool" && kind != "int" && kind != "float" && kind != "string" &&
            kind != "object")
            return false;
        kinds.push_back(kind);
        if (comma == std::string_view::npos) break;
        signature.remove_prefix(comma + 1);
    }
    return true;
}

// A null `kind` means the signature could not be parsed, and the JSON's own type decides. With
// kind "float" a 3 is read as 3.0f; without a kind, 3 becomes an int and 3.0 a float.
ActionArg ReadArg(const ReadContext& context, const json& j, const std::string& pointer,
                  const std::string* kind) {
    if (kind) {
        if (*kind == "bool") return ReadBool(j, pointer);
        if (*kind == "int") return ReadInt(j, pointer);
        if (*kind == "float") return ReadFloat(j, pointer);
        if (*kind == "string") return ReadString(j, pointer);
        // ParseSignature lets five kinds through, so what is left here is "object". A JSON object
        // then goes on to the object branch below, which unchecked arguments share.
        if (!j.is_object())
            Fail(pointer,
                 "expected an object argument as {\"object\": \"path\"}, got " + Describe(j));
    }
    if (j.is_boolean()) return j.get<bool>();
    // Comes before is_number, which is true for integers too and would turn them into floats.
    if (j.is_number_integer()) return ReadInt(j, pointer);
    if (j.is_number()) return ReadFloat(j, pointer);
    if (j.is_string()) return j.get<std::string>();
    if (j.is_object()) {
        CheckKeys(j, pointer, {"object"}, "an object argument");
        auto it = j.find("object");
        if (it == j.end()) Fail(pointer, "an object argument needs \"object\": \"path\"");
        return Handle<SceneObject>(ResolveObject(context, *it, Append(pointer, "object")));
    }
    Fail(pointer,
         "expected an argument (true/false, a number, a string or {\"object\": \"path\"}), got " +
             Describe(j));
}

// For messages: names joined by commas, or "none" so that the sentence still reads when a type has
// no operations.
std::string OperationList(const TypeInfo& type) {
    std::string list;
    for (const OperationInfo& op : type.operations) {
        if (!list.empty()) list += ", ";
        list += op.name;
    }
    return list.empty() ? "none" : list;
}

// Checks the call while the data is read, so a wrong name or argument count is reported with its
// place instead of surfacing when the action fires. The target's components must already be
// attached, because the operation is looked up on them.
ActionCall ReadAction(const ReadContext& context, const json& j, const std::string& pointer) {
    if (!j.is_object())
        Fail(pointer,
             "expected an action {\"target\", \"operation\", \"args\"}, got " + Describe(j));
    CheckKeys(j, pointer, {"target", "component", "operation", "args"}, "an action");
    ActionCall call;
    auto target = j.find("target");
    if (target == j.end()) Fail(pointer, "an action needs a \"target\" object path");
    // ResolveObject throws instead of returning null, so `object` can be used below without a
    // test.
    SceneObject* object = ResolveObject(context, *target, Append(pointer, "target"));
    call.target = object;
    if (auto it = j.find("component"); it != j.end())
        call.component = ReadString(*it, Append(pointer, "component"));
    auto op = j.find("operation");
    if (op == j.end()) Fail(pointer, "an action needs an \"operation\"");
    const std::string opPointer = Append(pointer, "operation");
    call.operation = ReadString(*op, opPointer);

    // Find what the call will reach, the same way InvokeOperation does.
    std::string signature;
    const bool objectOnly = call.component == "SceneObject";
    // The object's own SetActive and Destroy are matched before its components' operations, so a
    // component operation with one of these names is reached by naming the component.
    // "SceneObject" as the component limits the call to these two.
    if (call.component.empty() || objectOnly) {
        if (call.operation == "SetActive") {
            signature = "(bool)";
        } else if (call.operation == "Destroy") {
            signature = "()";
        } else if (objectOnly) {
            Fail(opPointer, "an object has no operation " + Quote(call.operation) +
                                " (it has SetActive and Destroy)");
        } else {
            // The first component that has the operation supplies the signature; later ones with
            // the same operation are not looked at.
            for (auto& c : object->components()) {
                const TypeInfo* type = c->type();
                const OperationInfo* info = type ? type->FindOperation(call.operation) : nullptr;
                if (!info) continue;
                signature = info->signature;
                break;
            }
            if (signature.empty())
                Fail(opPointer, "no component of " + Quote(object->path()) + " has an operation " +
                                    Quote(call.operation));
        }
    } else {
        // The checks run from the type to its operation to the object, so a misspelled type is
        // reported as unknown rather than as missing from the object.
        const TypeInfo* type = FindTypeInfo(call.component);
        if (!type)
            Fail(Append(pointer, "component"), "unknown component type " + Quote(call.component));
        const OperationInfo* info = type->FindOperation(call.operation);
        if (!info)
            Fail(opPointer, call.component + " has no operation " + Quote(call.operation) +
                                " (its operations: " + OperationList(*type) + ")");
        if (!object->GetComponentByTypeName(call.component))
            Fail(Append(pointer, "component"),
                 Quote(object->path()) + " has no " + call.component + " component");
        signature = info->signature;
    }

    std::vector<std::string> kinds;
    // A signature that cannot be parsed does not reject the action; it turns off the checks of
    // argument count and kind.
    const bool checked = ParseSignature(signature, kinds);
    const std::string argsPointer = Append(pointer, "args");
    auto args = j.find("args");
    if (args != j.end() && !args->is_array())
        Fail(argsPointer, "expected an array of arguments, got " + Describe(*args));
    // Leaving out "args" counts as giving none, which suits an operation with the signature "()".
    const size_t given = args == j.end() ? 0 : args->size();
    if (checked && given != kinds.size())
        Fail(argsPointer, call.operation + signature + " takes " + std::to_string(kinds.size()) +
                              " argument" + (kinds.size() == 1 ? "" : "s") + ", got " +
                              std::to_string(given));
    // kinds[i] is in range because, when `checked` is true, the count test above has made both
    // sizes equal.
    for (size_t i = 0; i < given; ++i)
        call.args.push_back(
            ReadArg(context, (*args)[i], Append(argsPointer, i), checked ? &kinds[i] : nullptr));
    return call;
}

}  // namespace

// --- scalars ----------------------------------------------------------------

bool ReadBool(const json& j, const std::string& pointer) {
    if (!j.is_boolean()) Fail(pointer, "expected true or false, got " + Describe(j));
    return j.get<bool>();
}

// Takes a whole number in int range however it is written: 3, -3 and 3.0 pass, 2.5 does not.
int ReadInt(const json& j, const std::string& pointer) {
    const std::string range = " is out of range for an integer field";
    // Must come before the signed case, because is_number_integer is true for unsigned numbers as
    // well. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range test.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) Fail(pointer, Describe(j) + range);
        return static_cast<int>(j.get<uint64_t>());
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < INT_MIN || v > INT_MAX) Fail(pointer, Describe(j) + range);
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // NaN differs from its own floor and is refused here. An infinity equals its floor and is
        // stopped by the range test, which must precede the cast.
        if (d != std::floor(d)) Fail(pointer, "expected an integer, got " + Describe(j));
        if (d < INT_MIN || d > INT_MAX) Fail(pointer, Describe(j) + range);
        return static_cast<int>(d);
    }
    Fail(pointer, "expected an integer, got " + Describe(j));
}

float ReadFloat(const json& j, const std::string& pointer) {
    if (!j.is_number()) Fail(pointer, "expected a number, got " + Describe(j));
    double d = j.get<double>();
    // The test is made on the double, because a value beyond the float range has to be refused
    // before the cast: 1e39 fails, as FLT_MAX is about 3.4e38. Lost precision is accepted.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        Fail(pointer, Describe(j) + " is out of range for a number field");
    return static_cast<float>(d);
}

std::string ReadString(const json& j, const std::string& pointer) {
    if (!j.is_string()) Fail(pointer, "expected a string, got " + Describe(j));
    return j.get<std::string>();
}

Vec3 ReadVec3(const json& j, const std::string& pointer) {
    float f[3];
    ReadFloats(j, pointer, f, 3);
    return {f[0], f[1], f[2]};
}

Color ReadColor(const json& j, const std::string& pointer) {
    const std::string expected =
        "expected a colour as [r, g, b], [r, g, b, a], \"#rrggbb\" or \"#rrggbbaa\", got ";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Seven or nine characters are '#' and three or four pairs of digits, so s[i + 1] below
        // stays inside the string.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Fail(pointer, expected + Describe(j));
        // Alpha stays 1 when the text has no fourth pair.
        float channels[4] = {1, 1, 1, 1};
        // For "#ff8000" the pairs give 255, 128 and 0, so the colour is 1, about 0.502, 0 and
        // alpha 1.
        for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) Fail(pointer, expected + Describe(j));
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Fail(pointer, expected + Describe(j));
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string p = Append(pointer, i);
        channels[i] = ReadFloat(j[i], p);
        // Two hex digits cannot leave the range 0 to 1, but numbers in an array can. The pointer
        // includes the index, so the message leads to the channel at fault.
        if (channels[i] < 0 || channels[i] > 1)
            Fail(p, "colour channels go from 0 to 1, got " + Describe(j[i]));
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// The result is not null: a path that finds nothing throws. Without a scene in the context no path
// resolves, and the context's hint is added to the message.
SceneObject* ResolveObject(const ReadContext& context, const json& path,
                           const std::string& pointer) {
    if (!path.is_string())
        Fail(pointer, "expected an object path as a string, got " + Describe(path));
    const std::string& text = path.get_ref<const std::string&>();
    SceneObject* object = context.scene ? context.scene->Find(text) : nullptr;
    if (!object) Fail(pointer, Quote(text) + " names no object" + context.unresolvedHint);
    return object;
}

// --- the visitor ------------------------------------------------------------

FieldReader::FieldReader(const ReadContext& context, const json& node, std::string pointer,
                         bool single)
    : context_(context), node_(node), pointer_(std::move(pointer)), single_(single) {}

// For a JSON object whose keys are field names; a visit looks up its own name.
FieldReader FieldReader::ForObject(const ReadContext& context, const json& object,
                                   std::string pointer) {
    return FieldReader(context, object, std::move(pointer), false);
}

// For a value that belongs to the visited field itself, such as a list element, which has no key.
// The name passed to Visit is then ignored.
FieldReader FieldReader::ForValue(const ReadContext& context, const json& value,
                                  std::string pointer) {
    return FieldReader(context, value, std::move(pointer), true);
}

// Returns the JSON for a field, or null when the object has no such key. `pointer` is set only
// together with a result, so callers may use it only after testing for null.
const json* FieldReader::Take(const char* name, std::string* pointer) const {
    if (single_) {
        *pointer = pointer_;
        return &node_;
    }
    auto it = node_.find(name);
    if (it == node_.end()) return nullptr;
    *pointer = Append(pointer_, name);
    return &*it;
}

// The read function throws before the assignment, so a field whose value does not fit keeps its
// old one. The other scalar, vector and colour visits keep to this too.
void FieldReader::Visit(const char* name, bool& v) {
    std::string p;
    if (const json* j = Take(name, &p)) v = ReadBool(*j, p);
}

void FieldReader::Visit(const char* name, int& v) {
    std::string p;
    if (const json* j = Take(name, &p)) v = ReadInt(*j, p);
}

void FieldReader::Visit(const char* name, float& v) {
    std::string p;
    if (const json* j = Take(name, &p)) v = ReadFloat(*j, p);
}

void FieldReader::Visit(const char* name, std::string& v) {
    std::string p;
    if (const json* j = Take(name, &p)) v = ReadString(*j, p);
}

void FieldReader::Visit(const char* name, Vec2& v) {
    std::string p;
    const json* j = Take(name, &p);
    if (!j) return;
    float f[2];
    ReadFloats(*j, p, f, 2);
    v = {f[0], f[1]};
}

void FieldReader::Visit(const char* name, Vec3& v) {
    std::string p;
    if (const json* j = Take(name, &p)) v = ReadVec3(*j, p);
}

void FieldReader::Visit(const char* name, Color& v) {
    std::string p;
    if (const json* j = Take(name, &p)) v = ReadColor(*j, p);
}

// Accepts a name from the list, spelled exactly, or its index, and stores the index either way.
// With the names Dirt, Floor and Wall, "Wall" and 2 both store 2.
void FieldReader::Visit(const char* name, EnumAccess v) {
    std::string p;
    const json* j = Take(name, &p);
    if (!j || !v.value) return;
    const size_t count = v.names ? v.names->size() : 0;
    std::string names;
    for (size_t i = 0; i < count; ++i) names += (i ? ", " : "") + (*v.names)[i];
    if (j->is_string()) {
        for (size_t i = 0; i < count; ++i)
            if ((*v.names)[i] == j->get_ref<const std::string&>()) {
                *v.value = static_cast<int>(i);
                return;
            }
        Fail(p, "unknown value " + Describe(*j) + " (expected one of " + names + ")");
    }
    if (j->is_number()) {
        // ReadInt has already refused fractions, so 1.0 works as an index and 1.5 does not.
        int i = ReadInt(*j, p);
        if (i < 0 || static_cast<size_t>(i) >= count)
            Fail(p, "index " + std::to_string(i) + " is out of range (expected 0 to " +
                        std::to_string(static_cast<int>(count) - 1) + ", or one of " + names + ")");
        *v.value = i;
        return;
    }
    Fail(p, "expected one of " + names + " (or its index), got " + Describe(*j));
}

void FieldReader::Visit(const char* name, ReferenceAccess& ref) {
    std::string p;
    const json* j = Take(name, &p);
    if (!j) return;
    // Null clears a reference to an object. For a component reference it is accepted when nothing
    // is set, leaving the field alone, and refused when the reference currently resolves.
    if (j->is_null()) {
        if (ref.refersToObject()) {
            ref.SetObject(nullptr);
        } else if (tracking::Lookup(ref.id())) {
            Fail(p, "a component reference that is set cannot be cleared");
        }
        return;
    }
    // A plain string is itself the path. The object form replaces both the path and its pointer,
    // so an unknown object is reported at "/object" inside the reference.
    const json* path = j;
    std::string pathPointer = p;
    std::string componentType;
    if (j->is_object()) {
        CheckKeys(*j, p, {"object", "component"}, "a reference");
        auto o = j->find("object");
        if (o == j->end()) Fail(p, "a reference needs \"object\": \"path\"");
        path = &*o;
        pathPointer = Append(p, "object");
        if (auto c = j->find("component"); c != j->end())
            componentType = ReadString(*c, Append(p, "component"));
    } else if (!j->is_string()) {
        Fail(p,
             "expected a reference as \"path\" or {\"object\": \"path\", \"component\": \"Type\"}, "
             "got " +
                 Describe(*j));
    }
    SceneObject* object = ResolveObject(context_, *path, pathPointer);
    if (ref.refersToObject()) {
        // An empty "component" string counts as not given, here and below.
        if (!componentType.empty())
            Fail(Append(p, "component"), "this field refers to an object, not to a component");
        ref.SetObject(object);
        return;
    }
    const std::string target = ref.targetTypeName();
    // A named type must be present on the object and must also suit the field; SetComponent
    // decides the second by its result.
    if (!componentType.empty()) {
        Component* c = object->GetComponentByTypeName(componentType);
        if (!c)
            Fail(Append(p, "component"),
                 Quote(object->path()) + " has no " + componentType + " component");
        if (!ref.SetComponent(c))
            Fail(Append(p, "component"),
                 "a " + componentType + " does not fit this field, which refers to a " + target);
        return;
    }
    // Without a type, the first component that the field accepts wins. An object with several
    // fitting components needs the "component" key to pick a later one.
    for (auto& c : object->components())
        if (ref.SetComponent(c.get())) return;
    Fail(p, Quote(object->path()) + " has no component that fits this field (a " + target + ")");
}

void FieldReader::Visit(const char* name, ListAccess& list) {
    std::string p;
    const json* j = Take(name, &p);
    if (!j) return;
    if (!j->is_array()) Fail(p, "expected an array, got " + Describe(*j));
    // The list takes the array's length before its elements are read in place. An error partway
    // therefore leaves the new length and the elements read so far, which is why WriteFieldJson
    // tries a copy first.
    list.Resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        FieldReader element = ForValue(context_, (*j)[i], Append(p, i));
        list.VisitElement(i, element);
    }
}

void FieldReader::Visit(const char* name, RecordAccess& record) {
    std::string p;
    const json* j = Take(name, &p);
    if (!j) return;
    if (!j->is_object()) Fail(p, "expected an object, got " + Describe(*j));
    // The record goes through the same check for unknown keys as a whole object, and its fields
    // that the JSON omits keep their values.
    ReadFields(context_, *j, p, "this record", [&](FieldVisitor& v) { record.VisitFields(v); });
}

void FieldReader::Visit(const char* name, ActionList& actions) {
    std::string p;
    const json* j = Take(name, &p);
    if (!j) return;
    if (!j->is_array()) Fail(p, "expected an array of actions, got " + Describe(*j));
    // Actions are gathered in a local list and replace the old ones at the end, so a bad action
    // leaves the field unchanged. An empty array clears it.
    ActionList read;
    for (size_t i = 0; i < j->size(); ++i)
        read.calls.push_back(ReadAction(context_, (*j)[i], Append(p, i)));
    actions = std::move(read);
}

std::vector<std::string> FieldNames(const std::function<void(FieldVisitor&)>& reflect) {
    NameCollector collector;
    reflect(collector);
    return std::move(collector.names);
}

// `reflect` is called twice, first to collect names and then to read, so it must offer the same
// fields both times. `owner` is the subject of the message for an unknown key.
void ReadFields(const ReadContext& context, const json& object, const std::string& pointer,
                std::string_view owner, const std::function<void(FieldVisitor&)>& reflect) {
    if (!object.is_object()) Fail(pointer, "expected an object of fields, got " + Describe(object));
    const std::vector<std::string> names = FieldNames(reflect);
    // Keys are checked before a field is set, so a misspelled name at this level changes nothing.
    // Names inside nested records are checked later, when their visit comes.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const std::string& n : names) known = known || n == it.key();
        if (known) continue;
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        Fail(Append(pointer, it.key()), std::string(owner) + " has no field " + Quote(it.key()) +
                                            " (its fields: " + (list.empty() ? "none" : list) +
                                            ")");
    }
    // Fields are set in the order `reflect` visits them, not in the order of the JSON keys. If one
    // fails, those before it have already been set.
    FieldReader reader = FieldReader::ForObject(context, object, pointer);
    reflect(reader);
}

}  // namespace tt::leveldata
