// Placeholder: filled in by its own change.
#pragma once

namespace tt {

class Input {
public:
    void BeginFrame() {}
    void EndFrame() {}
};

}  // namespace tt
