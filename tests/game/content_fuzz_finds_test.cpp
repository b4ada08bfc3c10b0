// Inputs the content fuzzer (fuzz/content_fuzz.cpp) found that stopped the game; each is
// now refused with a message and the game goes on.
#include <gtest/gtest.h>

#include <string>

#include "game/content/content_parse.h"

namespace {

TEST(ContentFuzzFinds, AreRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::string text;
    const char* fragment;
  };
  const Case cases[] = {
      // A number JSON can write but not hold threw out of the parser (exit 134).
      {"number overflow", "888888888888E8888666668888888888666666660000000000000000000000000000000000000000182",
       "number overflow"},
      {"number overflow in a level", R"({"kind": "level", "format": 1, "name": 1e999})", "number overflow"},
  };
  for (const Case& c : cases) {
    game::content::ErrorList errors;
    errors.file = "fuzz.json";
    EXPECT_NO_THROW(game::content::ParseContent(c.text, errors)) << c.name;
    ASSERT_FALSE(errors.ok()) << c.name;
    EXPECT_NE(errors.errors.front().Message().find(c.fragment), std::string::npos)
        << c.name << ": " << errors.errors.front().Message();
  }
}

}  // namespace
