#include "output/parted_field_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/conversion_rules.h"

namespace kelvanto {
namespace {

// The token cut at the given places, as the pieces of a long line cut it.
std::vector<std::string_view> cut(std::string_view token, const std::vector<std::size_t>& cuts) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at : cuts) {
    parts.push_back(token.substr(from, at - from));
    from = at;
  }
  parts.push_back(token.substr(from));
  return parts;
}

// The text a token's parts give, measured and then put through pieces of piece_size
// bytes, beside the size the measure found.
struct Parted {
  TextSize size;
  std::string text;
  TextSize put_size;
};
Parted parted_text(const std::vector<std::string_view>& parts, bool is_integer, int decimals,
                   std::size_t piece_size) {
  Parted result;
  PartedFieldText measure(is_integer, decimals);
  for (std::string_view part : parts) measure.measure(part);
  result.size = measure.size();
  LinePieces out(piece_size, [&](std::string_view piece) { result.text += piece; });
  PartedFieldText copy(is_integer, decimals);
  copy.start(result.size, out);
  for (std::string_view part : parts) copy.put(part, out);
  result.put_size = copy.finish(out);
  EXPECT_EQ(out.written(), result.put_size.length);
  out.end_line();
  return result;
}

// The text of a token in parts is the text of the whole token by the rules, wherever
// the parts are cut (inside the leading zeros, the digits, at the point, among the
// decimals) and whatever the size of the output's pieces.
TEST(PartedFieldText, GivesTheRulesTextWhereverTheTokenIsCut) {
  const char* const tokens[] = {
      "25",    "-5",       "7.",    "007",     "-0",    ".5",  "-0.5",       "0",
      "-0.00", "1234.5",   "800",   ".",       "-",     "-.",  "000123.450", "-00.05",
      "100",   "-1000.25", "0.000", "9999999", "-.125", "10.", "00000000",   "123456789012345678901234"};
  const struct {
    bool is_integer;
    int decimals;
  } fields[] = {{true, 0}, {false, 1}, {false, 2}, {false, 3}, {false, 9}};
  for (const char* token_text : tokens) {
    const std::string_view token = token_text;
    for (const auto& field : fields) {
      const FieldText rule = field_text(token, field.is_integer, field.decimals);
      std::string expected(rule.length(), '?');
      rule.put(expected.data());
      // Every cut into two parts, every cut into single bytes, and the whole token.
      std::vector<std::vector<std::size_t>> cuts{{}};
      for (std::size_t at = 0; at <= token.size(); ++at) cuts.push_back({at});
      std::vector<std::size_t> bytes;
      for (std::size_t at = 1; at < token.size(); ++at) bytes.push_back(at);
      cuts.push_back(bytes);
      for (const auto& at : cuts)
        for (std::size_t piece_size : {1u, 3u, 64u}) {
          SCOPED_TRACE(std::string(token) + (field.is_integer ? " whole" : " fixed, decimals ") +
                       std::to_string(field.decimals) + ", " + std::to_string(at.size()) + " cuts from " +
                       std::to_string(at.empty() ? 0 : at[0]) + ", pieces of " + std::to_string(piece_size));
          const Parted parted = parted_text(cut(token, at), field.is_integer, field.decimals, piece_size);
          EXPECT_EQ(parted.text, expected);
          EXPECT_EQ(parted.size.length, expected.size());
          EXPECT_EQ(parted.size.negative, rule.negative);
          EXPECT_EQ(parted.put_size, parted.size);
        }
    }
  }
}

// The size the parts gave is told by finish, so that a token that reads otherwise the
// second time is found out: a text of another length or sign.
TEST(PartedFieldText, FinishTellsTheSizeOfTheTextPut) {
  const struct {
    const char* measured;
    const char* put;
    bool is_integer;
    int decimals;
  } cases[] = {
      {"25", "250", true, 0},
      {"-5", "55", true, 0},
      {"-.5", "0.5", false, 2},
      {"0012", "12", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.measured) + " read as " + c.put);
    PartedFieldText measure(c.is_integer, c.decimals), other(c.is_integer, c.decimals);
    measure.measure(c.measured);
    other.measure(c.put);
    std::string text;
    LinePieces out(8, [&](std::string_view piece) { text += piece; });
    PartedFieldText copy(c.is_integer, c.decimals);
    copy.start(measure.size(), out);
    copy.put(c.put, out);
    const TextSize put = copy.finish(out);
    EXPECT_EQ(put, other.size());
    EXPECT_EQ(put == measure.size(), std::string_view(c.measured) == "0012");
  }
}

// A line's pieces: full pieces as the bytes come, the rest when the line ends, and the
// next line from column 0.
TEST(LinePieces, HandsOnFullPiecesAndTheRestAtTheLineEnd) {
  std::vector<std::string> pieces;
  LinePieces out(4, [&](std::string_view piece) { pieces.emplace_back(piece); });
  out.put("ab", 2);
  out.blanks_to(7);
  out.put("123456", 6);
  out.fill('0', 2);
  EXPECT_EQ(out.written(), 15u);
  out.blanks_to(3);  // behind what is written: nothing
  out.end_line();
  out.put("x", 1);
  EXPECT_EQ(out.written(), 1u);
  out.end_line();
  out.end_line();  // an empty rest is not handed on
  EXPECT_EQ(pieces, (std::vector<std::string>{"ab  ", "   1", "2345", "600", "x"}));
}

}  // namespace
}  // namespace kelvanto
