// The whole sample book read headless, every page in Welsh and in English with its narration
// marking words and its pages turning, while the screen renderer follows every tick as it does
// in a window: at every shot and at sampled ticks, the screen painted from damage alone equals
// the same screen painted whole.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "e2e/SampleBookScript.hpp"
#include "platform/Platform.hpp"
#include "platform/app/AppContent.hpp"
#include "platform/app/AppHost.hpp"
#include "platform/app/AppRunner.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/ScreenRenderer.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {

// The book as the player runs it.
class Book final : public AppContent {
public:
    void start(AppHost& host) override {
        book::add_book_page_types(_types);
        book::MainOptions options;
        options.fail_startup = [&host](const std::string& message) { host.fail_startup(message); };
        options.request_exit = [&host] { host.quit(0); };
        _main = std::make_unique<book::Main>(host.platform(), _types, std::move(options));
        _main->start();
    }
    void shutdown() override {
        if (_main) _main->shutdown();
    }

private:
    book::PageTypeRegistry _types;
    std::unique_ptr<book::Main> _main;
};

void read_with_the_screen_renderer(const std::string& lang) {
    test::TempFolder tmp;
    RunOptions options;
    options.headless = true;
    options.book_dir = test::sample_book();
    options.data_dir = tmp / "data";
    options.shots_dir = tmp / "shots";
    options.script_file =
        tmp.write("read.txt", test::sample_reading_script(test::sample_story(lang), lang == "en", true));
    AppRunner runner(options, [] { return std::make_unique<Book>(); });

    constexpr int W = 1024, H = 768;
    std::unique_ptr<ScreenRenderer> screen;
    Image painted(W, H), whole(W, H);
    long ticks = 0;
    long long covered = 0;
    int shots = 0, samples = 0;
    std::vector<std::string> differing;
    auto compare = [&](Platform& p, const std::string& when) {
        Renderer::ScreenOptions o;
        o.screen = true;
        Renderer::render_screen(p.stage(), PixelTarget::of(whole), Color::white(), Matrix{}, o);
        if (!(painted == whole)) differing.push_back(when);
    };
    AppRunner::Observer observer;
    observer.tick = [&](Platform& p) {
        if (!screen) screen = std::make_unique<ScreenRenderer>(p.stage());
        covered += screen->render(PixelTarget::of(painted), Matrix{}).covered;
        // Sampled at a stride that falls on every kind of moment: turns, fades, narration.
        if (++ticks % 97 == 0) {
            ++samples;
            compare(p, "tick " + std::to_string(ticks));
        }
    };
    observer.shot = [&](Platform& p, const std::string& file) {
        if (!screen) return;
        ++shots;
        compare(p, file);
    };
    runner.set_observer(observer);
    ASSERT_EQ(runner.run(), 0);

    EXPECT_GE(samples, 50);
    EXPECT_GE(shots, 20);
    EXPECT_GT(covered, 0) << "opaque backdrops stood in for what is under them";
    EXPECT_TRUE(differing.empty()) << differing.size() << " screens differ, the first at "
                                   << differing.front();
}

}  // namespace

TEST(ScreenEquivalence, TheWholeBookInWelsh) { read_with_the_screen_renderer("cy"); }
TEST(ScreenEquivalence, TheWholeBookInEnglish) { read_with_the_screen_renderer("en"); }
