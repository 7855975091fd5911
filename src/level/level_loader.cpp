/*
 * Loads a level from JSON text into a scene, and removes what it made when something is wrong.
 * LoadLevelText parses the text and its part files before touching the engine, then runs
 * LevelBuilder with waking suspended. The builder creates objects and components first, completes
 * templates in dependency order, places copies, and sets the remaining fields last, because fields
 * may name objects further on in the file. Errors carry a JSON pointer and become text naming the
 * file. A successful load is remembered per scene, and registered checks run before the objects
 * wake.
 */
#include "level/level_loader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "level/data_error.h"
#include "level/field_reader.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/visual.h"

namespace tt {

namespace {

using namespace leveldata;

// Also bounds the recursion of BuildObject and CollectPlaced over the JSON. A root object sits at
// depth 3 (document, "objects" array, object) and a generation of children adds 2, so at most 48
// generations fit below it: 3 + 2 * 48 = 99.
constexpr int kMaxNesting = 100;             // arrays and objects inside each other
constexpr size_t kMaxFileBytes = 64u << 20;  // far above any real level
constexpr int kMaxLayer = 31;                // layers form 32-bit masks

// --- text checks before parsing ------------------------------------------

// The line of the first place nested deeper than kMaxNesting, or 0.
size_t TooDeepAt(std::string_view text) {
    // The scan skips strings, so "[[[" inside a name does not count. The 100th open bracket passes
    // and the 101st returns its line. A stray closing bracket makes depth negative; the parser
    // refuses such text by itself.
    int depth = 0;
    size_t line = 1;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

// Parses, remembering the first key that appears twice in one object (the
// parser would silently keep the last). Events go to the plain document
// builder: the one that takes a callback looks through the whole enclosing
// array at the end of every object, which makes long arrays quadratic.
class Parser {
public:
    // Throws on bad input, as the document builder does so from its parse_error, which is why
    // sax_parse's result is not tested. The frames stay as they stood, and that lets NextPointer
    // tell where reading stopped.
    json Parse(std::string_view text) {
        json doc;
        Events events{*this, nlohmann::detail::json_sax_dom_parser<json>(doc)};
        json::sax_parse(text.begin(), text.end(), &events);
        return doc;
    }
    const std::string& duplicate() const { return duplicate_; }
    // Where the value being read when the parser gave up sits: an array's
    // element is counted only once it has been read.
    std::string NextPointer() const {
        // In the innermost array the failed element is index + 1, while outer arrays have already
        // counted the element being read. For {"a": [1, 2, 1e400]} index is 1 after two values,
        // giving /a/2. A failure outside any container gives "/".
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            const long index = i + 1 == frames_.size() ? f.index + 1 : f.index;
            p = f.object ? Append(p, f.key) : Append(p, static_cast<size_t>(index));
        }
        return p.empty() ? "/" : p;
    }

private:
    // One open array or object. An array uses index, -1 until its first element; an object uses
    // key, the latest one read, and keys, those seen in it so far.
    struct Frame {
        bool object;
        std::string key;
        long index = -1;
        std::set<std::string> keys;
    };
    void Count() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    }
    // Tracks where the parser is, and hands every event on to the builder.
    struct Events {
        Parser& p;
        nlohmann::detail::json_sax_dom_parser<json> dom;
        // In these handlers the comma operator runs the tracking first, then returns the builder's
        // answer, which tells the parser whether to go on.
        bool null() { return p.Value(), dom.null(); }
        bool boolean(bool v) { return p.Value(), dom.boolean(v); }
        bool number_integer(json::number_integer_t v) { return p.Value(), dom.number_integer(v); }
        bool number_unsigned(json::number_unsigned_t v) {
            return p.Value(), dom.number_unsigned(v);
        }
        bool number_float(json::number_float_t v, const json::string_t& s) {
            return p.Value(), dom.number_float(v, s);
        }
        bool string(json::string_t& v) { return p.Value(), dom.string(v); }
        bool binary(json::binary_t& v) { return p.Value(), dom.binary(v); }
        bool start_object(std::size_t n) { return p.Start(true), dom.start_object(n); }
        bool start_array(std::size_t n) { return p.Start(false), dom.start_array(n); }
        bool key(json::string_t& k) { return p.Key(k), dom.key(k); }
        bool end_object() { return p.frames_.pop_back(), dom.end_object(); }
        bool end_array() { return p.frames_.pop_back(), dom.end_array(); }
        template <class Exception>
        bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
            return dom.parse_error(at, token, e);
        }
    };
    void Value() { Count(); }
    // The container is counted in its parent before its own frame goes on the stack; counting
    // afterwards would advance the new array's index instead.
    void Start(bool object) {
        Count();
        frames_.push_back({object});
    }
    void Key(const std::string& key) {
        Frame& f = frames_.back();
        // Set before the duplicate test, so that Pointer() ends in the repeated key: {"a": {"b":
        // 1, "b": 2}} is reported at /a/b. Later duplicates are dropped, since duplicate_ keeps
        // the first.
        f.key = key;
        if (!f.keys.insert(f.key).second && duplicate_.empty())
            duplicate_ = Pointer() + ": the key " + Quote(f.key) + " appears twice";
    }
    std::string Pointer() const {
        std::string p;
        for (const Frame& f : frames_)
            p = f.object ? Append(p, f.key) : Append(p, static_cast<size_t>(f.index));
        return p;
    }
    std::vector<Frame> frames_;
    std::string duplicate_;
};

// Line and column of the first number token `token` outside strings, for the
// parser's messages that name a number but not its place.
std::string NumberPlace(std::string_view text, std::string_view token) {
    size_t line = 1, column = 1;
    bool inString = false, escaped = false;
    // The character before a match must be one that may precede a number, so 1e400 is not found
    // inside 21e400. strchr would accept a NUL byte too, as it matches the terminator;
    // ParseLevelText refuses such text before calling this.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (text.substr(i, token.size()) == token &&
                   (i == 0 || std::strchr(" \t\r\n,:[", text[i - 1]))) {
            return "line " + std::to_string(line) + ", column " + std::to_string(column);
        }
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {};
}

// The parser's own message without its exception prefix, with the bytes it
// quotes from the file made printable (the file may not be text at all).
std::string ParserMessage(const json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    std::string what = e.what();
    for (const char* marker : {"parse error at ", "] "}) {
        size_t at = what.find(marker);
        if (at == std::string::npos) continue;
        what = what.substr(at + std::strlen(marker));
        break;
    }
    std::string out;
    // Read as unsigned char so that bytes from 0x80 up stay positive and c >> 4 is a valid index:
    // 0xe9 becomes \xe9 and a newline \x0a.
    for (unsigned char c : what) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// --- building -----------------------------------------------------------

struct PendingFields {
    // Component and JSON are both borrowed: the component belongs to its object, and the parsed
    // documents must outlive Build.
    Component* component;
    const json* fields;
    std::string pointer;
};

struct Placement {
    const json* node;
    std::string pointer;
    // Null when the copy becomes a root object; copies inside a template have a parent.
    SceneObject* parent;
    size_t index;  // among its JSON siblings
};

// The position in this table is cast to Shape in ApplyVisual, so the order must follow that enum.
// "none" fills slot 0 and cannot be asked for by name.
const char* const kShapeNames[] = {"none", "box", "cylinder", "sphere", "capsule", "plane", "cone"};

// Serves a single load: Build once, then Rollback if it threw. Its queues hold work that must
// wait: placements until the templates are complete, fields until the objects they may name exist,
// reservations until the rest has succeeded.
class LevelBuilder {
public:
    // The roots present now are counted so that a placed root can be moved among this level's
    // roots: with 5 older roots, the entry at index 2 goes to sibling index 7.
    explicit LevelBuilder(Scene& scene) : scene_(scene), rootBase_(scene.roots().size()) {}

    // `parts`: the level's part files with their paths; pointers into a part
    // start "@<path>#", which the error message turns into the part's name.
    void Build(const json& doc, const std::vector<std::pair<std::string, json>>& parts,
               LevelInfo& info) {
        if (!doc.is_object())
            Fail("", "a level is an object with \"name\" and \"objects\", got " + Describe(doc));
        CheckKeys(doc, "", {"name", "nextLevel", "parts", "templates", "objects"}, "a level");
        auto name = doc.find("name");
        if (name == doc.end()) Fail("", "a level needs a \"name\"");
        info.name = ReadString(*name, "/name");
        if (auto next = doc.find("nextLevel"); next != doc.end()) {
            info.nextLevel = ReadInt(*next, "/nextLevel");
            if (info.nextLevel < 0)
                Fail("/nextLevel", "a level index counts from 0, got " + Describe(*next));
        }
        struct Source {
            const json* templates;
            const json* objects;
            std::string base;  // pointer prefix
        };
        // The level's own arrays come first, then the parts' in listed order, which fixes the
        // order of templates and roots. An absent array is null and the loops below skip it.
        std::vector<Source> sources{{Array(doc, "templates", ""), Array(doc, "objects", ""), ""}};
        for (const auto& [label, part] : parts) {
            const std::string base = "@" + label + "#";
            if (!part.is_object())
                Fail(base, "a level part is an object with \"templates\" and \"objects\", got " +
                               Describe(part));
            // A part cannot name parts of its own, so parts do not nest.
            CheckKeys(part, base, {"templates", "objects"}, "a level part");
            sources.push_back({Array(part, "templates", base), Array(part, "objects", base), base});
        }

        // Every object and component first, so that fields may refer forward.
        // Templates that place templates wait for those to be complete.
        for (const Source& src : sources)
            if (src.templates)
                for (size_t i = 0; i < src.templates->size(); ++i) {
                    // The size before the push is the new entry's index, under which BuildObject
                    // queues placements and fields. BuildObject also holds a reference to the
                    // entry's pointer, so templates_ must not grow while it runs.
                    currentTemplate_ = templates_.size();
                    templates_.push_back(
                        {&(*src.templates)[i], Append(src.base + "/templates", i)});
                    BuildObject((*src.templates)[i], templates_.back().pointer, nullptr, true, i);
                }
        // Runs on across the sources: with 3 objects in the level, the first part's first object
        // has index 3.
        size_t rootIndex = 0;
        for (const Source& src : sources)
            if (src.objects)
                for (size_t i = 0; i < src.objects->size(); ++i, ++rootIndex)
                    BuildObject((*src.objects)[i], Append(src.base + "/objects", i), nullptr, false,
                                rootIndex);

        // Each template is complete (its placed templates copied, its fields
        // set) before anything is copied from it.
        ReadContext templateContext{&scene_,
                                    " (a template may refer to templates and to objects not "
                                    "placed from a template)"};
        // From here a placement met inside another one is carried out at once by BuildObject.
        // Queuing it would append to the placements list that the loop below is walking.
        placingInTemplates_ = true;
        // Place copies a template as it stands, so the templates it places must already have their
        // own copies and field values. A template's fields are set after its placements, as these
        // can add entries to the same list.
        for (size_t t : TemplateOrder()) {
            currentTemplate_ = t;
            for (const Placement& p : templates_[t].placements)
                Place(*p.node, p.pointer, p.parent, &p.index, true);
            for (const PendingFields& f : templates_[t].fields) SetFields(templateContext, f);
        }
        placingInTemplates_ = false;
        // Does for objects what placingInTemplates_ does for templates: placements found while
        // placing are not added to placements_, which is being walked.
        templatesReady_ = true;
        for (const Placement& p : placements_) Place(*p.node, p.pointer, p.parent, &p.index, false);

        // By now the copies exist too, so a reference may name an object inside a placed template,
        // whichever comes first in the file.
        ReadContext context{&scene_, ""};
        for (const PendingFields& p : objectFields_) SetFields(context, p);

        // Last, so that a level refused above has made no storage.
        for (const Reservation& r : reservations_)
            if (SceneObject* t = r.original.get()) scene_.Reserve(*t, r.copies);
    }

    // made_ lists roots and templates; the other objects of the load hang below them.
    void Rollback() {
        for (auto& h : made_) scene_.Destroy(h.get());
        scene_.FlushDestroyed();
    }

private:
    // Null when the key is absent, which callers treat as an empty list. A key with another kind
    // of value is an error, even null.
    static const json* Array(const json& node, const char* key, const std::string& pointer) {
        auto it = node.find(key);
        if (it == node.end()) return nullptr;
        if (!it->is_array()) Fail(Append(pointer, key), "expected an array, got " + Describe(*it));
        return &*it;
    }

    static std::string ReadName(const json& node, const std::string& pointer) {
        const std::string p = Append(pointer, "name");
        // Callers have made sure that "name" is there: operator[] on a const json has no defined
        // result for a missing key.
        std::string name = ReadString(node["name"], p);
        if (name.empty()) Fail(p, "an object name cannot be empty");
        if (name.find('/') != std::string::npos)
            Fail(p, "an object name cannot contain '/' (paths use it), got " + Quote(name));
        if (name.front() == '#')
            Fail(p, "an object name cannot start with '#', got " + Quote(name));
        return name;
    }

    // Creates one object and, through BuildChildren, its subtree. Components are made here but
    // their fields are queued. An entry with "template" is handed to Place or put off.
    // `inTemplate` holds for the whole subtree of a "templates" entry; `index` is the place among
    // the JSON siblings and matters when the entry is put off.
    void BuildObject(const json& node, const std::string& pointer, SceneObject* parent,
                     bool inTemplate, size_t index) {
        if (!node.is_object()) Fail(pointer, "expected an object, got " + Describe(node));
        CheckKeys(node, pointer,
                  {"name", "template", "tag", "layer", "active", "position", "rotation", "scale",
                   "visual", "components", "children", "reserve"},
                  "an object");
        if (node.contains("template")) {
            if (inTemplate && !parent)
                Fail(Append(pointer, "template"),
                     "a template at the top of \"templates\" cannot be a copy of another; "
                     "place that one inside it");
            // Once templates are being completed, or are complete for an object outside them, the
            // copy is made right away in file order and needs no index. Before that the entry
            // waits: inside a template in that template's own list, elsewhere in placements_.
            if (inTemplate && placingInTemplates_) {
                Place(node, pointer, parent, nullptr, true);
            } else if (inTemplate) {
                templates_[currentTemplate_].placements.push_back({&node, pointer, parent, index});
            } else if (!templatesReady_) {
                placements_.push_back({&node, pointer, parent, index});
            } else {
                Place(node, pointer, parent, nullptr, false);
            }
            return;
        }
        if (!node.contains("name")) Fail(pointer, "an object needs a \"name\"");
        std::string name = ReadName(node, pointer);
        SceneObject* object =
            inTemplate && !parent ? scene_.CreateTemplate(name) : scene_.CreateObject(name, parent);
        // Listed before the name check, so that Rollback finds the object if the check fails.
        if (!parent) made_.push_back(object);
        CheckUnique(*object, Append(pointer, "name"));
        if (auto reserve = node.find("reserve"); reserve != node.end()) {
            const std::string rp = Append(pointer, "reserve");
            if (!inTemplate || parent)
                Fail(rp, "only a template (at the top of \"templates\") reserves copies");
            const int copies = ReadInt(*reserve, rp);
            if (copies < 0 || copies > kMaxReservedCopies)
                Fail(rp, "a template reserves 0 to " + std::to_string(kMaxReservedCopies) +
                             " copies, got " + Describe(*reserve));
            reservations_.push_back({object, static_cast<size_t>(copies)});
        }
        ApplyObjectKeys(*object, node, pointer);
        AddComponents(*object, node, pointer, inTemplate, false);
        BuildChildren(*object, node, pointer, inTemplate);
    }

    // A deep copy of a template, with the entry's own keys applied over it.
    // `index`: the entry's place among its JSON siblings when it was put off
    // until the templates were complete, so its later siblings exist already.
    void Place(const json& node, const std::string& pointer, SceneObject* parent,
               const size_t* index, bool inTemplate) {
        const std::string tp = Append(pointer, "template");
        const std::string templateName = ReadString(node["template"], tp);
        SceneObject* original = scene_.FindTemplate(templateName);
        if (!original) Fail(tp, "no template is named " + Quote(templateName));
        SceneObject* object = scene_.Instantiate(*original, parent);
        if (!parent) made_.push_back(object);
        // A name clash is blamed on the "name" key when the entry has one, else on "template",
        // since the name then came with the copy.
        std::string namePointer = tp;
        if (node.contains("name")) {
            object->SetName(ReadName(node, pointer));
            namePointer = Append(pointer, "name");
        }
        // Moves a copy that was put off to its JSON position. For [A, copy, B], A and B exist
        // already and the copy must go between them, at index 1. Roots are offset by those present
        // before the load.
        if (index) object->SetSiblingIndex(static_cast<int>(parent ? *index : rootBase_ + *index));
        // Checked after renaming, so the name the copy came with is not marked as taken.
        CheckUnique(*object, namePointer);
        ApplyObjectKeys(*object, node, pointer);
        AddComponents(*object, node, pointer, inTemplate, true);
        // childCount() is read before BuildChildren adds anything, so it counts the children that
        // came with the copy.
        BuildChildren(*object, node, pointer, inTemplate, object->childCount());
    }

    // A child entry of a placement that names one of the copy's own children
    // (and places nothing) edits that child, at any depth: one copy's fields
    // that point outside the template are set where the copy is placed.
    void EditCopiedChild(SceneObject& child, const json& node, const std::string& pointer,
                         bool inTemplate) {
        // "template" and "reserve" are not accepted, as the entry changes an existing child.
        // "name" serves to find the child and does not rename it.
        CheckKeys(node, pointer,
                  {"name", "tag", "layer", "active", "position", "rotation", "scale", "visual",
                   "components", "children"},
                  "an edit of a copied child");
        ApplyObjectKeys(child, node, pointer);
        AddComponents(child, node, pointer, inTemplate, true);
        BuildChildren(child, node, pointer, inTemplate, child.childCount());
    }

    // Null sends the entry to BuildObject, which creates an object or reports what is malformed.
    // The search stops after the copied children: if one entry adds "Rug", a second "Rug" entry
    // does not edit it but fails in CheckUnique.
    static SceneObject* CopiedChildNamed(SceneObject& object, size_t copied, const json& node) {
        if (!node.is_object() || node.contains("template")) return nullptr;
        auto name = node.find("name");
        if (name == node.end() || !name->is_string()) return nullptr;
        for (size_t i = 0; i < copied && i < object.childCount(); ++i)
            if (SceneObject* c = object.child(i); c && c->name() == *name) return c;
        return nullptr;
    }

    // Each object is checked once its name is final. The names already taken
    // under a parent are kept in a set, so that a level of many objects loads
    // in time that grows with their number rather than its square.
    void CheckUnique(const SceneObject& object, const std::string& pointer) {
        // takenNames_ is keyed by parent, null standing for the root level. The first check under
        // a parent fills the set from what is there; after that a new name costs one insertion,
        // whose failure means a duplicate.
        SceneObject* parent = object.parent();
        auto [it, first] = takenNames_.try_emplace(parent);
        std::unordered_set<std::string>& taken = it->second;
        if (first) {
            // What the parent holds already (a template's copied children).
            if (parent) {
                for (auto& c : parent->children())
                    if (c.get() != &object) taken.insert(c->name());
            } else {
                // At root level the comparison covers roots made by this load, so one that was in
                // the scene earlier may share a name. Templates are in made_ too, and the parent()
                // test leaves them out.
                for (auto& h : made_)
                    if (SceneObject* o = h.get(); o && o != &object && !o->parent())
                        taken.insert(o->name());
            }
        }
        if (taken.insert(object.name()).second) return;
        if (!parent) Fail(pointer, "another root object is already named " + Quote(object.name()));
        if (parent == scene_.templateRoot())
            Fail(pointer, "another template is already named " + Quote(object.name()));
        Fail(pointer, "another object under " + Quote(parent->path()) + " is already named " +
                          Quote(object.name()));
    }

    // Sets what the entry names and leaves the rest, which is how an entry on a copy overrides
    // single values of its template.
    void ApplyObjectKeys(SceneObject& object, const json& node, const std::string& pointer) {
        if (auto it = node.find("tag"); it != node.end())
            object.SetTag(ReadString(*it, Append(pointer, "tag")));
        if (auto it = node.find("layer"); it != node.end()) {
            const std::string p = Append(pointer, "layer");
            int layer = ReadInt(*it, p);
            if (layer < 0 || layer > kMaxLayer)
                Fail(p, "a layer goes from 0 to " + std::to_string(kMaxLayer) + ", got " +
                            Describe(*it));
            object.SetLayer(layer);
        }
        if (auto it = node.find("position"); it != node.end())
            object.SetLocalPosition(ReadVec3(*it, Append(pointer, "position")));
        if (auto it = node.find("rotation"); it != node.end())
            object.SetLocalEulerAngles(ReadVec3(*it, Append(pointer, "rotation")));
        if (auto it = node.find("scale"); it != node.end())
            object.SetLocalScale(ReadVec3(*it, Append(pointer, "scale")));
        if (auto it = node.find("visual"); it != node.end())
            ApplyVisual(object, *it, Append(pointer, "visual"));
        // Last: while waking is suspended this only records the flag.
        if (auto it = node.find("active"); it != node.end())
            object.SetActive(ReadBool(*it, Append(pointer, "active")));
    }

    static void ApplyVisual(SceneObject& object, const json& j, const std::string& pointer) {
        if (!j.is_object()) Fail(pointer, "expected a visual object, got " + Describe(j));
        CheckKeys(j, pointer, {"shape", "size", "offset", "color", "castShadow", "unlit"},
                  "a visual");
        // Starting from the current visual lets an entry on a copy change one thing: a "color"
        // over a box keeps the box. With no shape to start from, "shape" is required below.
        Visual visual = object.visual() ? *object.visual() : Visual{};
        if (auto it = j.find("shape"); it != j.end()) {
            const std::string p = Append(pointer, "shape");
            std::string shape = ReadString(*it, p);
            // Case does not matter: "Box" becomes "box" and matches slot 1. The cast to unsigned
            // char is needed because tolower is undefined for most negative values. The error
            // message still shows the text as written.
            for (char& c : shape)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            bool found = false;
            for (size_t i = 1; i < std::size(kShapeNames); ++i)
                if (shape == kShapeNames[i]) {
                    visual.shape = static_cast<Shape>(i);
                    found = true;
                }
            if (!found)
                Fail(p, "unknown shape " + Describe(*it) +
                            " (expected box, cylinder, sphere, capsule, plane or cone)");
        } else if (visual.shape == Shape::None) {
            Fail(pointer, "a visual needs a \"shape\"");
        }
        if (auto it = j.find("size"); it != j.end())
            visual.size = ReadVec3(*it, Append(pointer, "size"));
        if (auto it = j.find("offset"); it != j.end())
            visual.offset = ReadVec3(*it, Append(pointer, "offset"));
        if (auto it = j.find("color"); it != j.end())
            visual.color = ReadColor(*it, Append(pointer, "color"));
        if (auto it = j.find("castShadow"); it != j.end())
            visual.castShadow = ReadBool(*it, Append(pointer, "castShadow"));
        if (auto it = j.find("unlit"); it != j.end())
            visual.unlit = ReadBool(*it, Append(pointer, "unlit"));
        object.SetVisual(std::make_unique<Visual>(visual));
    }

    // On a placed template (`onCopy`), an entry whose type the copy already has
    // sets that component's fields instead of adding a second one.
    void AddComponents(SceneObject& object, const json& node, const std::string& pointer,
                       bool inTemplate, bool onCopy) {
        const json* list = Array(node, "components", pointer);
        if (!list) return;
        for (size_t i = 0; i < list->size(); ++i) {
            const json& entry = (*list)[i];
            const std::string p = Append(Append(pointer, "components"), i);
            if (!entry.is_object())
                Fail(p, "expected a component {\"type\", \"fields\"}, got " + Describe(entry));
            CheckKeys(entry, p, {"type", "enabled", "fields"}, "a component");
            auto type = entry.find("type");
            if (type == entry.end()) Fail(p, "a component needs a \"type\"");
            const std::string typeName = ReadString(*type, Append(p, "type"));
            const TypeInfo* info = FindTypeInfo(typeName);
            // A type registered without a create function cannot be made from a file and gets the
            // same message as an unknown one.
            if (!info || !info->create)
                Fail(Append(p, "type"), "unknown component type " + Quote(typeName));
            // On a copy, an entry for a type it lacks adds the component. On a plain object this
            // lookup is skipped, so two entries of one type make two components.
            Component* component = onCopy ? object.GetComponentByTypeName(typeName) : nullptr;
            if (!component) {
                std::unique_ptr<Component> made = info->create();
                if (!made) Fail(Append(p, "type"), "the type " + typeName + " made no component");
                component = object.AddComponent(std::move(made));
            }
            if (auto it = entry.find("enabled"); it != entry.end())
                component->SetEnabled(ReadBool(*it, Append(p, "enabled")));
            // Fields wait because a reference may name an object not built yet. Inside a template
            // they go to that template's own queue, as they must be set before it is copied; the
            // others are set near the end of Build.
            if (auto it = entry.find("fields"); it != entry.end())
                (inTemplate ? templates_[currentTemplate_].fields : objectFields_)
                    .push_back({component, &*it, Append(p, "fields")});
        }
    }

    // `copied`: how many of the object's first children came with its copy
    // of a template (0 for an object that is no copy).
    void BuildChildren(SceneObject& object, const json& node, const std::string& pointer,
                       bool inTemplate, size_t copied = 0) {
        const json* children = Array(node, "children", pointer);
        if (!children) return;
        // An entry either edits a child that came with the copy or adds a new one. For an object
        // that is no copy, `copied` is 0 and nothing matches.
        for (size_t i = 0; i < children->size(); ++i) {
            const std::string p = Append(Append(pointer, "children"), i);
            if (SceneObject* own = CopiedChildNamed(object, copied, (*children)[i]))
                EditCopiedChild(*own, (*children)[i], p, inTemplate);
            else
                BuildObject((*children)[i], p, &object, inTemplate, i + copied);
        }
    }

    // ReadFields passes a visitor to the lambda, and Reflect shows it the component's fields; the
    // type name goes into messages.
    static void SetFields(const ReadContext& context, const PendingFields& p) {
        ReadFields(context, *p.fields, p.pointer, p.component->typeName(),
                   [&](FieldVisitor& v) { p.component->Reflect(v); });
    }

    // The names of the templates placed anywhere inside `node`.
    static void CollectPlaced(const json& node, std::vector<std::string>& names) {
        // Malformed entries are skipped without an error, since building them reports it. Children
        // of a placement are searched too, because they can place further templates inside the
        // copy.
        if (!node.is_object()) return;
        if (auto it = node.find("template"); it != node.end() && it->is_string())
            names.push_back(it->get<std::string>());
        if (auto it = node.find("children"); it != node.end() && it->is_array())
            for (const json& child : *it) CollectPlaced(child, names);
    }

    // The templates in an order where each comes after the templates it places;
    // a template that places itself, directly or through others, is an error.
    std::vector<size_t> TemplateOrder() const {
        // Names line up with templates_ by index. BuildObject has already insisted on a unique
        // name, so indexOf has one match at most.
        std::vector<std::string> names;
        for (const TemplateEntry& t : templates_) {
            auto it = t.node->find("name");
            names.push_back(it != t.node->end() && it->is_string() ? it->get<std::string>() : "");
        }
        auto indexOf = [&](const std::string& name) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == name) return i;
            return names.size();
        };
        // placed[i] lists the templates that template i needs, with repeats when it places one
        // twice. A name that is not among this level's templates adds nothing; Place looks it up
        // in the scene and reports it if it is missing there.
        std::vector<std::vector<size_t>> placed(templates_.size());
        for (size_t i = 0; i < templates_.size(); ++i) {
            std::vector<std::string> inside;
            if (auto it = templates_[i].node->find("children");
                it != templates_[i].node->end() && it->is_array())
                for (const json& child : *it) CollectPlaced(child, inside);
            for (const std::string& n : inside)
                if (size_t j = indexOf(n); j < names.size()) placed[i].push_back(j);
        }
        // Depth-first search: kOpen marks templates on the current path, kDone those already in
        // `order`. A template is appended after those it places, so A placing B and B placing C
        // gives C, B, A.
        enum : uint8_t { kNew, kOpen, kDone };
        std::vector<uint8_t> state(templates_.size(), kNew);
        std::vector<size_t> order, path;
        std::function<void(size_t)> visit = [&](size_t i) {
            state[i] = kOpen;
            path.push_back(i);
            for (size_t j : placed[i]) {
                // Meeting an open template closes a loop. The chain starts where that template
                // sits on the path, so if D places A, A places B and B places A, the message shows
                // A -> B -> A without D.
                if (state[j] == kOpen) {
                    std::string chain;
                    for (auto at = std::find(path.begin(), path.end(), j); at != path.end(); ++at)
                        chain += names[*at] + " -> ";
                    Fail(Append(templates_[j].pointer, "name"), "the template " + Quote(names[j]) +
                                                                    " places itself (" + chain +
                                                                    names[j] + ")");
                }
                if (state[j] == kNew) visit(j);
            }
            path.pop_back();
            state[i] = kDone;
            order.push_back(i);
        };
        for (size_t i = 0; i < templates_.size(); ++i)
            if (state[i] == kNew) visit(i);
        return order;
    }

    Scene& scene_;
    size_t rootBase_;  // roots that were there before the load
    struct TemplateEntry {
        const json* node;
        std::string pointer;
        std::vector<Placement> placements;  // templates it places, copied once they are complete
        std::vector<PendingFields> fields;  // its own and its copies' fields
    };
    std::vector<TemplateEntry> templates_;  // the top of "templates", in file order
    size_t currentTemplate_ = 0;            // the template being built or completed
    bool placingInTemplates_ = false;       // templates are being completed
    bool templatesReady_ = false;
    std::vector<Handle<SceneObject>> made_;  // roots and templates this load made
    std::unordered_map<const SceneObject*, std::unordered_set<std::string>> takenNames_;
    struct Reservation {
        Handle<SceneObject> original;
        size_t copies;
    };
    static constexpr int kMaxReservedCopies = 1000;
    std::vector<Reservation> reservations_;
    std::vector<PendingFields> objectFields_;
    // Placements outside templates, in file order; Place relies on that order when it sets sibling
    // indices.
    std::vector<Placement> placements_;
};

// The last successful load per scene, keyed by the scene's template holder
// (a tracked object, so a later engine at the same address is not mistaken).
std::vector<std::pair<TrackId, LevelInfo>>& LoadedLevels() {
    static std::vector<std::pair<TrackId, LevelInfo>> loaded;
    return loaded;
}

void RememberLevel(Scene& scene, LevelInfo info) {
    auto& loaded = LoadedLevels();
    // Lookup gives null once the tracked object is gone, so entries of destroyed scenes are
    // dropped here and do not pile up.
    std::erase_if(loaded, [](auto& entry) { return tracking::Lookup(entry.first) == nullptr; });
    const TrackId id = scene.templateRoot()->trackId();
    // A later level in the same scene replaces the entry, so a scene has one at most.
    for (auto& entry : loaded)
        if (entry.first == id) {
            entry.second = std::move(info);
            return;
        }
    loaded.emplace_back(id, std::move(info));
}

}  // namespace

namespace {

// Parses one file's text; on failure `error` says where ("<file>: ...").
bool ParseLevelText(std::string_view text, const std::string& fileName, json& doc,
                    std::string& error) {
    // Tested here as well as in ReadTextFile, because LoadLevelText takes text that need not come
    // from a file. The shift turns bytes into MB: (64 << 20) >> 20 is 64.
    if (text.size() > kMaxFileBytes) {
        error =
            fileName + ": the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    if (size_t line = TooDeepAt(text)) {
        error = fileName + ": line " + std::to_string(line) +
                ": arrays and objects nest deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    // The parser takes a NUL byte for the end of the text and would ignore
    // whatever follows it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const size_t lineStart = before.rfind('\n');
        error =
            fileName + ": line " +
            std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", column " +
            std::to_string(nul - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1) +
            ": a NUL byte; a level file is JSON text, with nothing after the JSON";
        return false;
    }
    // Declared outside the try block because the overflow handler asks it for NextPointer().
    Parser parser;
    // The handlers go from specific to general: parse_error and out_of_range derive from
    // json::exception, which would catch them if it came first.
    try {
        doc = parser.Parse(text);
    } catch (const json::parse_error& e) {
        error = fileName + ": " + ParserMessage(e);
        return false;
    } catch (const json::out_of_range& e) {
        // "number overflow parsing '1e400'": the parser names the number only.
        const std::string message = ParserMessage(e);
        // The number stands between the message's first and last single quote. Without a usable
        // pair the place stays empty and the error gives the JSON pointer alone.
        const size_t open = message.find('\''), close = message.rfind('\'');
        std::string place;
        if (open != std::string::npos && close > open)
            place = NumberPlace(text, std::string_view(message).substr(open + 1, close - open - 1));
        error = fileName + ": " + (place.empty() ? "" : place + ": ") + parser.NextPointer() +
                ": " + message + " (past the range of a number)";
        return false;
    } catch (const json::exception& e) {
        error = fileName + ": the file is not valid JSON: " + ParserMessage(e);
        return false;
    } catch (const std::exception& e) {
        error = fileName + ": the file could not be read: " + e.what();
        return false;
    }
    // Tested after the parse, so a syntax error is reported ahead of a repeated key.
    if (!parser.duplicate().empty()) {
        error = fileName + ": " + parser.duplicate();
        return false;
    }
    return true;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error,
                  const char* what) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": " +
                (std::filesystem::exists(path, ec) ? std::string("not a file")
                                                   : "no such " + std::string(what));
        return false;
    }
    // The size is tested before reading, so an oversized file is not loaded. If the size cannot be
    // had the test is passed over, and ParseLevelText tests the text that was read.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFileBytes) {
        error = path + ": the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the " + what + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file gets through with empty text, which the parser then refuses.
    if (in.bad()) {
        error = path + ": cannot read the " + what;
        return false;
    }
    text = out.str();
    return true;
}

constexpr size_t kMaxParts = 64;

// Reads the files a level's "parts" names, relative to the level's folder.
// A part is a plain relative path that stays inside that folder.
bool ReadParts(const json& doc, const std::string& fileName,
               std::vector<std::pair<std::string, json>>& parts, std::string& error) {
    // A document that is no object, or has no "parts", counts as success with nothing read;
    // LevelBuilder::Build reports the wrong kind of document.
    if (!doc.is_object()) return true;
    auto list = doc.find("parts");
    if (list == doc.end()) return true;
    auto refuse = [&](const std::string& pointer, const std::string& what) {
        error = fileName + ": " + pointer + ": " + what;
        return false;
    };
    if (!list->is_array())
        return refuse("/parts", "expected an array of file names, got " + Describe(*list));
    if (list->size() > kMaxParts)
        return refuse("/parts", "a level has at most " + std::to_string(kMaxParts) + " parts");
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string pointer = Append("/parts", i);
        const json& entry = (*list)[i];
        if (!entry.is_string())
            return refuse(pointer, "expected a file name, got " + Describe(entry));
        const std::filesystem::path relative(entry.get<std::string>());
        // Refuses an empty name, an absolute path and a ".." anywhere, even in a/../b.json, which
        // would come back to the folder.
        bool inside = !relative.empty() && relative.is_relative();
        for (const auto& piece : relative)
            if (piece == "..") inside = false;
        if (!inside)
            return refuse(pointer, "a part is a relative path inside the level's folder, got " +
                                       Describe(entry));
        // With levels/game.json as the level, rooms/hall.json becomes levels/rooms/hall.json.
        // Normalizing also makes ./hall.json and hall.json the same text, so the comparison below
        // finds a part listed under both spellings.
        const std::string path = (folder / relative).lexically_normal().string();
        for (const auto& [label, part] : parts)
            if (label == path)
                return refuse(pointer, "the part " + Quote(path) + " is listed twice");
        // `why` already begins with the part's path, so the message names the level, the entry in
        // "parts", then the part and what is wrong with it.
        std::string text, why;
        json part;
        if (!ReadTextFile(path, text, why, "level part") || !ParseLevelText(text, path, part, why))
            return refuse(pointer, why);
        parts.emplace_back(path, std::move(part));
    }
    return true;
}

// "<file>: <pointer>", where a pointer into a part carries the part's file.
std::string ErrorPlace(const std::string& fileName, const std::string& pointer) {
    // The prefix comes from LevelBuilder::Build: @levels/hall.json#/objects/2 gives
    // levels/hall.json: /objects/2. A pointer without it belongs to the level file.
    const size_t hash = pointer.find("#/");
    if (!pointer.empty() && pointer[0] == '@' && hash != std::string::npos)
        return pointer.substr(1, hash - 1) + ": " + PointerOrRoot(pointer.substr(hash + 1));
    return fileName + ": " + PointerOrRoot(pointer);
}

}  // namespace

namespace {
std::vector<LevelCheck>& LevelChecks() {
    // Created on the first call, so a check can be registered while other files' globals are still
    // being set up.
    static std::vector<LevelCheck> checks;
    return checks;
}
}  // namespace

void AddLevelCheck(LevelCheck check) {
    // A null check is ignored and adding the same one again has no effect, so a check runs once
    // per successful load.
    std::vector<LevelCheck>& checks = LevelChecks();
    if (check && std::find(checks.begin(), checks.end(), check) == checks.end())
        checks.push_back(check);
}

// Parsing and part reading come before the engine is touched, so a file that fails there leaves
// the scene as it was. After SuspendWaking, exceptions derived from std::exception are caught
// here, so that a failed build still reaches ResumeWaking.
LevelLoadResult LoadLevelText(Engine& engine, std::string_view text, const std::string& fileName) {
    LevelLoadResult result;
    json doc;
    if (!ParseLevelText(text, fileName, doc, result.error)) return result;
    std::vector<std::pair<std::string, json>> parts;
    if (!ReadParts(doc, fileName, parts, result.error)) return result;

    engine.MakeCurrent();
    Scene& scene = engine.scene();
    LevelBuilder builder(scene);
    LevelInfo info;
    info.file = fileName;
    scene.SuspendWaking();
    try {
        builder.Build(doc, parts, info);
        result.ok = true;
    } catch (const DataError& e) {
        result.error = ErrorPlace(fileName, e.pointer) + ": " + e.message;
    } catch (const std::exception& e) {
        result.error = fileName + ": /: the level could not be built: " + e.what();
    }
    // Rolled back while waking is still suspended, so objects of a half-built level do not wake
    // first.
    if (!result.ok) builder.Rollback();
    if (result.ok) {
        // nextLevel is taken before info is moved from. The checks run when the level is already
        // remembered, so CurrentLevelInfo answers for it, and before its objects wake.
        result.nextLevel = info.nextLevel;
        RememberLevel(scene, std::move(info));
        for (LevelCheck check : LevelChecks()) check(scene);
    }
    scene.ResumeWaking();  // the level's Awakes, in hierarchy order
    return result;
}

// The path also serves as the file name in messages and as the base for the level's parts.
LevelLoadResult LoadLevelFile(Engine& engine, const std::string& path) {
    LevelLoadResult result;
    std::string text;
    if (!ReadTextFile(path, text, result.error, "level file")) return result;
    return LoadLevelText(engine, text, path);
}

LevelInfo CurrentLevelInfo(Engine& engine) {
    // Without a successful load in this scene the result is a default LevelInfo. A failed load
    // does not touch the entry, so the previous level's info stays.
    const TrackId id = engine.scene().templateRoot()->trackId();
    for (auto& entry : LoadedLevels())
        if (entry.first == id) return entry.second;
    return {};
}

}  // namespace tt
