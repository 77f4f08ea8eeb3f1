#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/run_errors.h"
#include "output/case_reader.h"
#include "output/conversion_rules.h"
#include "output/pass_kernels.h"
#include "output/token_masks.h"
#include "output/value_scan.h"
#include "platform/file_services.h"

namespace kelvanto {

// A line longer than the read buffer, scanned as its pieces come by the rules of a
// whole line (next_value): a token is a first character (digit, point or minus) and
// the digits and one point that follow it; a caret stands for a missing value. Each
// piece is classified into masks, 64 bytes to a word, and the words are walked a bit
// at a time from one start or end of a token to the next; a token that reaches the end
// of a piece is carried into the next one, however long it grows. Nothing is held but
// the masks of one piece: what becomes of the values is the visitor's, which is told
//   part(bytes, count)  the bytes of the open token in this piece, in order (a token
//                       carried over pieces comes in several parts, perhaps empty);
//   value(i, shape)     variable i's token ends (after its parts), with its shape;
//   missing(i)          variable i has a caret.
// The record gets which variables of the line are missing, the count of values found
// and whether the line holds more than variable_count of them.
template <typename Visitor>
class PieceScanner {
 public:
  PieceScanner(int variable_count, CaseRecord& record, Visitor& visitor)
      : variable_count_(variable_count),
        record_(record),
        visitor_(visitor),
        classify_(pass_kernels().classify) {}

  // Takes the next piece (last: the line ends with it); false once nothing further of
  // the line can matter.
  bool take(std::string_view piece, bool last) {
    const std::size_t size = piece.size();
    const std::size_t words = (size + 63) / 64;
    if (record_.piece_masks.size() < words) record_.piece_masks.resize(words);
    const ClassMasks* const masks = record_.piece_masks.data();
    classify_(piece.data(), size, record_.piece_masks.data());
    piece_ = piece.data();
    part_begin_ = 0;
    // A token carried from the pieces before goes on from the first byte.
    if (in_token_) token_base_ = -static_cast<std::ptrdiff_t>(length_);
    std::uint64_t carry = in_token_ ? 1 : 0;
    for (std::size_t w = 0; w < words; ++w) {
      const ClassMasks& m = masks[w];
      const std::size_t base = w * 64;
      const std::size_t count = std::min<std::size_t>(64, size - base);
      const std::uint64_t valid = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
      // A caret is a value of its own; a second point is found apart, as the open
      // token's points are taken.
      const ValueBits bits{m.digits, m.zeros, m.points, m.minus, m.carets};
      const std::uint64_t token = token_bytes(bits);
      const std::uint64_t after = after_token(token, carry);
      carry = token >> 63;
      std::uint64_t starts = token_starts(bits, after) | m.carets;
      std::uint64_t ends = token_ends(bits, after) & valid;
      unsigned from = 0;  // the open token's points are looked for from here on
      for (;;) {
        if (in_token_) {
          const unsigned stop = ends != 0 ? static_cast<unsigned>(std::countr_zero(ends)) : 64;
          std::uint64_t points = from < 64 ? m.points & (~std::uint64_t{0} << from) : 0;
          if (stop < 64) points &= (std::uint64_t{1} << stop) - 1;
          if (points != 0 && !take_points(points, base)) return false;
          if (ends == 0) break;  // the token goes on in the next word
          ends &= ends - 1;
          end_token(base + stop);
        }
        if (starts == 0) break;
        const unsigned q = static_cast<unsigned>(std::countr_zero(starts));
        starts &= starts - 1;
        if (i_ > variable_count_) {
          record_.has_extra_value = true;
          return false;
        }
        if ((m.carets >> q) & 1) {
          record_.case_missing[i_] = true;
          visitor_.missing(i_);
          ++i_;
          continue;
        }
        if (ends != 0) {
          // The token ends within the word, as most do: it is measured here, with no
          // branch on its shape.
          const unsigned stop = static_cast<unsigned>(std::countr_zero(ends));
          const std::uint64_t points = m.points & (~std::uint64_t{0} << q) & ((std::uint64_t{1} << stop) - 1);
          if ((points & (points - 1)) == 0) {
            ends &= ends - 1;
            const int length = static_cast<int>(stop - q);
            const int point = points != 0 ? std::countr_zero(points) - static_cast<int>(q) + 1 : 0;
            visitor_.part(piece_ + base + q, static_cast<std::size_t>(length));
            put_value(length, point);
            continue;
          }
        }
        start_token(base + q, (m.points >> q) & 1);
        from = q + 1;
      }
    }
    if (in_token_) {
      if (last) {
        end_token(size);
      } else {
        length_ = token_length(size);
        visitor_.part(piece_ + part_begin_, size - part_begin_);
      }
    }
    return true;
  }

  // The line is read: the count of its values is the record's.
  void finish() { record_.values_found = i_ - 1; }

 private:
  // The points of the open token's bytes, lowest first: the first gives the token its
  // point, a second ends the token and starts the next.
  bool take_points(std::uint64_t points, std::size_t base) {
    for (; points != 0; points &= points - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(points));
      if (point_ == 0) {
        point_ = token_length(at) + 1;
        continue;
      }
      end_token(at);
      if (i_ > variable_count_) {
        record_.has_extra_value = true;
        return false;
      }
      start_token(at, true);
    }
    return true;
  }

  void start_token(std::size_t at, bool point) {
    in_token_ = true;
    token_base_ = static_cast<std::ptrdiff_t>(at);
    part_begin_ = at;
    point_ = point ? 1 : 0;
  }

  // The characters of the open token before the byte at of this piece.
  int token_length(std::size_t at) const {
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(at) - token_base_;
    if (length > INT_MAX - 1) throw FatalError("a value of the document is too long to be read (over 2 GiB)");
    return static_cast<int>(length);
  }

  void end_token(std::size_t at) {
    in_token_ = false;
    length_ = token_length(at);
    visitor_.part(piece_ + part_begin_, at - part_begin_);
    put_value(length_, point_);
  }

  // The value of variable i_: a token of length characters whose point is its
  // character point (0: none).
  [[gnu::always_inline]] void put_value(int length, int point) {
    const bool has_point = point != 0;
    TokenShape shape;
    shape.length = length;
    // A lone point has neither: it is 0.
    shape.int_part = has_point ? point - 1 : length;
    shape.decimals = has_point ? length - point : 0;
    record_.case_missing[i_] = false;
    visitor_.value(i_, shape);
    ++i_;
  }

  int variable_count_;
  CaseRecord& record_;
  Visitor& visitor_;
  void (*classify_)(const char*, std::size_t, ClassMasks*);
  int i_ = 1;  // the variable whose value comes next
  const char* piece_ = nullptr;
  // The open token: its length before this piece, its point's place in it (0: none),
  // where its first byte stands relative to this piece (before it for a carried
  // token), and where its bytes in this piece begin.
  bool in_token_ = false;
  int length_ = 0;
  int point_ = 0;
  std::ptrdiff_t token_base_ = 0;
  std::size_t part_begin_ = 0;
};

// Reads the line whose first piece is piece, piece after piece, through scanner; the
// rest of the line after what can matter is passed over.
template <typename Scanner>
void scan_pieces(DocumentFile& document, LinePiece piece, Scanner& scanner) {
  for (;;) {
    if (!scanner.take(piece.text, piece.last)) break;
    if (piece.last) break;
    piece = document.next_piece();
  }
  skip_rest_of_line(document, piece);
  scanner.finish();
}

}  // namespace kelvanto
