/*
 * Writes SDK calls to a text file, one JSON object per line. The publisher and analytics classes
 * turn their methods into AppendCall, which builds the object with JsonQuote and JsonNumber and
 * passes it to AppendLine. Both can share one JsonLinesFile, and their lines then stand in call
 * order. A file that cannot be opened or written costs one warning, and the game carries on.
 */
#include "platform/devices/file_sdk.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/log.h"

namespace tt {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    // The cast matters: where char is signed, bytes from 0x80 up would compare as negative.
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms, and anything above 0xF4 lies beyond U+10FFFF,
    // so these fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the bytes are read: a text ending in E2 82 lacks its third byte and gives
    // 0.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

std::string JsonNumber(double v) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(v)) return "null";
    char buf[40];
    // Whole numbers are printed without exponent or fraction, so step 3 becomes 3. The limit also
    // keeps the text well inside buf.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        // Nine significant digits are enough to recover any float, which is what analytics values
        // start as; 0.1f is written as 0.100000001.
        std::snprintf(buf, sizeof buf, "%.9g", v);
    }
    return buf;
}

class FilePublisher final : public PublisherSdk {
public:
    explicit FilePublisher(std::shared_ptr<JsonLinesFile> f) : file_(std::move(f)) {}
    void GameplayStarted() override {
        Append("publisher", "GameplayStarted", nullptr, std::nullopt);
    }
    void TutorialStepStarted(int step) override {
        Append("publisher", "TutorialStepStarted", nullptr, double(step));
    }
    void TutorialStepCompleted(int step) override {
        Append("publisher", "TutorialStepCompleted", nullptr, double(step));
    }
    void ProgressionEvent(const std::string& name, int value) override {
        Append("publisher", "ProgressionEvent", &name, double(value), "status", "Start");
    }

private:
    // With no file the call is dropped. AppendCall's result is ignored, so callers do not learn of
    // a failed write.
    template <class... A>
    void Append(A&&... args) {
        if (file_) file_->AppendCall(std::forward<A>(args)...);
    }
    std::shared_ptr<JsonLinesFile> file_;
};

class FileAnalytics final : public AnalyticsSdk {
public:
    explicit FileAnalytics(std::shared_ptr<JsonLinesFile> f) : file_(std::move(f)) {}
    void Initialize() override { Append("analytics", "Initialize", nullptr, std::nullopt); }
    void Event(const std::string& name) override {
        Append("analytics", "Event", &name, std::nullopt);
    }
    void Event(const std::string& name, float value) override {
        Append("analytics", "Event", &name, double(value));
    }

private:
    template <class... A>
    void Append(A&&... args) {
        if (file_) file_->AppendCall(std::forward<A>(args)...);
    }
    std::shared_ptr<JsonLinesFile> file_;
};

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out += buf;
                    } else {
                        out += char(c);
                    }
            }
            ++i;
            continue;
        }
        size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            // A bad byte becomes U+FFFD and only that byte is skipped, so reading resumes at the
            // next one and the output remains valid UTF-8.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    out += '"';
    return out;
}

std::string EventsFilePath(const std::string& dataDirectory) {
    return (std::filesystem::path(dataDirectory) / "events.jsonl").string();
}

JsonLinesFile::JsonLinesFile(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    // A bare file name has no parent to create. An error here is not reported on its own, since
    // opening the file then fails and warns.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Append mode keeps the lines of earlier runs, and binary mode keeps '\n' as a single byte on
    // Windows too.
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) WarnOnce(std::string("cannot open it: ") + std::strerror(errno));
}

JsonLinesFile::~JsonLinesFile() {
    if (file_) std::fclose(file_);
}

// One flag covers opening and writing, so a full disk does not flood the log with a warning per
// call.
void JsonLinesFile::WarnOnce(const std::string& what) {
    if (warned_) return;
    warned_ = true;
    log::Warning("SDK events file " + path_ + ": " + what + "; SDK calls are not written.");
}

bool JsonLinesFile::AppendLine(std::string_view jsonObject) {
    if (!file_) return false;
    // The order matters: text, newline, then a flush, which hands the line to the system so that
    // it survives a crash of the game. The caller passes the object without a newline.
    bool ok = std::fwrite(jsonObject.data(), 1, jsonObject.size(), file_) == jsonObject.size() &&
              std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
    if (!ok) WarnOnce(std::string("cannot write: ") + std::strerror(errno));
    return ok;
}

bool JsonLinesFile::AppendCall(std::string_view sdk, std::string_view call, const std::string* name,
                               std::optional<double> value, std::string_view extraKey,
                               std::string_view extraText) {
    using namespace std::chrono;
    // Wall clock time, which can step backwards when the clock is set; the order of lines is the
    // order of calls.
    long long ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::string line = "{\"time_ms\":" + std::to_string(ms) + ",\"sdk\":" + JsonQuote(sdk) +
                       ",\"call\":" + JsonQuote(call);
    if (name) line += ",\"name\":" + JsonQuote(*name);
    if (value) line += ",\"value\":" + JsonNumber(*value);
    // Optional parts are left out rather than written as null. A progression event "level" with
    // value 3 ends in "name":"level","value":3,"status":"Start"}.
    if (!extraKey.empty()) line += "," + JsonQuote(extraKey) + ":" + JsonQuote(extraText);
    line += "}";
    return AppendLine(line);
}

std::unique_ptr<PublisherSdk> MakeFilePublisherSdk(std::shared_ptr<JsonLinesFile> file) {
    return std::make_unique<FilePublisher>(std::move(file));
}

std::unique_ptr<AnalyticsSdk> MakeFileAnalyticsSdk(std::shared_ptr<JsonLinesFile> file) {
    return std::make_unique<FileAnalytics>(std::move(file));
}

}  // namespace tt
