/*
 * Loads bundles from packed bytes and from folders, steps Platform until they are built, and
 * checks the clips, pictures, texts and sounds that come out. A load reports through events, so
 * wait_for listens, steps and returns the outcome; the tree is then reached through
 * loader.bundle(), and exported symbols also through the platform's symbol space. The later tests
 * are about lifetime: unload stops a bundle's instances and their sounds and drops cached
 * pictures, while exported definitions, with the sounds and pictures they need, stay usable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Platform.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/audio/SoundLibrary.hpp"
#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/BundlePacker.hpp"
#include "platform/bundle/BundleSoundSink.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SvgDocument.hpp"
#include "platform/render/SvgLeaf.hpp"
#include "platform/text/TextField.hpp"
#include "support/LogCapture.hpp"
#include "support/SilentWav.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {
const std::string BUNDLES = std::string(LLYFR_TEST_DATA) + "/bundles/";

struct Outcome {
    bool complete = false;
    std::string failure;
    int ticks = 0;
};

// Steps until the loader reports, at most `max_ticks`.
Outcome wait_for(Platform& platform, BundleLoader& loader, int max_ticks = 5) {
    Outcome out;
    // Listening starts here, so a load that completed on an earlier step is not seen: the wait
    // then uses up its ticks and returns complete as false.
    auto a = loader.add_event_listener(BundleLoader::COMPLETE, [&](Event&) { out.complete = true; });
    auto b = loader.add_event_listener(BundleLoader::FAILED,
                                       [&](Event& e) { out.failure = e.as<BundleLoadEvent>()->reason; });
    while (!out.complete && out.failure.empty() && out.ticks < max_ticks) {
        platform.step();
        ++out.ticks;
    }
    // The lambdas hold references to out, a local, so they must be off the loader before the
    // function returns.
    a.disconnect();
    b.disconnect();
    return out;
}

std::shared_ptr<const Bytes> packed(const std::string& folder, const test::TempFolder& tmp) {
    std::string out = tmp / "packed.llb";
    auto report = pack_bundle(BUNDLES + folder, out);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(report.ok()) << (report.problems.empty() ? "" : report.problems.front());
    // Read whole, up to 1 MiB (1 << 20 bytes), so the loader works from memory.
    auto bytes = read_whole_file(out, 1 << 20);
    return std::make_shared<const Bytes>(std::move(*bytes));
}

Clip* clip_at(Container& root, const char* path) { return root.find_as<Clip>(path); }
}  // namespace

TEST(BundleLoader, PackedRoundTripBuildsTheClipTreeAndPlaysIt) {
    test::TempFolder tmp;
    Platform platform;
    BundleLoader loader(platform);
    loader.load_bytes(packed("roundtrip.llb", tmp), "roundtrip.llb");
    // Nothing is built inside the call; the bundle appears on a later step.
    EXPECT_EQ(loader.bundle(), nullptr);
    Outcome out = wait_for(platform, loader);
    ASSERT_TRUE(out.complete) << out.failure;
    EXPECT_GE(out.ticks, 1);

    auto root = loader.bundle()->root();
    ASSERT_NE(root, nullptr);
    Clip* scene = clip_at(*root, "scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->total_frames(), 30);
    EXPECT_EQ(scene->labels(), (std::vector<FrameLabel>{{"start", 1}, {"roll", 5}, {"end_sound", 30}}));
    EXPECT_EQ(scene->frame_of_label("roll"), 5);
    ASSERT_NE(clip_at(*root, "scene.ball"), nullptr);
    EXPECT_EQ(clip_at(*root, "scene.ball")->total_frames(), 4);
    EXPECT_NE(root->find("scene.ball.dot"), nullptr);
    auto* sky = dynamic_cast<Bitmap*>(root->child_at(0));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->image()->width(), 8);
    // Scale is kept apart from the image: 8 pixels wide at scale 4 shows as 32.
    EXPECT_EQ(sky->scale_x(), 4);
    // The masked picture is masked by the cover layer's object.
    DisplayObject* inside = root->find("scene.inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_NE(inside->mask(), nullptr);

    auto* answer = dynamic_cast<TextField*>(root->find("scene.answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->input());
    EXPECT_TRUE(answer->restrict_digits());
    EXPECT_EQ(answer->max_chars(), 2u);
    EXPECT_EQ(answer->align(), TextAlign::Center);
    auto* title = dynamic_cast<TextField*>(root->find("scene.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Helo byd");
    EXPECT_TRUE(title->multiline());
    EXPECT_EQ(title->text_color().to_rgb(), 0x204060u);

    platform.stage().add_child(root);
    // Step the scene frame by frame and compare the ball with the keyframes: held to frame 5,
    // then moving from (10, 20) at frame 5 to (110, 70, 90 degrees, alpha 0.5) at frame 15.
    platform.step();  // the first frame phase shows frame 1
    // Each round checks a frame, then steps to the next, so the loop leaves the scene on frame 25.
    // In the middle of the move, at frame 10, t is 5 / 10 = 0.5, which gives x 60, y 45, rotation
    // 45 and alpha 0.75.
    for (int frame = 1; frame <= 24; ++frame) {
        ASSERT_EQ(scene->current_frame(), frame);
        // Looked up anew each round, since the instance goes away when its layer empties.
        Clip* ball = clip_at(*scene, "ball");
        ASSERT_NE(ball, nullptr) << frame;
        double t = frame <= 5 ? 0 : frame >= 15 ? 1 : (frame - 5) / 10.0;
        EXPECT_NEAR(ball->x(), 10 + 100 * t, 1e-9) << frame;
        EXPECT_NEAR(ball->y(), 20 + 50 * t, 1e-9) << frame;
        EXPECT_NEAR(ball->rotation(), 90 * t, 1e-9) << frame;
        EXPECT_NEAR(ball->alpha(), 1 - 0.5 * t, 1e-9) << frame;
        platform.step();
    }
    EXPECT_EQ(clip_at(*scene, "ball"), nullptr) << "the layer is empty from frame 25";
    // The stop at frame 30 holds the scene there.
    for (int i = 0; i < 10; ++i) platform.step();
    // Five of the ten steps lead from frame 25 to 30; the other five would move on or wrap if the
    // stop did not hold.
    EXPECT_EQ(scene->current_frame(), 30);
    EXPECT_FALSE(scene->is_playing());
}

TEST(BundleLoader, FolderAndZipLoadTheSame) {
    test::TempFolder tmp;
    Platform platform;
    BundleLoader zip(platform), folder(platform);
    zip.load_bytes(packed("roundtrip.llb", tmp), "zip");
    folder.load_source(std::make_shared<FolderSource>(BUNDLES + "roundtrip.llb"), "folder");
    ASSERT_TRUE(wait_for(platform, zip).complete);
    // Both loads were started together, so the folder's may have completed during the wait for the
    // zip, before this wait listened; an existing bundle therefore counts as success too.
    ASSERT_TRUE(wait_for(platform, folder).complete || folder.bundle());
    ASSERT_NE(folder.bundle(), nullptr);
    auto a = zip.bundle()->root(), b = folder.bundle()->root();
    EXPECT_EQ(a->num_children(), b->num_children());
    EXPECT_EQ(a->bounds(), b->bounds());
    auto arrow = folder.bundle()->create("Arrow");
    ASSERT_NE(arrow, nullptr);
    auto* svg = dynamic_cast<SvgLeaf*>(arrow->child_at(0));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->bounds(), (Rect{0, 0, 40, 30}));
}

TEST(BundleLoader, FirstDefinitionWinsAndCreateByNameGivesFreshClips) {
    Platform platform;
    // Set up before the loads, so a message about the repeated name would be caught.
    test::LogCapture log;
    BundleLoader first(platform), second(platform);
    // The order of the two loads decides the winner, so the first must be complete before the
    // second starts.
    first.load_source(std::make_shared<FolderSource>(BUNDLES + "roundtrip.llb"), "roundtrip.llb");
    ASSERT_TRUE(wait_for(platform, first).complete);
    second.load_source(std::make_shared<FolderSource>(BUNDLES + "second.llb"), "second.llb");
    ASSERT_TRUE(wait_for(platform, second).complete);

    SymbolSpace& space = platform.symbols();
    auto a = space.create("TurnPageBtn"), b = space.create("TurnPageBtn");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->total_frames(), 1) << "the roundtrip bundle's arrow, not second.llb's 7-frame one";
    EXPECT_EQ(log.count_containing({"TurnPageBtn", "defined already"}), 0u) << "said only with --verbose";
    ASSERT_NE(space.create("OnlyHere"), nullptr);
    EXPECT_EQ(space.create("OnlyHere")->total_frames(), 2);
    EXPECT_EQ(space.create("Scene"), nullptr) << "not exported";
    // An unknown name gives null here as well, but is also logged once, together with the caller's
    // label.
    EXPECT_EQ(space.create_or_log("Nope", "Test"), nullptr);
    EXPECT_EQ(log.count_containing({"Test", "\"Nope\""}), 1u);
}

TEST(BundleLoader, UnloadStopsClipsAndSoundsButKeepsDefinitions) {
    Platform platform;
    BundleLoader loader(platform);
    loader.load_source(std::make_shared<FolderSource>(BUNDLES + "roundtrip.llb"), "roundtrip.llb");
    ASSERT_TRUE(wait_for(platform, loader).complete);
    auto root = loader.bundle()->root();
    platform.stage().add_child(root);
    // This clip is not in the bundle's root, so taking the root off the stage alone would leave it
    // running.
    auto by_name = platform.symbols().create("Ball");
    platform.stage().add_child(by_name);
    // A shared hold on the scene, so it can be examined after the unload lets it go. The cast is
    // unchecked and needs the object to be a Clip.
    std::shared_ptr<Clip> scene = std::static_pointer_cast<Clip>(root->shared_child(root->find("scene")));
    platform.step();
    // The first step shows frame 1, which has no sound; the second reaches frame 2 and starts one.
    EXPECT_EQ(platform.audio().playing_count(), 0u);
    platform.step();
    ASSERT_EQ(scene->current_frame(), 2);
    EXPECT_EQ(platform.audio().playing_count(), 1u) << "the scene's frame-2 sound";
    ASSERT_NE(platform.sounds().find("click"), nullptr);

    loader.unload();
    EXPECT_EQ(platform.audio().playing_count(), 0u);
    EXPECT_EQ(root->parent(), nullptr);
    // Taken right after the unload, as the frame each clip has to keep through the next five
    // steps.
    int scene_frame = scene->current_frame(), ball_frame = by_name->current_frame();
    for (int i = 0; i < 5; ++i) platform.step();
    EXPECT_EQ(by_name->current_frame(), ball_frame) << "clips made by name from the bundle stop too";
    EXPECT_EQ(scene->current_frame(), scene_frame);
    EXPECT_EQ(scene->num_children(), 0u) << "instances freed";
    // The definitions stay for the run.
    auto again = platform.symbols().create("Ball");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->find("dot"), nullptr);
}

TEST(BundleLoader, AnExportedSymbolKeepsItsFrameSoundsAfterItsBundleIsUnloaded) {
    test::TempFolder tmp;
    // The page starts "hum" on its frame 2; the exported chime, placed on it, "ding" on its own.
    tmp.write("page.llb/bundle.json", R"({"format": 1, "root": "Page", "exports": ["Chime"],
      "sounds": {"ding": "ding.wav", "hum": "hum.wav"},
      "symbols": {
        "Page": {"frames": 2, "frame_sounds": [{"frame": 2, "sound": "hum"}],
                 "layers": [{"keys": [{"frame": 1, "symbol": "Chime", "name": "chime"}]}]},
        "Chime": {"frames": 2, "frame_sounds": [{"frame": 2, "sound": "ding"}],
                  "layers": [{"keys": [{"frame": 1, "leaf": {"shape": [{"rect": [0, 0, 10, 10]}]}}]}]}}})");
    // Both have to be still sounding when the counts are taken, or a sound that simply ended would
    // pass for a stopped one.
    tmp.write("page.llb/ding.wav", test::silent_wav(1000));
    tmp.write("page.llb/hum.wav", test::silent_wav(1000));
    Platform platform;
    AudioEngine& audio = platform.audio();
    BundleLoader loader(platform);
    loader.load_source(std::make_shared<FolderSource>(tmp / "page.llb"), "page.llb");
    ASSERT_TRUE(wait_for(platform, loader).complete);
    auto sink = loader.bundle()->decoded().sound_sink;
    platform.stage().add_child(loader.bundle()->root());
    auto made_before = platform.symbols().create("Chime");
    platform.stage().add_child(made_before);
    // Enough steps for each two-frame clip to reach its frame 2: one hum, and a ding from each of
    // the two chimes.
    for (int i = 0; i < 3; ++i) platform.step();
    EXPECT_EQ(audio.playing_count(), 3u) << "hum, the page's chime and the chime made by name";

    loader.unload();
    EXPECT_EQ(audio.playing_count(), 0u) << "the bundle's instances stop their sounds";
    EXPECT_EQ(sink->own_sound_count(), 1u) << "only what the kept definition starts stays";
    EXPECT_EQ(platform.sounds().find("hum"), nullptr) << "the page's own sound leaves the library";
    EXPECT_NE(platform.sounds().find("ding"), nullptr) << "the kept definition's stays, by name too";
    // The rewind would lead over frame 2 again within three steps, so silence shows that the old
    // instance no longer starts its sounds.
    made_before->goto_and_play(1);
    for (int i = 0; i < 3; ++i) platform.step();
    EXPECT_EQ(audio.playing_count(), 0u) << "and start nothing more";

    auto made_after = platform.symbols().create("Chime");
    platform.stage().add_child(made_after);
    for (int i = 0; i < 3; ++i) platform.step();
    EXPECT_EQ(audio.playing_count(), 1u) << "a chime made from the kept definition plays its ding";
}

TEST(BundleLoader, UnloadLetsTheCachedPicturesOfItsVectorArtGo) {
    test::TempFolder tmp;
    tmp.write("page.llb/bundle.json", R"({"format": 1, "root": "Page", "symbols": {
        "Page": {"layers": [{"keys": [{"frame": 1, "leaf": {"svg": "dot.svg"}}]}]}}})");
    tmp.write(
        "page.llb/dot.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><circle cx="10" cy="10" r="8"/></svg>)");
    Platform platform;
    BundleLoader loader(platform);
    loader.load_source(std::make_shared<FolderSource>(tmp / "page.llb"), "page.llb");
    ASSERT_TRUE(wait_for(platform, loader).complete);
    auto root = loader.bundle()->root();
    ASSERT_EQ(loader.bundle()->decoded().documents.size(), 1u);
    // Holding the document does not hold its cached pictures, so their count can still be read, as
    // 0, after the unload.
    auto doc = loader.bundle()->decoded().documents.front();
    for (int i = 0; i < 2; ++i) Renderer::snapshot(*root, 40, 40);  // the scale comes back: cached
    ASSERT_EQ(doc->cache_stats().pictures, 1u);

    loader.unload();
    EXPECT_EQ(doc->cache_stats().pictures, 0u);
}

// The library's way: pictures checked and measured at load, parsed for drawing when first
// drawn. A file missing from the bundle is still said at load; a symbol first made after its
// bundle is unloaded (kept in the symbol space) still draws its picture.
TEST(BundleLoader, PicturesParsedWhenDrawnStillDrawAfterTheirBundleIsUnloaded) {
    test::TempFolder tmp;
    tmp.write("lib.llb/bundle.json", R"({"format": 1, "root": "Lib", "exports": ["Star", "Later"],
      "symbols": {
        "Lib": {"layers": [{"keys": [{"frame": 1, "symbol": "Star"}]}]},
        "Star": {"layers": [{"keys": [{"frame": 1, "leaf": {"svg": "star.svg"}}]}]},
        "Later": {"layers": [{"keys": [{"frame": 1, "leaf": {"svg": "later.svg"}}]},
                             {"keys": [{"frame": 1, "leaf": {"svg": "gone.svg"}}]}]}}})");
    const std::string square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                               R"(<rect width="20" height="20" fill="#0000ff"/></svg>)";
    tmp.write("lib.llb/star.svg", square);
    tmp.write("lib.llb/later.svg", square);
    Platform platform;
    test::LogCapture log;
    BundleLoader loader(platform);
    // Set before the load starts, because it decides what the load does with each picture.
    loader.set_vectors_when_drawn(true);
    loader.load_source(std::make_shared<FolderSource>(tmp / "lib.llb"), "lib.llb");
    ASSERT_TRUE(wait_for(platform, loader).complete);
    EXPECT_EQ(log.count_containing({"lib.llb", "gone.svg"}), 1u) << "a missing file is said at load";
    auto docs = loader.bundle()->decoded().documents;
    // Two documents, not three: the missing file gives none, and star.svg and later.svg stay
    // separate though their text is the same.
    ASSERT_EQ(docs.size(), 2u);
    for (auto& doc : docs) EXPECT_FALSE(doc->cache_stats().vectors_parsed) << doc->source();

    auto root = loader.bundle()->root();
    // The colour reads as alpha, red, green, blue: FF 00 00 FF is the opaque blue of the fill. The
    // root places Star alone, so later.svg is still undrawn after this.
    EXPECT_EQ(Renderer::snapshot(*root, 20, 20)->pixel(10, 10), 0xFF0000FFu);
    loader.unload();
    auto later = platform.symbols().create("Later");
    ASSERT_NE(later, nullptr);
    // later.svg is first drawn here, so it has to be parsed after the unload. The missing gone.svg
    // does not stop the other layer from drawing.
    EXPECT_EQ(Renderer::snapshot(*later, 20, 20)->pixel(10, 10), 0xFF0000FFu);
    for (auto& doc : docs) EXPECT_TRUE(doc->cache_stats().vectors_parsed) << doc->source();
}
