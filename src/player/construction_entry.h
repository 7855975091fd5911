// What a carrier tells a construction site whose "Construction" volume it
// enters or leaves. The site component derives from this and sits on the
// volume's object or one of its parents; a volume with no site above it is
// reported once and otherwise ignored.
#pragma once

namespace tt {

class SceneObject;

class ConstructionEntry {
public:
    virtual void OnEnterConstruction() = 0;
    virtual void OnExitConstruction() = 0;

protected:
    ~ConstructionEntry() = default;
};

// The site of a "Construction" volume on `volumeObject`: the first component
// deriving from ConstructionEntry on the object or its parents, or null.
// Valid for this frame only; do not keep it.
ConstructionEntry* FindConstructionEntry(SceneObject& volumeObject);

}  // namespace tt
