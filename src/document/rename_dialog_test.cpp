#include "document/rename_dialog.h"

#include <gtest/gtest.h>

#include "testing/test_platform.h"
#include "ui/font.h"

namespace kelvanto {
namespace {

// A typed name is cut to 15 bytes like a name of the document: a UTF-8 character that
// the cut would split becomes blanks, so the name stays valid UTF-8 and keeps its
// width; bytes that are not UTF-8 are kept as typed.
TEST(RenameDialog, TypedNameCutAt15BytesEndsInNoPartOfACharacter) {
  struct Case {
    std::string typed;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{
           {"abcdefghijklmn\xC3\xBCz", "abcdefghijklmn "},       // 2-byte character across the cut
           {"abcdefghijklm\xE2\x82\xAC", "abcdefghijklm  "},     // 3-byte character across the cut
           {"abcdefghijkl\xF0\x9F\x98\x80", "abcdefghijkl   "},  // 4-byte character across the cut
           {"abcdefghijklm\xC3\xBCz", "abcdefghijklm\xC3\xBC"},  // the character ends at byte 15
           {"abcdefghijklmn\xE9\xE9", "abcdefghijklmn\xE9"},     // not UTF-8: kept
           {"abcdefghijklmn\xC1\x81", "abcdefghijklmn\xC1"},     // a longer form than needed: kept
           {"abcdefghijklmnop", "abcdefghijklmno"},
       }) {
    TestPlatform t;
    init_graphics(t.ui);
    t.answer({c.typed});
    EXPECT_EQ(ask_new_name(t.header(), Name("x")), Name(c.name)) << c.typed;
  }
}

}  // namespace
}  // namespace kelvanto
