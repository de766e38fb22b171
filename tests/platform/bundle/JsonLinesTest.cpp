/*
 * Checks that a JSON pointer leads to the right line, counted from 1, with 0 when nothing is
 * found, and that names containing "/" or "~" survive being escaped and split again.
 */
#include <gtest/gtest.h>

#include "platform/bundle/JsonLines.hpp"

using namespace llyfr;

TEST(JsonLines, PointerLinesFollowEscapedNames) {
    std::string json = "{\n\"symbols\": {\n\"a/b\": {\n\"layers\": [\n{},\n{ \"name\": \"x\" }\n]\n}\n}\n}";
    EXPECT_EQ(json_pointer_line(json, "/symbols"), 2);
    EXPECT_EQ(json_pointer_line(json, json_pointer_append("/symbols", "a/b")), 3);
    EXPECT_EQ(json_pointer_line(json, json_pointer_append("/symbols", "a/b") + "/layers/1/name"), 6);
    EXPECT_EQ(json_pointer_line(json, "/nothing"), 0);
    EXPECT_EQ(json_pointer_tokens(json_pointer_append("/symbols", "a/b~c")),
              (std::vector<std::string>{"symbols", "a/b~c"}));
}
