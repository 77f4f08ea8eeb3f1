#include "base/name_index.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvanto {
namespace {

// Names that differ only where a hash of part of the name would not look: in letter
// case, in their last character, in a trailing blank, or in all fifteen characters.
TEST(NameIndex, FindsEveryNameByItsNumberAndNoOther) {
  OneBased<Name> names;
  NameIndex index;
  const auto store = [&](const std::string& text) {
    names.push_back(Name(text));
    index.add(names, names.size());
  };
  for (int i = 1; i <= 20000; ++i) store("v" + std::to_string(i));
  store("abcdefghijklmno");
  store("abcdefghijklmnO");
  store("ABCDEFGHIJKLMNO");
  store("x");
  store(" x");
  for (int i = 1; i <= 20000; ++i) EXPECT_EQ(index.find(names, Name("v" + std::to_string(i))), i) << i;
  EXPECT_EQ(index.find(names, Name("abcdefghijklmno")), 20001);
  EXPECT_EQ(index.find(names, Name("abcdefghijklmnO")), 20002);
  EXPECT_EQ(index.find(names, Name("ABCDEFGHIJKLMNO")), 20003);
  EXPECT_EQ(index.find(names, Name("x ")), 20004);  // trailing blanks do not count
  EXPECT_EQ(index.find(names, Name(" x")), 20005);  // leading ones do
  for (const char* absent : {"v0", "v20001", "V1", "abcdefghijklmn", "X", "", "  x"})
    EXPECT_EQ(index.find(names, Name(absent)), 0) << absent;

  index.clear();
  EXPECT_EQ(index.find(names, Name("v1")), 0);
}

}  // namespace
}  // namespace kelvanto
