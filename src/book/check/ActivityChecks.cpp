/*
 * Checks what the four activity pages reach by name and reports the faults through PageTypeCheck,
 * as library errors, bundle errors or bundle warnings. A check first asks for the back page, the
 * sounds and the parts of the library symbol; it then goes on to the bundle, provided this is the
 * first on the page and the bundle has a root. Numbered children are gathered into ordered maps,
 * so that one ascending walk finds gaps and missing partners. Where a missing container leaves
 * nothing more to look at, the check reports it and returns early; other faults are reported and
 * the walk continues.
 */
#include "book/check/ActivityChecks.hpp"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/display/Clip.hpp"
#include "platform/display/Image.hpp"

namespace llyfr::book {

namespace {

// The number after `prefix` in a child's name ("find_3" → 3); nothing unless the rest is digits
// and the number is at least 1.
std::optional<int> numbered(std::string_view name, std::string_view prefix) {
    // The name must be longer than the prefix, so `digits` has at least one character and
    // digits[0] below can be read.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    int n = 0;
    // from_chars stops at the first character that is no digit, so "find_3b" fails the end test. A
    // number too large for an int comes back as an error code, and "find_0" and "find_-2" fail n <
    // 1. Leading zeros pass: "find_03" gives 3, the same number as "find_3".
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits[0] == '+' || n < 1)
        return std::nullopt;
    return n;
}

// Rounds to the nearest whole pixel, halves away from zero, for messages alone: 99.6 prints as
// 100. Comparisons use the unrounded value.
std::string px(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }

std::string nth(int n) {
    // The empty word at index 0 lets n index the table directly. The callers here ask for MARKERS
    // + 1, which is 6 or 7 and so still a word.
    static const char* words[] = {"", "first", "second", "third", "fourth", "fifth", "sixth", "seventh"};
    return n >= 1 && n <= 7 ? words[n] : std::to_string(n) + "th";
}

// The window and buttons both games share. What hears the pointer must be a clip (a drawing
// alone hands its touches to its container); the yes and no buttons become BasicButtons in
// place, so they must be clips with their label.
void check_window_parts(PageTypeCheck& t, const Clip& page, const std::string& symbol) {
    // The callback adds the page type to what check_parts reports, so that a message about a
    // shared part tells which game needs it.
    check_parts(page, symbol,
                {{"btn_back", PartSpec::Frames},
                 {"reset_button", PartSpec::Frames},
                 {"congratulation_window"},
                 {"congratulation_window.congratulation_title", PartSpec::Text},
                 {"congratulation_window.congratulation_text", PartSpec::Text},
                 {"congratulation_window.yes_btn", PartSpec::Frames},
                 {"congratulation_window.yes_btn.btn_txt", PartSpec::Text},
                 {"congratulation_window.no_btn", PartSpec::Frames},
                 {"congratulation_window.no_btn.btn_txt", PartSpec::Text},
                 {"congratulation_window.warning_bg", PartSpec::Frames}},
                [&](std::string m) { t.library_error(std::move(m) + " (the " + t.type() + " reaches it)"); });
}

// What every game page asks of its description and the library.
void check_game_basics(PageTypeCheck& t, const char* prompt) {
    t.require_back_page();
    t.require_sound(prompt, "the spoken prompt as the page starts");
    t.require_sound("jigsaw_win_sfx", "the chime as the congratulation window opens");
    // Without a symbol there is nothing to search, so the parts are not checked one by one.
    if (auto page = t.library_symbol_once(t.type(), "the " + t.type() + "'s buttons and window"))
        check_window_parts(t, *page, t.type());
}

// The markers `prefix`1 … `prefix``count` of a found row, each showing frame n + 1 for piece n;
// those of the `row` past them should not be there.
void check_markers(PageTypeCheck& t, const Container& holder, const std::string& holder_name,
                   const std::string& prefix, int count, int pieces, int row) {
    // `count` is capped at the row's length by the callers, but `pieces` is not, because any
    // marker may have to show any piece. With 3 pieces and a row of 5, markers 1 to 3 need 4
    // frames each, and markers 4 and 5 draw a warning if they exist.
    for (int k = 1; k <= row; ++k) {
        std::string name = prefix + std::to_string(k);
        // A child of the right name that is no clip gives null here and counts as a missing
        // marker.
        auto* marker = dynamic_cast<Clip*>(holder.child_by_name(name));
        std::string where = quote(holder_name.empty() ? name : holder_name + "." + name);
        // A marker past the pieces stays empty for good: the child is shown a place they can never fill.
        if (k > count) {
            if (marker)
                t.bundle_warn("marker " + where + " stands for no piece (there are " +
                              std::to_string(pieces) + "); it never fills");
            continue;
        }
        if (!marker)
            t.bundle_error("the bundle has no marker " + where + " (a clip)");
        else if (marker->total_frames() < pieces + 1)
            t.bundle_error("marker " + where + " has " + std::to_string(marker->total_frames()) +
                           " frames; with " + std::to_string(pieces) + " pieces it needs " +
                           std::to_string(pieces + 1) + " (frame n + 1 shows piece n)");
    }
}

}  // namespace

// [SECTION] spot the difference

void check_spot_the_dif_page(PageTypeCheck& t) {
    constexpr int MARKERS = 5;
    check_game_basics(t, "spot");
    // The library and the sounds have been checked by now; what follows reads the bundle and needs
    // its root.
    if (!t.first_on_page() || !t.root()) return;
    const Clip& root = *t.root();

    // Each picture's differences by number.
    std::map<int, const Clip*> found[2];
    // Cleared when either picture cannot be searched. The loop still goes on to the other picture,
    // so one run reports the faults of both.
    bool pictures = true;
    for (int i = 0; i < 2; ++i) {
        std::string image = "theImage" + std::to_string(i + 1);
        DisplayObject* o = root.child_by_name(image);
        // Null when the picture is missing, is no container or has no mc_array. The test of `o`
        // comes first so that a missing picture gets its own message.
        auto* holder = o && o->as_container() ? o->as_container()->child_by_name("mc_array") : nullptr;
        if (!o) {
            t.bundle_error("the bundle has no " + quote(image) + " (the " + nth(i + 1) +
                           " picture); nothing can be found");
            pictures = false;
            continue;
        }
        if (!holder || !holder->as_container()) {
            t.bundle_error(quote(image) + " has no container " + quote("mc_array") +
                           " (its differences); nothing can be found");
            pictures = false;
            continue;
        }
        std::string where = image + ".mc_array";
        for (auto& child : holder->as_container()->children()) {
            auto n = numbered(child->name(), "find_");
            if (!n) {
                t.bundle_error(quote(where) + " holds " + quote(child->name()) +
                               ", which is no difference (find_1, find_2, ...); it is not armed");
                continue;
            }
            auto* clip = dynamic_cast<const Clip*>(child.get());
            // A wrong clip is reported but still recorded below, so the same child is not reported
            // again as a gap or as missing from the other picture. The stored pointer may
            // therefore be null; the loops further down use the numbers alone.
            if (!clip || clip->total_frames() < 4) {
                t.bundle_error(quote(where + "." + child->name()) +
                               " needs four frames (not found and found, in each picture)");
            }
            // emplace keeps the first child of a number, so a second one with the same number does
            // not raise the count.
            found[i].emplace(*n, clip);
        }
    }
    // Comparing with a picture that could not be searched would report every difference of the
    // other one as unmatched.
    if (!pictures) return;

    // The first picture sets the number of differences; those found in the second alone are
    // reported below but not counted.
    int n = static_cast<int>(found[0].size());
    if (n == 0) t.bundle_error(quote("theImage1.mc_array") + " holds no difference; the game cannot be won");
    int expect = 1;
    // The map runs in ascending order and `expect` is the next number due. With find_1, find_2 and
    // find_5, `expect` is 3 on reaching 5, so find_3 and find_4 are reported and `expect` becomes
    // 6.
    for (auto& [k, clip] : found[0]) {
        for (; expect < k; ++expect)
            t.bundle_error(quote("theImage1.mc_array") + " has no " +
                           quote("find_" + std::to_string(expect)) +
                           "; differences are numbered from 1 without gaps");
        expect = k + 1;
        if (!found[1].count(k))
            t.bundle_error(quote("theImage2.mc_array") + " has no " + quote("find_" + std::to_string(k)) +
                           "; the difference is marked in the first picture only");
    }
    // The walk above goes by the first picture's numbers and cannot notice one that the second
    // picture has alone.
    for (auto& [k, clip] : found[1])
        if (!found[0].count(k))
            t.bundle_error(quote("theImage2.mc_array.find_" + std::to_string(k)) +
                           " is not in the first picture; it is never armed");
    if (n > MARKERS)
        t.bundle_error(std::to_string(n) + " differences: the found row has " + std::to_string(MARKERS) +
                       " markers, so the " + nth(MARKERS + 1) + " and later light none");
    // The markers lie directly in the root, hence the empty holder name. With 7 differences the
    // count is capped at 5, yet each of those five markers needs 8 frames, since it may have to
    // show difference 7.
    check_markers(t, root, "", "found", std::min(n, MARKERS), n, MARKERS);

    // The bundle lies above the page's buttons: where it draws, they cannot be pressed.
    if (auto page = t.library_symbol(t.type())) {
        for (const char* button : {"btn_back", "reset_button"}) {
            DisplayObject* b = page->find(button);
            // A missing button has no place to test; check_window_parts asks for both buttons by
            // name.
            if (!b) continue;
            // The bounds are taken in the page's coordinates, and one point stands for the whole
            // button: a bundle that covers an edge but not the middle gives no warning.
            Rect r = b->bounds(page.get());
            Point middle{r.x + r.width / 2, r.y + r.height / 2};
            if (root.hit_test_point(middle))
                t.bundle_warn("the bundle takes the pointer at the middle of " + quote(button) + " (" +
                              px(middle.x) + ", " + px(middle.y) + "), which lies beneath it");
        }
    }
}

// [SECTION] shape puzzle

void check_shape_page(PageTypeCheck& t) {
    constexpr int MARKERS = 6;
    // A drop nearer than this to its outline places the piece.
    constexpr double SNAP = 100;
    check_game_basics(t, "jigsaw");
    if (!t.first_on_page() || !t.root()) return;
    const Clip& root = *t.root();

    DisplayObject* s = root.child_by_name("scene");
    // A `scene` that is no container ends up null too and is reported like a missing one, as its
    // children could not be reached.
    const Container* scene = s ? s->as_container() : nullptr;
    if (!scene) {
        t.bundle_error("the bundle has no " + quote("scene") + " (the pieces and their outlines)");
        return;
    }
    // Whole turns count as unturned: 360 and -720 leave 0, while 450 leaves 90 and is reported.
    double turn = std::fmod(scene->rotation(), 360.0);
    if (scene->x() != 0 || scene->y() != 0 || scene->scale_x() != 1 || scene->scale_y() != 1 || turn != 0)
        t.bundle_error(quote("scene") +
                       " must lie at the page's origin, unscaled and unturned (pieces follow the " +
                       "finger in page coordinates); it lies at (" + px(scene->x()) + ", " + px(scene->y()) +
                       ")" + (scene->scale_x() != 1 || scene->scale_y() != 1 ? ", scaled" : "") +
                       (turn != 0 ? ", turned" : ""));

    // One pass sorts the children into pieces and outlines, paired later by number. Children with
    // other names are passed over without a message, unlike in the spot game's mc_array.
    std::map<int, DisplayObject*> objects, fits;
    for (auto& child : scene->children()) {
        if (auto n = numbered(child->name(), "object_")) objects.emplace(*n, child.get());
        if (auto n = numbered(child->name(), "fit_")) fits.emplace(*n, child.get());
    }
    int m = static_cast<int>(objects.size());
    if (m == 0)
        t.bundle_error(quote("scene") + " holds no " + quote("object_1") + "; there is nothing to drag");
    int expect = 1;
    // The same ascending walk as for the differences. `expect` moves on before the outline is
    // looked up, so a piece without an outline does not also show up as a gap in the numbering.
    for (auto& [k, object] : objects) {
        for (; expect < k; ++expect)
            t.bundle_error(quote("scene") + " has no " + quote("object_" + std::to_string(expect)) +
                           "; objects are numbered from 1 without gaps");
        expect = k + 1;
        std::string name = quote("scene.object_" + std::to_string(k));
        auto fit = fits.find(k);
        if (fit == fits.end()) {
            t.bundle_error(name + " has no outline " + quote("scene.fit_" + std::to_string(k)) +
                           "; it cannot be placed and does not count");
            // The distance test below needs the outline's position.
            continue;
        }
        // The finger holds an object by its reference point: off the drawing, it seems to drift.
        if (!object->hit_test_point(object->local_to_global({0, 0})))
            t.bundle_warn(name + ": its reference point (its origin) lies off its drawing");
        // Object and outline are children of the same scene, so their positions compare directly.
        // An object at (100, 100) with its outline at (160, 180) is exactly 100 away and passes;
        // with the outline at (160, 179) it is about 99.2 away and draws the warning.
        double d = std::hypot(object->x() - fit->second->x(), object->y() - fit->second->y());
        if (d < SNAP)
            t.bundle_warn(name + " starts " + px(d) + " px from its outline; a tap where it lies places it");
    }
    // The loop above goes by object, so an outline without one has to be looked for separately.
    for (auto& [k, fit] : fits)
        if (!objects.count(k))
            t.bundle_warn(quote("scene.fit_" + std::to_string(k)) + " has no object " +
                          quote("scene.object_" + std::to_string(k)));
    if (m > MARKERS)
        t.bundle_warn(std::to_string(m) + " objects: the found row has " + std::to_string(MARKERS) +
                      " markers, so the " + nth(MARKERS + 1) + " and later light none");
    // These markers lie inside the scene, so their names are reported with the "scene." prefix.
    // With 4 objects, found_1 to found_4 need 5 frames each, and found_5 and found_6 should be
    // absent.
    check_markers(t, *scene, "scene", "found_", std::min(m, MARKERS), m, MARKERS);
}

// [SECTION] jigsaw

void check_jigsaw_page(PageTypeCheck& t) {
    // The parts asked for are a board and not a congratulation window, so check_game_basics does
    // not fit and the sounds and the symbol are checked here.
    t.require_back_page();
    t.require_sound("jigsaw", "the spoken prompt as the page starts");
    t.require_sound("jigsaw_win_sfx", "the chime as the picture fades in");
    if (auto page = t.library_symbol_once(t.type(), "the " + t.type() + "'s buttons and board"))
        check_parts(
            *page, t.type(),
            {{"btn_back", PartSpec::Frames},
             {"reset_button", PartSpec::Frames},
             {"puzzle_holder"},
             {"puzzle_holder.image_holder"},
             {"puzzle_holder.mask_layer"},
             {"puzzle_holder.piece_holder"}},
            [&](std::string m) { t.library_error(std::move(m) + " (the " + t.type() + " reaches it)"); });
    if (!t.first_on_page() || !t.root()) return;

    DisplayObject* s = t.root()->child_by_name("scene");
    const Container* scene = s ? s->as_container() : nullptr;
    if (!scene) {
        t.bundle_error("the bundle has no " + quote("scene") + " (the picture and its pieces)");
        return;
    }
    DisplayObject* picture = scene->child_by_name("jigsaw_image");
    // A missing picture, missing lines or a missing border do not end the check, because the
    // outlines can still be measured without them.
    if (!picture)
        t.bundle_error("the bundle has no " + quote("scene.jigsaw_image") + "; there is no picture to cut");
    if (!scene->child_by_name("jigsaw_lines"))
        t.bundle_error("the bundle has no " + quote("scene.jigsaw_lines") + "; the board shows no cut lines");
    if (!scene->child_by_name("jigsaw_border"))
        t.bundle_warn("the bundle has no " + quote("scene.jigsaw_border") +
                      "; the finished picture has no frame");
    DisplayObject* o = scene->child_by_name("jigsaw_shapes");
    const Container* shapes = o ? o->as_container() : nullptr;
    // The rest of the check reads nothing but the outlines, so without their container it ends
    // here.
    if (!shapes) {
        t.bundle_error("the bundle has no container " + quote("scene.jigsaw_shapes") +
                       "; there are no pieces");
        return;
    }

    // Names that are no outline are reported at once; the others are ordered by number for the
    // walk below.
    std::map<int, const DisplayObject*> outlines;
    for (auto& child : shapes->children()) {
        if (auto n = numbered(child->name(), "shape_"))
            outlines.emplace(*n, child.get());
        else
            t.bundle_error(quote("scene.jigsaw_shapes") + " holds " + quote(child->name()) +
                           ", which is no outline (shape_1, shape_2, ...); it makes no piece");
    }
    if (outlines.empty())
        t.bundle_error(quote("scene.jigsaw_shapes") + " holds no " + quote("shape_1") +
                       "; there are no pieces");
    // Stays empty when there is no picture; the test against it further down is then skipped.
    Rect area = picture ? picture->bounds(picture) : Rect{};
    int expect = 1;
    for (auto& [n, outline] : outlines) {
        for (; expect < n; ++expect)
            t.bundle_error(quote("scene.jigsaw_shapes") + " has no " +
                           quote("shape_" + std::to_string(expect)) +
                           "; outlines are numbered from 1 without gaps");
        expect = n + 1;
        std::string name = quote("scene.jigsaw_shapes.shape_" + std::to_string(n));
        // The piece is cut from the outline's origin to the far edges of its drawing.
        Rect b = outline->bounds(outline);
        // The size runs from the origin to the right and bottom edges, not over the drawing's own
        // width: a drawing from x = 10 to x = 60 makes a piece 60 wide. The cast drops the
        // fraction, so 99.7 gives 99 and 0.9 gives 0.
        auto w = static_cast<long long>(b.right()), h = static_cast<long long>(b.bottom());
        // A drawing wholly left of or above the origin has its far edge at 0 or less and is turned
        // away here as well.
        if (w < 1 || h < 1) {
            t.bundle_error(name + " draws nothing from its origin; it makes no piece");
            continue;
        }
        if (w > Image::MAX_SIDE || h > Image::MAX_SIDE) {
            t.bundle_error(name + " is " + std::to_string(w) + " x " + std::to_string(h) +
                           " px; a piece is at most " + std::to_string(Image::MAX_SIDE) + " px a side");
            continue;
        }
        // The position loses its fraction too, towards zero: an outline at (30.8, 12.2) is placed
        // at (30, 12).
        Rect piece{std::trunc(outline->x()), std::trunc(outline->y()), double(w), double(h)};
        // A pixel's slack: the picture's edge may be antialiased.
        bool inside = piece.x >= area.x - 1 && piece.y >= area.y - 1 && piece.right() <= area.right() + 1 &&
                      piece.bottom() <= area.bottom() + 1;
        if (picture && !inside)
            t.bundle_warn(name + " at (" + px(piece.x) + ", " + px(piece.y) + "), " + std::to_string(w) +
                          " x " + std::to_string(h) +
                          " px, reaches outside the picture; that part of the piece is clear");
    }
}

// [SECTION] colouring

void check_draw_page(PageTypeCheck& t) {
    constexpr int BUTTONS = 18;
    constexpr size_t BACKDROP = 5;
    t.require_back_page();
    t.require_sound("colour_in", "the spoken prompt as the page starts");
    t.require_sound("camera_sfx", "the shutter when a picture is saved");
    if (auto page = t.library_symbol_once(t.type(), "the " + t.type() + "'s buttons and confirmation")) {
        // Shared by the calls of check_parts below, so that the palette buttons and the other
        // parts are reported in the same form.
        auto report = [&](std::string m) {
            t.library_error(std::move(m) + " (the " + t.type() + " reaches it)");
        };
        // The vector owns the made-up names, so the pointers from c_str() stay valid while
        // check_parts runs.
        std::vector<std::string> names;
        for (int n = 1; n <= BUTTONS; ++n) names.push_back("pallette_btn_" + std::to_string(n));
        for (auto& name : names) check_parts(*page, t.type(), {{name.c_str(), PartSpec::Frames, 2}}, report);
        check_parts(*page, t.type(),
                    {{"btn_magic", PartSpec::Frames, 2},
                     {"btn_more", PartSpec::Frames},
                     {"btn_reset", PartSpec::Frames},
                     {"btn_save", PartSpec::Frames},
                     {"btn_back", PartSpec::Frames},
                     {"confirm_window"},
                     {"confirm_window.congratulation_title", PartSpec::Text},
                     {"confirm_window.congratulation_text", PartSpec::Text},
                     {"confirm_window.yes_btn", PartSpec::Frames},
                     {"confirm_window.yes_btn.btn_txt", PartSpec::Text},
                     {"confirm_window.no_btn", PartSpec::Frames},
                     {"confirm_window.no_btn.btn_txt", PartSpec::Text}},
                    report);
        // The painting goes in above the fifth child: those below it are the backdrop.
        const auto& kids = page->children();
        // Five children or fewer leave nothing above the backdrop. With six, the sixth is the
        // first to lie over the painting.
        if (kids.size() <= BACKDROP)
            t.library_error(quote(t.type()) + " has " + std::to_string(kids.size()) +
                            " children; the painting goes in above the fifth, so it would cover the buttons");
        // A name marks a child as something the page may reach, such as a button, which the
        // painting would cover. The limit is the smaller of the two counts, since the symbol may
        // hold fewer than five children.
        for (size_t i = 0; i < std::min(kids.size(), BACKDROP); ++i)
            if (!kids[i]->name().empty())
                t.library_error(
                    quote(t.type() + "." + kids[i]->name()) +
                    " is one of the five lowest children, which lie beneath the painting (the backdrop)");
    }
    if (!t.first_on_page() || !t.root()) return;
    DisplayObject* s = t.root()->child_by_name("scene");
    const Container* scene = s ? s->as_container() : nullptr;
    // Without a scene the two lookups below have nowhere to search.
    if (!scene) {
        t.bundle_error("the bundle has no " + quote("scene") + " (the picture and its line art)");
        return;
    }
    // The picture and the line art are checked independently, so one run can report both.
    if (!scene->child_by_name("draw_image"))
        t.bundle_error("the bundle has no " + quote("scene.draw_image") + "; the magic tool paints nothing");
    if (!scene->child_by_name("draw_lines"))
        t.bundle_error("the bundle has no " + quote("scene.draw_lines") + "; there is no line art");
}

}  // namespace llyfr::book
