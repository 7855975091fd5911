// The headless runner as a child process the test talks to through pipes:
// command lines in, one JSON answer per line out. For tests that need to act
// between answers (kill it mid-run, or run it with lowered rights or limits).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tt::apptest {

inline const std::string kRunnerPath = THUMBTOWN_BINARY_DIR "/src/app/thumbtown-headless";

struct RunnerLimits {
    rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE of the child: a "full disk"
    bool dropRoot = false;  // run as nobody, so that file permissions hold even for root
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One running runner. Its standard error is collected through a pipe (a file
// would fall under the file size limit the child may run with).
class RunnerProcess {
public:
    explicit RunnerProcess(const std::vector<std::string>& args, RunnerLimits limits = {}) {
        // A runner that dies while we write to it must fail the test, not end it.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
            ::pipe2(err, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> argvText = {kRunnerPath};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argvText) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            const rlimit limit{limits.fileSizeLimit, limits.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            if (limits.dropRoot && ::geteuid() == 0 &&
                (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(126);
            ::execv(kRunnerPath.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        errFromChild_ = err[0];
        errReader_ = std::thread([this] {
            char chunk[4096];
            ssize_t n;
            while ((n = ::read(errFromChild_, chunk, sizeof chunk)) != 0) {
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) break;
                std::lock_guard<std::mutex> lock(errMutex_);
                err_.append(chunk, static_cast<size_t>(n));
            }
        });
    }
    ~RunnerProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (errReader_.joinable()) errReader_.join();
        if (toChild_ >= 0) ::close(toChild_);
        if (fromChild_ >= 0) ::close(fromChild_);
        if (errFromChild_ >= 0) ::close(errFromChild_);
    }
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool outputClosed() const { return closed_; }  // its standard output reached the end

    // Writes one command line; false once the runner has gone.
    bool Send(const std::string& line) {
        const std::string text = line + "\n";
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(toChild_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    void CloseInput() {
        if (toChild_ >= 0) ::close(toChild_);
        toChild_ = -1;
    }

    // The next answer line, or nothing when `deadline` passes or the runner
    // has closed its output first. A line that is not JSON reads as discarded.
    std::optional<nlohmann::json> ReadAnswer(std::chrono::steady_clock::time_point deadline) {
        while (true) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
                nlohmann::json answer =
                    nlohmann::json::parse(buffer_.substr(0, end), nullptr, false);
                buffer_.erase(0, end + 1);
                return answer;
            }
            if (closed_) return std::nullopt;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromChild_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                closed_ = true;
                continue;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    void Kill() { ::kill(pid_, SIGKILL); }

    // Waits for the end; the exit status, or 128 + the signal that ended it.
    int Wait() {
        if (reaped_) return status_;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (errReader_.joinable()) errReader_.join();  // its pipe ends with the child
        return status_;
    }

    // What it wrote to standard error so far; all of it after Wait().
    std::string errors() {
        std::lock_guard<std::mutex> lock(errMutex_);
        return err_;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int errFromChild_ = -1;
    std::thread errReader_;
    std::mutex errMutex_;
    std::string err_;
    std::string buffer_;
    bool closed_ = false;
    bool reaped_ = false;
    int status_ = -1;
};

struct RunnerOutput {
    int exitCode = -1;
    std::string err;
    std::vector<nlohmann::json> answers;
};

// Runs the runner on `commands` to the end (or `limit`) and collects every answer.
inline RunnerOutput RunToEnd(const std::vector<std::string>& args, const std::string& commands,
                             RunnerLimits limits = {},
                             std::chrono::seconds limit = std::chrono::seconds(60)) {
    RunnerOutput r;
    RunnerProcess runner(args, limits);
    if (!runner.started()) return r;
    // Written from a thread of its own: a long input must not wait on our
    // reading of the answers, nor the answers on the input.
    std::thread writer([&] {
        runner.Send(commands);
        runner.CloseInput();
    });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::optional<nlohmann::json> answer = runner.ReadAnswer(deadline))
        r.answers.push_back(std::move(*answer));
    if (!runner.outputClosed()) runner.Kill();  // it hung past the limit
    writer.join();
    r.exitCode = runner.Wait();
    r.err = runner.errors();
    return r;
}

}  // namespace tt::apptest
