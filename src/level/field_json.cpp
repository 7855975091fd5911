/*
 * Reads or writes one reflected field by its dotted path, or dumps a component's fields as one
 * object. RunPath splits the path and reflects the component with a PathVisitor, which descends
 * part by part and, where the path ends, hands the field to a FieldReader or a FieldWriter. The
 * PathJob carries the parts, the value to write and the result between them. Failures travel as
 * DataError and become text at the public functions.
 */
#include "level/field_json.h"

#include <charconv>
#include <vector>

#include "level/data_error.h"
#include "level/field_reader.h"
#include "level/field_writer.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {

using leveldata::DataError;
using leveldata::Fail;
using leveldata::json;

// What to do with the field a path ends at.
struct PathJob {
    // RunPath fills this anew, so one job can run on two components in turn.
    std::vector<std::string> parts;
    const json* value = nullptr;  // null: read
    leveldata::ReadContext context;
    // Set when reading; a write leaves it null.
    json result;
};

// Used in messages to show how far the path got: parts a, b, c with a count of 2 give "a.b".
std::string Joined(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count && i < parts.size(); ++i) out += (i ? "." : "") + parts[i];
    return out;
}

// Walks a dotted path through fields, list elements and records. In element
// mode (a list element) every visit matches, the index having been taken by
// the list above.
class PathVisitor final : public FieldVisitor {
public:
    // `next` is the first part not used yet. For "sounds.2.volume" the top visitor starts at 0,
    // the one for the list element at 2, and the one for that element's fields at 2 as well.
    PathVisitor(PathJob& job, size_t next, bool element)
        : job_(job), next_(next), element_(element) {}
    bool matched() const { return matched_; }

    void Visit(const char* name, bool& v) override { Leaf(name, v); }
    void Visit(const char* name, int& v) override { Leaf(name, v); }
    void Visit(const char* name, float& v) override { Leaf(name, v); }
    void Visit(const char* name, std::string& v) override { Leaf(name, v); }
    void Visit(const char* name, EnumAccess v) override { Leaf(name, v); }
    void Visit(const char* name, ReferenceAccess& v) override { Leaf(name, v); }
    void Visit(const char* name, ActionList& v) override { Leaf(name, v); }
    // Where the path ends here the whole vector is taken, as [x, y]; with one more part, as in
    // "offset.y", a single number is. Vec3 and Color work the same way.
    void Visit(const char* name, Vec2& v) override {
        if (!Match(name)) return;
        if (AtEnd()) return Act(v);
        Part(v, {{"x", &v.x}, {"y", &v.y}});
    }
    void Visit(const char* name, Vec3& v) override {
        if (!Match(name)) return;
        if (AtEnd()) return Act(v);
        Part(v, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}});
    }
    void Visit(const char* name, Color& v) override {
        if (!Match(name)) return;
        if (AtEnd()) return Act(v);
        Part(v, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
    }
    void Visit(const char* name, ListAccess& list) override {
        if (!Match(name)) return;
        if (AtEnd()) return Act(list);
        const std::string& part = job_.parts[next_];
        size_t index = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
        // from_chars stops at the first character it cannot use, so the end is compared too;
        // otherwise "2x" would pass as 2. A minus sign is refused because the index is unsigned.
        if (ec != std::errc() || end != part.data() + part.size())
            Fail("", Q(next_) + " is a list; \"" + part + "\" is not an index into it");
        if (index >= list.size())
            Fail("", "index " + part + " is past the end of " + Q(next_) + " (" +
                         std::to_string(list.size()) + " elements)");
        PathVisitor element(job_, next_ + 1, true);
        list.VisitElement(index, element);
    }
    void Visit(const char* name, RecordAccess& record) override {
        if (!Match(name)) return;
        if (AtEnd()) return Act(record);
        // An element that is a record used up no part of its own, and a named record used its name
        // in Match, so in both cases the fields are compared with parts[next_].
        PathVisitor inner(job_, next_, false);
        record.VisitFields(inner);
        if (!inner.matched()) Fail("", Q(next_) + " has no field \"" + job_.parts[next_] + "\"");
    }

private:
    bool Match(const char* name) {
        // Reflection goes on after the match. By then next_ may equal the number of parts, so this
        // test must come before parts[next_] is read.
        if (matched_) return false;
        if (!element_) {
            if (job_.parts[next_] != name) return false;
            ++next_;
        }
        matched_ = true;
        return true;
    }
    bool AtEnd() const { return next_ == job_.parts.size(); }
    std::string Q(size_t count) const { return "\"" + Joined(job_.parts, count) + "\""; }

    template <class T>
    void Leaf(const char* name, T&& v) {
        if (!Match(name)) return;
        if (!AtEnd())
            Fail("", Q(next_) + " has no parts to look up \"" + job_.parts[next_] + "\" in");
        Act(v);
    }

    template <class T>
    void Act(T&& v) {
        // The value's address tells a write from a read. ForValue makes a reader that ignores
        // field names, so the empty name passed to it does not matter.
        if (job_.value) {
            leveldata::FieldReader reader =
                leveldata::FieldReader::ForValue(job_.context, *job_.value, "");
            reader.Visit("", v);
        } else {
            leveldata::FieldWriter writer(true);
            writer.Visit("", v);
            job_.result = std::move(writer.result());
        }
    }

    template <class V>
    void Part(V&, std::initializer_list<std::pair<const char*, float*>> parts) {
        const std::string& want = job_.parts[next_];
        for (auto& [partName, slot] : parts) {
            if (want != partName) continue;
            // A channel is a plain number, so "offset.y.z" fails here.
            if (next_ + 1 != job_.parts.size()) Fail("", Q(next_ + 1) + " has no parts");
            ++next_;
            Act(*slot);
            return;
        }
        std::string names;
        for (auto& p : parts) names += std::string(names.empty() ? "" : ", ") + p.first;
        Fail("", Q(next_) + " has no part \"" + want + "\" (its parts: " + names + ")");
    }

    PathJob& job_;
    size_t next_;
    bool element_;
    bool matched_ = false;
};

// Empty parts are kept: "a..b" gives a, an empty part and b, and an empty path gives one empty
// part. RunPath can then reject them, and parts[0] exists for its message.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        parts.emplace_back(
            path.substr(start, dot == std::string_view::npos ? path.npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

void RunPath(Component& component, std::string_view path, PathJob& job) {
    job.parts = SplitPath(path);
    for (const std::string& p : job.parts)
        if (p.empty()) Fail("", "the field path " + leveldata::Quote(path) + " has an empty part");
    PathVisitor visitor(job, 0, false);
    component.Reflect(visitor);
    // Reflect reports nothing about unknown names, so a path whose first part fits no field shows
    // up as a visitor that did not match.
    if (!visitor.matched())
        Fail("", std::string(component.typeName()) + " has no field \"" + job.parts[0] + "\"");
}

std::string Message(std::string_view path, const DataError& e) {
    // Errors found inside the value carry a pointer into it.
    std::string where(path);
    // PathVisitor fails with an empty pointer, since its messages name the path themselves.
    if (!e.pointer.empty()) where += " (at " + e.pointer + " in the value)";
    return where + ": " + e.message;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::optional<nlohmann::json> ReadFieldJson(Component& component, std::string_view path,
                                            std::string* error) {
    PathJob job;
    try {
        RunPath(component, path, job);
    } catch (const DataError& e) {
        // Only DataError becomes a message here; other exceptions pass through to the caller.
        SetError(error, Message(path, e));
        return std::nullopt;
    }
    return std::move(job.result);
}

nlohmann::json FieldsToJson(Component& component) {
    leveldata::FieldWriter writer(false);
    component.Reflect(writer);
    return std::move(writer.result());
}

bool WriteFieldJson(Component& component, std::string_view path, const nlohmann::json& value,
                    std::string* error) {
    PathJob job;
    job.value = &value;
    // Both runs below look references up in the component's own scene, the run on the copy
    // included.
    job.context.scene = &component.scene();
    try {
        // Try on a copy first, so that a value that fails halfway through a
        // list leaves the component as it was.
        std::unique_ptr<Component> trial = component.Clone();
        RunPath(*trial, path, job);
        // Reached once the copy has taken the value, with the same job and therefore the same
        // value and context.
        RunPath(component, path, job);
    } catch (const DataError& e) {
        SetError(error, Message(path, e));
        return false;
    } catch (const std::exception& e) {
        // DataError does not derive from std::exception, so this handler covers the other
        // failures, such as one thrown while cloning.
        SetError(error, std::string(path) + ": " + e.what());
        return false;
    }
    return true;
}

}  // namespace tt
