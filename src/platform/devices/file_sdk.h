// The desktop backends of the two SDKs: each call becomes one JSON object on
// a line of its own, appended to an events file and flushed at once, e.g.
//   {"time_ms":1700000000123,"sdk":"analytics","call":"Event","name":"GameplayStarted"}
// A file that cannot be opened or written costs one warning; play goes on.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/devices.h"

namespace tt {

// An append-only file of JSON lines, shared by both SDKs.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::string path);  // creates missing parent directories
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Appends one SDK call; `name` and `value` are left out when absent.
    bool AppendCall(std::string_view sdk, std::string_view call, const std::string* name,
                    std::optional<double> value, std::string_view extraKey = {},
                    std::string_view extraText = {});
    bool AppendLine(std::string_view jsonObject);  // one line, as given; false when not written
    bool ok() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

private:
    void WarnOnce(const std::string& what);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool warned_ = false;
};

// `text` as a JSON string literal with its quotes; invalid UTF-8 becomes U+FFFD.
std::string JsonQuote(std::string_view text);

std::string EventsFilePath(const std::string& dataDirectory);  // <dataDirectory>/events.jsonl

std::unique_ptr<PublisherSdk> MakeFilePublisherSdk(std::shared_ptr<JsonLinesFile> file);
std::unique_ptr<AnalyticsSdk> MakeFileAnalyticsSdk(std::shared_ptr<JsonLinesFile> file);

}  // namespace tt
