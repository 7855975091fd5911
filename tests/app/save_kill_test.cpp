// Saves survive the game being killed at any moment. A runner plays the
// default level on a save file, earns money through the debug panel and writes
// other keys in a loop, and is killed with SIGKILL at a random moment. Every
// write it acknowledged must then be in the file with its value, nothing else
// may have appeared, and the file must be whole and open without a word.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "app/runner_process.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using tt::apptest::RunnerProcess;

constexpr int kDefaultTrials = 50;
constexpr int kSlots = 16;
constexpr size_t kInFlight = 8;          // commands sent ahead of their answers
constexpr int kLongestPlayMs = 300;      // kills land this far into play at most
constexpr int kStartUpKillPercent = 15;  // of the kills aimed at start-up...
constexpr int kStartUpWindowMs = 25;     // ...landing this soon after the start
constexpr int64_t kMoneyPerClick = 100;  // what the debug panel's first button adds
const std::string kPanel = "Canvas/InGamePanel/DebugPanel";
const std::string kPanelButton = "Canvas/InGamePanel/DebugButton";
const std::string kMoneyButton = kPanel + "/Money100Button";
const auto kAnswerTimeout = std::chrono::seconds(20);  // a runner this slow has hung

int Trials() {
    if (const char* n = std::getenv("THUMBTOWN_KILL_TRIALS"); n && std::atoi(n) > 0)
        return std::atoi(n);
    return kDefaultTrials;
}

// A note's text follows from its number, so that a torn or mixed-up note
// cannot pass for whole. Lengths up to 6 kB spread notes over several pages.
std::string NoteText(int64_t n) {
    const size_t length = static_cast<size_t>(n * 7919 % 6000);
    return std::to_string(n) + ":" + std::string(length, static_cast<char>('a' + n % 26)) + ":" +
           std::to_string(n);
}

std::optional<int64_t> NoteNumber(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 18) return std::nullopt;
    const int64_t n = std::strtoll(text.substr(0, colon).c_str(), nullptr, 10);
    if (n <= 0 || NoteText(n) != text) return std::nullopt;
    return n;
}

// What the save must hold: per key, every number written to it and the last
// one acknowledged. Numbers only grow, so the file holds the acknowledged one
// or one written after it.
struct Ledger {
    std::map<std::string, std::set<int64_t>> sent;
    std::map<std::string, int64_t> acked;
    int64_t nextNumber = 1;

    // Money is the game's own save: known from reading it back after a click.
    std::optional<int64_t> moneyAcked;
    int64_t clicksSent = 0;
    int64_t clicksWhenAcked = 0;  // clicks sent before the acknowledged read
    int64_t acknowledgements = 0;
};

struct Pending {
    enum Kind { Dump, Log, FindPanel, Write, Click, MoneyRead, Other } kind;
    std::string key;
    int64_t number = 0;
    int64_t clicksAtSend = 0;
};

// The number a store entry holds, or why it is not one this test wrote.
std::optional<int64_t> EntryNumber(const json& e, std::string* why) {
    const std::string key = e.value("key", "");
    const std::string kind = e.value("kind", "");
    if (key.rfind("slot", 0) == 0 && kind == "int" && e["value"].is_number_integer())
        return e["value"].get<int64_t>();
    if (key == "speed" && kind == "float" && e["value"].is_number()) {
        const double v = e["value"].get<double>() * 4;
        if (v >= 1 && v == static_cast<double>(static_cast<int64_t>(v)))
            return static_cast<int64_t>(v);
    }
    if (key == "note" && kind == "string" && e["value"].is_string())
        if (std::optional<int64_t> n = NoteNumber(e["value"].get<std::string>())) return n;
    *why = "entry " + e.dump().substr(0, 200) + " is not a value this test wrote";
    return std::nullopt;
}

// Checks a store-dump against the ledger; empty when it holds. Then takes the
// dumped values as known: they were read from the file.
std::string CheckDump(const json& dump, Ledger& ledger) {
    if (dump.value("ok", false) != true) return "store-dump failed: " + dump.dump();
    if (dump.value("backend", "") != "sqlite")
        return "the save did not open as a file (backend " + dump.value("backend", "?") + ")";
    std::map<std::string, int64_t> seen;
    bool sawMoney = false;
    for (const json& e : dump["entries"]) {
        const std::string key = e.value("key", "");
        if (key == "moneyCount") {
            if (e.value("kind", "") != "int") return "moneyCount is no longer an int: " + e.dump();
            const int64_t money = e["value"].get<int64_t>();
            sawMoney = true;
            if (ledger.moneyAcked) {
                const int64_t most = *ledger.moneyAcked +
                                     kMoneyPerClick * (ledger.clicksSent - ledger.clicksWhenAcked);
                if (money < *ledger.moneyAcked || money > most ||
                    (money - *ledger.moneyAcked) % kMoneyPerClick != 0)
                    return "moneyCount is " + std::to_string(money) + ", acknowledged " +
                           std::to_string(*ledger.moneyAcked) + ", at most " + std::to_string(most);
            }
            ledger.moneyAcked = money;
            ledger.clicksWhenAcked = ledger.clicksSent;
            continue;
        }
        if (!ledger.sent.count(key)) continue;  // the game's own keys
        std::string why;
        std::optional<int64_t> n = EntryNumber(e, &why);
        if (!n) return why;
        if (!ledger.sent[key].count(*n))
            return key + " holds " + std::to_string(*n) + ", which was never written to it";
        seen[key] = *n;
    }
    if (ledger.moneyAcked && !sawMoney)
        return "moneyCount is gone (acknowledged " + std::to_string(*ledger.moneyAcked) + ")";
    for (const auto& [key, acked] : ledger.acked) {
        auto it = seen.find(key);
        if (it == seen.end()) return key + " is gone (acknowledged " + std::to_string(acked) + ")";
        if (it->second < acked)
            return key + " holds " + std::to_string(it->second) + " but " + std::to_string(acked) +
                   " was acknowledged";
    }
    for (const auto& [key, n] : seen) ledger.acked[key] = n;
    return {};
}

std::string CheckLog(const json& log) {
    for (const json& line : log["lines"]) {
        const std::string text = line.value("text", "");
        if (line.value("level", "") != "info" &&
            (text.find("[LOAD]") != std::string::npos || text.find("[SAVE]") != std::string::npos))
            return "the save was not taken as it is: " + text;
    }
    return {};
}

// The file as SQLite sees it, read-only: "ok" when every page and index is whole.
std::string IntegrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result = std::string("cannot open: ") + sqlite3_errmsg(db);
    } else {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
            result = std::string("cannot check: ") + sqlite3_errmsg(db);
        } else {
            while (sqlite3_step(s) == SQLITE_ROW)
                result += (result.empty() ? "" : "; ") +
                          std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

// When a trial's runner is killed: a little after it was started (while it
// opens the save and recovers its journal), or a while into play.
struct KillPlan {
    bool duringStartUp = false;
    std::chrono::microseconds after{0};
};

KillPlan DrawKillPlan(std::mt19937& rng) {
    if (std::uniform_int_distribution<int>(0, 99)(rng) < kStartUpKillPercent)
        return {true, std::chrono::microseconds(
                          std::uniform_int_distribution<int>(0, kStartUpWindowMs * 1000)(rng))};
    return {false, std::chrono::microseconds(
                       std::uniform_int_distribution<int>(0, kLongestPlayMs * 1000)(rng))};
}

class Trial {
public:
    Trial(Ledger& ledger, std::mt19937& rng) : ledger_(ledger), rng_(rng) {}

    // The next command of the loop, chosen at random; recorded as pending.
    std::string NextCommand() {
        const int pick = std::uniform_int_distribution<int>(0, 99)(rng_);
        const int64_t n = ledger_.nextNumber++;
        Pending p{Pending::Write};
        std::string line;
        if (pick < 40) {
            p.key =
                "slot" + std::to_string(std::uniform_int_distribution<int>(0, kSlots - 1)(rng_));
            line = "store-set " + p.key + " int " + std::to_string(n);
        } else if (pick < 55) {
            p.key = "note";
            line = "store-set note string " + NoteText(n);
        } else if (pick < 65) {
            p.key = "speed";
            line = "store-set speed float " + std::to_string(static_cast<double>(n) * 0.25);
        } else if (pick < 90) {
            // Two lines: the click saves the money, the read says how much.
            ++ledger_.clicksSent;
            pending_.push_back({Pending::Click});
            queued_.push_back("click " + kMoneyButton);
            p = {Pending::MoneyRead, "moneyCount", 0, ledger_.clicksSent};
            line = "store moneyCount";
        } else {
            p = {Pending::Other};
            line = "step " + std::to_string(std::uniform_int_distribution<int>(1, 10)(rng_));
        }
        if (p.kind == Pending::Write) {
            p.number = n;
            ledger_.sent[p.key].insert(n);
        }
        pending_.push_back(p);
        queued_.push_back(line);
        return line;
    }

    // Plays until the moment of `plan`, then returns for the kill. Empty when
    // every answer was right. Commands go in bursts with idle gaps between, as
    // in play: the store's checkpoints run in the gaps, and kills land there too.
    std::string Play(RunnerProcess& runner, const KillPlan& plan, bool* verified) {
        *verified = false;
        std::optional<Clock::time_point> killAt;
        if (plan.duringStartUp) killAt = Clock::now() + plan.after;
        const std::vector<std::pair<Pending::Kind, std::string>> opening = {
            {Pending::Dump, "store-dump"},
            {Pending::Log, "log"},
            {Pending::Other, "step 1"},  // the level starts: the game loads its money
            {Pending::FindPanel, "find " + kPanel}};
        for (const auto& [kind, line] : opening) {
            pending_.push_back({kind});
            if (!runner.Send(line)) return "the runner took no commands";
        }
        bool looping = false;
        int burstLeft = 0;
        Clock::time_point idleUntil = Clock::now();
        Clock::time_point answerDue = Clock::now() + kAnswerTimeout;
        while (true) {
            auto now = Clock::now();
            if (killAt && now >= *killAt) return {};
            if (looping && now >= idleUntil) {
                if (burstLeft == 0) burstLeft = std::uniform_int_distribution<int>(1, 80)(rng_);
                while (pending_.size() < kInFlight && burstLeft > 0) {
                    if (pending_.empty()) answerDue = now + kAnswerTimeout;
                    NextCommand();
                    --burstLeft;
                    for (const std::string& line : queued_)
                        if (!runner.Send(line)) return "the runner stopped taking commands";
                    queued_.clear();
                }
                if (burstLeft == 0)
                    idleUntil = now + std::chrono::microseconds(
                                          std::uniform_int_distribution<int>(0, 25'000)(rng_));
            }
            auto deadline = pending_.empty() ? idleUntil : answerDue;
            if (killAt) deadline = std::min(deadline, *killAt);
            std::optional<json> answer = runner.ReadAnswer(deadline);
            if (!answer) {
                if (runner.outputClosed()) return "the runner ended its output";
                if (!pending_.empty() && Clock::now() >= answerDue)
                    return "no answer from the runner for " +
                           std::to_string(kAnswerTimeout.count()) + " s";
                continue;
            }
            if (pending_.empty()) return "an answer nobody asked for: " + answer->dump();
            const Pending p = pending_.front();
            pending_.pop_front();
            answerDue = Clock::now() + kAnswerTimeout;
            if (answer->is_discarded()) return "an answer that is not JSON";
            if (answer->value("ok", false) != true || answer->contains("errors"))
                return "a command failed: " + answer->dump().substr(0, 400);
            switch (p.kind) {
                case Pending::Dump:
                    if (std::string why = CheckDump(*answer, ledger_); !why.empty()) return why;
                    *verified = true;
                    if (!killAt) killAt = Clock::now() + plan.after;
                    break;
                case Pending::Log:
                    if (std::string why = CheckLog(*answer); !why.empty()) return why;
                    break;
                case Pending::FindPanel:
                    if (answer->value("activeInHierarchy", false) != true) {
                        pending_.push_back({Pending::Other});
                        if (!runner.Send("click " + kPanelButton)) return "the runner stopped";
                    }
                    looping = true;
                    break;
                case Pending::Write:
                    ledger_.acked[p.key] = std::max(ledger_.acked[p.key], p.number);
                    ++ledger_.acknowledgements;
                    break;
                case Pending::MoneyRead:
                    if (answer->value("exists", false) != true) return "no money after a click";
                    if (ledger_.moneyAcked &&
                        (*answer)["value"].get<int64_t>() < *ledger_.moneyAcked)
                        return "money fell from " + std::to_string(*ledger_.moneyAcked) + " to " +
                               (*answer)["value"].dump() + " after a click";
                    ledger_.moneyAcked = (*answer)["value"].get<int64_t>();
                    ledger_.clicksWhenAcked = p.clicksAtSend;
                    ++ledger_.acknowledgements;
                    break;
                case Pending::Click:
                case Pending::Other:
                    break;
            }
        }
    }

private:
    Ledger& ledger_;
    std::mt19937& rng_;
    std::deque<Pending> pending_;
    std::vector<std::string> queued_;
};

fs::path ScratchDir() {
    fs::path dir =
        fs::temp_directory_path() / ("thumbtown-save-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(SaveKill, every_acknowledged_save_survives_a_kill_at_a_random_moment) {
    const fs::path dir = ScratchDir();
    const fs::path save = dir / "save.sqlite";
    const std::vector<std::string> args = {"--save", save.string()};
    const uint32_t seed = 20250101;
    std::mt19937 rng(seed);
    Ledger ledger;
    const int trials = Trials();
    int verified = 0;

    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " of seed " + std::to_string(seed));
        const KillPlan plan = DrawKillPlan(rng);
        RunnerProcess runner(args);
        ASSERT_TRUE(runner.started());
        bool checked = false;
        const std::string why = Trial(ledger, rng).Play(runner, plan, &checked);
        runner.Kill();
        const int status = runner.Wait();
        ASSERT_EQ(why, "") << "stderr: " << runner.errors().substr(0, 2000);
        ASSERT_EQ(status, 128 + SIGKILL)
            << "the runner ended on its own: " << runner.errors().substr(0, 2000);
        verified += checked;
        if (fs::exists(save)) {
            ASSERT_EQ(IntegrityOf(save), "ok");
        }
    }

    // A last run, not killed, reads everything back and ends cleanly.
    RunnerProcess last(args);
    ASSERT_TRUE(last.started());
    last.Send("store-dump");
    last.Send("quit");
    std::optional<json> dump = last.ReadAnswer(Clock::now() + kAnswerTimeout);
    ASSERT_TRUE(dump.has_value());
    EXPECT_EQ(CheckDump(*dump, ledger), "");
    EXPECT_EQ(last.Wait(), 0) << last.errors().substr(0, 2000);
    EXPECT_EQ(IntegrityOf(save), "ok");

    ::testing::Test::RecordProperty("verified_trials", verified);
    ::testing::Test::RecordProperty("acknowledged_writes", std::to_string(ledger.acknowledgements));
    // Not a vacuous pass: most trials checked the one before, thousands of writes.
    EXPECT_GE(verified, trials / 2);
    EXPECT_GE(ledger.acknowledgements, 20 * trials);
    EXPECT_TRUE(ledger.moneyAcked.has_value());
    fs::remove_all(dir);
}
