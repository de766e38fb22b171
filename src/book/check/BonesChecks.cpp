/*
 * Checks two page types against their description and artwork, and reports what it finds through
 * the PageTypeCheck it is given. The bones page check first compares the description's room
 * entries with one another and with the clips they name, then looks at the bundle's title clip.
 * The seed clock check looks at the bundle alone, walking from the scene down to the parts of each
 * mound. Bundle checks run only when first_on_page() holds and the bundle has a root; the bones
 * page's description checks run for each description.
 */
#include "book/check/BonesChecks.hpp"

#include <cmath>
#include <map>

#include "platform/display/Clip.hpp"

namespace llyfr::book {

namespace {

// Serves both as the number of room entries a page must have and as the end of the bone numbers,
// which run from 0 to 9.
constexpr int ROOMS = 10;

std::string frames(int n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

}  // namespace

void check_bones_page(PageTypeCheck& t) {
    static const char* const CLIPS[][2] = {
        {"dorrik_hidden_17_bones_sfx", "spoken as the page starts"},
        {"well_done_all_bones_sfx", "the congratulation; without it the page never leads on"},
        {"still_more_bones_sfx", "the encouragement"},
    };
    for (auto& [id, what] : CLIPS) t.require_sound(id, what);

    DescriptionCheck& c = t.description();
    const PageDescription& d = t.page_description();
    std::map<int, int> shown;  // bone -> the line of its room
    // Counts entries, while `shown` holds distinct bones, so the two catch different mistakes. Ten
    // entries with bone 3 twice and no bone 7 pass the count, but give one error for the repeated
    // 3 and one for the missing 7.
    int rooms = 0;
    for (const AnimEntry& a : d.anims()) {
        if (!a.dorrik_result_given) continue;
        ++rooms;
        // A value the reader refused has been reported: it still makes an empty room.
        if (a.dorrik_result) {
            // emplace keeps the first entry for a bone, so a second and a third repeat both point
            // back to the line of the first.
            auto [at, fresh] = shown.emplace(*a.dorrik_result, a.line);
            if (!fresh)
                c.error(a.line, "anim dorrik_result: bone " + std::to_string(*a.dorrik_result) +
                                    " has a room already (line " + std::to_string(at->second) +
                                    "); each bone 0 to 9 has one");
        }
        // A path that names nothing, or no clip, is reported with the entry.
        Clip* room = t.root() ? dynamic_cast<Clip*>(t.root()->find(a.object_path)) : nullptr;
        // A null room is passed over here, whether the bundle did not load, the path finds nothing
        // or the object is no clip.
        if (room && room->total_frames() < 2)
            c.error(a.line, "anim object_path: the room " + quote(a.object_path) + " has " +
                                frames(room->total_frames()) +
                                "; a room needs two (without its bone, then with it)");
    }
    if (rooms != ROOMS)
        c.error(d.page().line, "page type " + quote(t.type()) + ": " + std::to_string(rooms) +
                                   " rooms (anim entries with dorrik_result); a bones page has ten, one for "
                                   "each bone of the story");
    std::string missing;
    for (int bone = 0; bone < ROOMS; ++bone)
        if (!shown.count(bone)) missing += (missing.empty() ? "" : ", ") + std::to_string(bone);
    // With no readable bone at all the list would merely name all ten, so the count error or the
    // reader's own reports stand alone.
    if (!missing.empty() && !shown.empty())
        c.error(d.page().line,
                "page type " + quote(t.type()) + ": no room shows bone " + missing + " (dorrik_result)");

    // What follows depends on the bundle and not on the description's language. The root is null
    // when the bundle could not be loaded.
    if (!t.first_on_page() || !t.root()) return;
    auto* title = dynamic_cast<Clip*>(t.root()->find("scene.dorrik_title"));
    if (!title)
        t.bundle_error("the bundle has no clip " + quote("scene.dorrik_title") +
                       " (the title in both languages)");
    else if (title->total_frames() < 2)
        t.bundle_error(quote("scene.dorrik_title") + " has " + frames(title->total_frames()) +
                       "; it needs two (Welsh, then English)");
}

void check_clock_page(PageTypeCheck& t) {
    if (!t.first_on_page() || !t.root()) return;
    DisplayObject* s = t.root()->child_by_name("scene");
    const Container* scene = s ? s->as_container() : nullptr;
    if (!scene) {
        t.bundle_error("the bundle has no " + quote("scene") +
                       " (the mounds and the seeds); the game is empty");
        return;
    }
    // Whole turns count as unturned: a rotation of 360 or -720 leaves remainder 0, while 90 does
    // not. The other values are compared exactly.
    if (s->x() != 0 || s->y() != 0 || s->scale_x() != 1 || s->scale_y() != 1 ||
        std::fmod(s->rotation(), 360.0) != 0)
        t.bundle_error(quote("scene") +
                       " must lie at the page's origin, unscaled and unturned (a dragged seed "
                       "follows the finger in page coordinates)");
    auto report = [&](std::string m) { t.bundle_error(std::move(m)); };
    for (int k = 1; k <= 10; ++k) {
        const std::string mound = "mound" + std::to_string(k);
        // A mound that fails is left at once, so its missing plant and water do not add messages
        // that follow from the same cause.
        if (check_parts(*scene, "scene", {{mound.c_str(), PartSpec::Frames, 3}}, report)) continue;
        const std::string seed = mound + ".seed", water = mound + ".water";
        const std::string front = seed + ".seedAnimFront", back = seed + ".seedAnimBack",
                          head = seed + ".flowerHead";
        // The plant's three clips are looked for only once the plant itself passes. The water is a
        // sibling of the plant and is checked either way.
        if (check_parts(*scene, "scene", {{seed.c_str(), PartSpec::Frames, 37}}, report) == 0)
            check_parts(*scene, "scene",
                        {{front.c_str(), PartSpec::Frames, 10},
                         {back.c_str(), PartSpec::Frames, 10},
                         {head.c_str(), PartSpec::Frames, 10}},
                        report);
        check_parts(*scene, "scene", {{water.c_str(), PartSpec::Frames, 14}}, report);
    }
    // A loop of its own, because the `continue` above would otherwise skip the loose seed that has
    // the same number as a failed mound.
    for (int k = 1; k <= 10; ++k) {
        const std::string seed = "seed" + std::to_string(k);
        check_parts(*scene, "scene", {{seed.c_str(), PartSpec::Frames, 1}}, report);
    }
}

}  // namespace llyfr::book
