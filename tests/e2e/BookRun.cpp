/*
 * Runs a program as a separate headless process driven by a written script, then answers questions
 * about what it did. go() builds the player's arguments and hands them to launch(), which writes
 * the script, runs the program and refills `trace`. The event queries filter that in-memory trace,
 * so they describe the last launch, while stored() and shot() read under `dir`, where earlier runs
 * may have written too. The helpers at the end drive the sample book through go().
 */
#include "e2e/BookRun.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "book/settings/GlobalVars.hpp"
#include "e2e/SampleBookScript.hpp"
#include "platform/render/Png.hpp"

namespace llyfr::test {

using json = nlohmann::json;

std::string llyfr_program() { return std::string(LLYFR_BIN_DIR) + "/llyfr"; }
std::string tester_program() { return std::string(LLYFR_BIN_DIR) + "/llyfr-tester"; }

Env headless_env(const TempFolder& dir) {
    return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_STATE_HOME", dir / "state"}};
}

// `_own` is declared before `dir`, so the folder exists by the time the reference binds to it.
BookRun::BookRun() : dir(*(_own = std::make_unique<TempFolder>())), book(sample_book()) {}

BookRun::BookRun(const TempFolder& shared) : dir(shared), book(sample_book()) {}

void BookRun::go(const std::string& start, const std::string& script, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--book", book, "--data-dir", dir / "data"};
    if (!start.empty()) args.insert(args.end(), {"--start", start});
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), more.begin(), more.end());
    launch(llyfr_program(), std::move(args), script);
}

void BookRun::launch(const std::string& program, std::vector<std::string> args, const std::string& script) {
    // Runs that share a folder keep their scripts and traces apart.
    int n = 1;
    while (std::filesystem::exists(dir / ("run" + std::to_string(n) + ".txt"))) ++n;
    // The script written below claims the number: with run1.txt and run2.txt present, this run is
    // run3.
    const std::string name = "run" + std::to_string(n);
    _trace_file = dir / (name + ".jsonl");
    args.insert(args.begin(), "--headless");
    args.insert(args.end(), {"--script", dir.write(name + ".txt", script), "--shots", dir / "shots",
                             "--trace", _trace_file});
    Env vars = headless_env(dir);
    // Entries of `env` replace headless defaults of the same name.
    for (auto& [k, v] : env) vars[k] = v;
    result = run_program(program, args, vars, std::chrono::seconds(120));
    // Cleared before the check because a failed ASSERT returns only from launch(): the caller
    // carries on, and must not find the previous run's events.
    trace.clear();
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::ifstream in(_trace_file);
    for (std::string line; std::getline(in, line);) trace.push_back(json::parse(line));
}

std::unique_ptr<KeyValueStore> BookRun::store() const {
    return KeyValueStore::open(dir / "data", book::GlobalVars::STORE_NAME);
}

StoreValue BookRun::stored(const std::string& key) const {
    auto v = store()->get(key);
    // A missing key looks the same as a stored default value.
    return v ? *v : StoreValue();
}

std::vector<json> BookRun::events(const std::string& kind, double after) const {
    std::vector<json> out;
    // The comparison is strict: with `after` 2.0 an event at exactly 2.0 is left out, and the
    // default -1 lets in those at 0.
    for (auto& e : trace)
        if (e["event"] == kind && e["t"].get<double>() > after) out.push_back(e);
    return out;
}

std::vector<std::string> BookRun::views() const {
    std::vector<std::string> out;
    for (auto& e : events("page_view")) out.push_back(e["path"]);
    return out;
}

std::vector<std::string> BookRun::steps() const {
    std::vector<std::string> out;
    for (auto& e : events("text_step")) out.push_back(e["step"]);
    return out;
}

std::vector<std::string> BookRun::played_on(const std::string& channel) const {
    std::vector<std::string> out;
    for (auto& e : events("sound_play"))
        if (e["channel"] == channel) out.push_back(e["file"]);
    return out;
}

bool BookRun::played(const std::string& part) const {
    for (auto& e : events("sound_play"))
        if (e["file"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

std::vector<double> BookRun::command_times(const std::string& prefix) const {
    std::vector<double> out;
    for (auto& e : events("script"))
        if (e["command"].get<std::string>().starts_with(prefix)) out.push_back(e["t"]);
    return out;
}

size_t BookRun::logged(const std::string& text) const {
    size_t n = 0;
    // The comparison adds 0 or 1, so a line counts once however often it holds the text.
    for (auto& e : events("log")) n += e["text"].get<std::string>().find(text) != std::string::npos;
    return n;
}

Image BookRun::shot(const std::string& name) const {
    auto img = read_png(dir / ("shots/" + name + ".png"));
    // ASSERT can't be used in a function that returns a value, so the test goes on with an empty
    // image.
    EXPECT_TRUE(img) << name;
    return img ? *img : Image();
}

void choose_english(BookRun& run) { run.go("swf/story/title", "wait 1\ntap 512 715\nwait 1\nquit\n"); }

void expect_reached_from_menu(BookRun& run, const std::string& taps, const std::string& path,
                              const std::string& language) {
    SCOPED_TRACE(path);
    run.go("swf/story/story_1", "wait 1\ntap 512 20\nwait 1\n" + taps + "wait 1.5\nquit\n");
    // Views carry a prefix that page_shown paths lack: swf/games/game_1 is expected here as
    // /tulka_eBook/swf/games/game_1. The last event is the one compared, since the run starts on
    // story 1.
    auto views = run.events("page_view");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back()["path"], "/tulka_eBook/" + path);
    auto shown = run.events("page_shown");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()["path"], path);
    EXPECT_EQ(shown.back()["language"], language);
    auto toolbar = run.events("toolbar");
    ASSERT_FALSE(toolbar.empty());
    EXPECT_EQ(toolbar.back()["status"], "closed");
}

}  // namespace llyfr::test
