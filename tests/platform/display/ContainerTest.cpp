/*
 * Builds small trees of named clips and checks finding children by dotted path and moving them
 * between parents. No stage is involved, since names, order and parents belong to the containers
 * themselves.
 */
#include <gtest/gtest.h>

#include "platform/display/Clip.hpp"
#include "platform/display/Container.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;

namespace {
std::shared_ptr<Clip> named(const char* n) {
    auto c = std::make_shared<Clip>();
    c->set_name(n);
    return c;
}
}  // namespace

TEST(Container, DottedPathsFindTheFirstChildOfEachName) {
    auto root = named("root");
    auto scene = named("scene");
    auto btn = named("seed_btn");
    auto seed = named("seed");
    auto other = named("seed");  // a second of the same name is not found
    root->add_child(scene);
    scene->add_child(btn);
    btn->add_child(seed);
    btn->add_child(other);
    EXPECT_EQ(root->find("scene.seed_btn.seed"), seed.get());
    EXPECT_EQ(root->find("scene"), scene.get());
    // Each part of a path has to name a child, so an empty path, a doubled dot and a trailing dot
    // all find nothing, as does going on below a leaf.
    for (const char* miss :
         {"scene.nope", "nope", "scene.seed_btn.seed.deeper", "", "scene..seed_btn", "scene."})
        EXPECT_EQ(root->find(miss), nullptr) << miss;
    test::LogCapture log;
    EXPECT_EQ(root->find_or_log("scene.cow_btn"), nullptr);
    EXPECT_EQ(log.count_containing({"scene.cow_btn", "cow_btn"}), 1u);
}

TEST(Container, ReparentingKeepsLocalCoordinatesAndOrder) {
    auto a = named("a");
    auto b = named("b");
    auto c = named("c");
    b->set_position(40, 50);
    a->add_child(b);
    a->add_child(c);
    EXPECT_EQ(a->child_index(b.get()), 0);
    a->raise_to_top(b.get());
    EXPECT_EQ(a->child_index(b.get()), 1);
    // A child has one parent at a time, so adding it to c removes it from a, which keeps just c.
    c->add_child(b);  // leaves a
    EXPECT_EQ(a->num_children(), 1u);
    EXPECT_EQ(b->parent(), c.get());
    EXPECT_DOUBLE_EQ(b->x(), 40);
    EXPECT_DOUBLE_EQ(b->y(), 50);
    // A container cannot go inside itself.
    test::LogCapture log;
    // By now a holds c and c holds b, so adding a to b would close a ring. The call returns null
    // and logs once.
    EXPECT_EQ(b->add_child(a), nullptr);
    EXPECT_EQ(log.count(), 1u);
}
