/*
 * Times three ways of filling number fields of an output line, with the reported rate counted in
 * fields. Two benchmarks take the same table of ten tokens, one appending each field to a growing
 * string and the other writing at fixed places in a buffer that is blanked for every line. The
 * second prepares its token text and lead flags before the timed loop, so that work is left out of
 * its figure. The third appends blank fields only.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "output/conversion_rules.h"
#include "output/field_text.h"
#include "output/token_masks.h"
#include "testing/value_reference.h"

namespace kelvanto::micro {
namespace {

struct FieldCase {
  // An empty token is a value the line does not reach.
  std::string_view token;
  int width;
  bool is_integer;
  // The places of the field, not of the token: ".5" has one and "639" none, yet both stand in
  // fields of 3.
  int decimals;
};

// The fields of a typical output line: whole numbers, negatives, fixed-point values
// below and above 1, a value padded with zeros, and values the line does not reach.
constexpr FieldCase typical_fields[] = {
    {"11835", 6, true, 0},   {"-4", 5, true, 0},  {"668", 7, true, 0},    {"2546.2", 7, false, 1},
    {"403.79", 8, false, 2}, {".5", 7, false, 3}, {"-0.25", 7, false, 3}, {"639", 10, false, 3},
    {"", 2, true, 0},        {"", 6, false, 2},
};

void BM_AppendNumberFields(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    // Clearing keeps the string's storage, so later iterations do not pay for its growth.
    line.clear();
    for (const FieldCase& field : typical_fields)
      append_number_field(line, field.width, field.token, field.is_integer, field.decimals);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::size(typical_fields)));
}

// The data pass's way: each field put in place, from the first to the last, as one
// eight-byte store where the text allows it (own_leads gives where, as the masks of the
// line do in the pass).
void BM_PutNumberFields(benchmark::State& state) {
  constexpr std::size_t room = 8;
  int line_length = 0;
  for (const FieldCase& field : typical_fields) line_length += field.width;
  std::string tokens;
  std::vector<std::size_t> starts;
  for (const FieldCase& field : typical_fields) {
    starts.push_back(tokens.size());
    (tokens += field.token) += ' ';
  }
  // Even from the last start, 41, at least 16 bytes can then be read inside the string.
  tokens.append(16, ' ');
  std::vector<bool> own;
  for (std::size_t k = 0; k < std::size(typical_fields); ++k) {
    ValueBits bits{};
    // Bit b stands for the character b places after the token's start, so the masks run on into
    // the tokens behind it. For "-4" the minus is bit 0, the digit bit 1 and the space sets none.
    for (std::size_t b = 0; b < 64 && starts[k] + b < tokens.size(); ++b) {
      const char ch = tokens[starts[k] + b];
      const std::uint64_t bit = std::uint64_t{1} << b;
      if (ch >= '0' && ch <= '9') bits.digits |= bit;
      if (ch == '0') bits.zeros |= bit;
      if (ch == '.') bits.points |= bit;
      if (ch == '-') bits.minus |= bit;
    }
    const OwnLeads leads = own_leads(bits);
    // Bit 0 is the token's own first character; the other bits belong to later places.
    own.push_back(((typical_fields[k].is_integer ? leads.whole : leads.fixed) & 1) != 0);
  }
  // The widths add up to 65, so the buffer has 73 bytes.
  std::string buffer(static_cast<std::size_t>(line_length) + room, ' ');
  for (auto _ : state) {
    std::memset(buffer.data(), ' ', buffer.size());
    char* field_end = buffer.data();
    for (std::size_t k = 0; k < std::size(typical_fields); ++k) {
      const FieldCase& field = typical_fields[k];
      // Moves to one past the field's last column, before the empty check, so that a skipped field
      // still takes up its width.
      field_end += field.width;
      if (field.token.empty()) continue;
      const TokenShape shape = token_shape(field.token);
      if (!put_field_word(field_end, tokens.data() + starts[k], shape.length, shape.int_part,
                          field.is_integer, field.width, field.decimals, own[k]))
        put_number_text(field_end, field.token, field.is_integer, field.decimals);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::size(typical_fields)));
}

void BM_AppendBlankField(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    line.clear();
    for (int i = 0; i < 10; ++i) append_blank_field(line, 6);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10);
}

BENCHMARK(BM_AppendNumberFields);
BENCHMARK(BM_PutNumberFields);
BENCHMARK(BM_AppendBlankField);

}  // namespace
}  // namespace kelvanto::micro
