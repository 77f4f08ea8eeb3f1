#include "output/line_piece_writer.h"

#include <string_view>
#include <utility>

#include "base/run_errors.h"
#include "output/conversion_rules.h"
#include "output/piece_scanner.h"

namespace kelvanto {
namespace {

// The values of a line that no longer fit their fields: the document changed.
void check_fits(const FieldSpec& field, const TokenShape& shape) {
  if (!token_fits(shape, field.width, field.decimals)) throw FatalError(DOCUMENT_CHANGED);
}

PartedFieldText text_of(const FieldSpec& field) {
  return PartedFieldText(field.kind == FIELD_WHOLE, field.decimals);
}

// The first reading: the size of each written value's text.
struct TextMeasure {
  const DataShape& shape;
  std::vector<TextSize>& sizes;
  PartedFieldText text{true, 0};
  bool open = false;  // text holds the open token's first parts
  int next = 1;       // the variable whose value comes next

  const FieldSpec& field(int i) const { return shape.fields[static_cast<std::size_t>(i - 1)]; }
  void part(const char* bytes, std::size_t count) {
    if (field(next).kind == FIELD_DROPPED) return;
    if (!open) text = text_of(field(next));
    open = true;
    text.measure(std::string_view(bytes, count));
  }
  void value(int i, const TokenShape& token) {
    check_fits(field(i), token);
    if (!open) part(nullptr, 0);
    sizes[static_cast<std::size_t>(i - 1)] = open ? text.size() : TextSize{};
    open = false;
    next = i + 1;
  }
  void missing(int i) {
    sizes[static_cast<std::size_t>(i - 1)] = TextSize{};
    next = i + 1;
  }
};

// The second reading: blanks up to each value's text, then the text as its token's
// parts come.
struct TextCopy {
  const DataShape& shape;
  const std::vector<TextSize>& sizes;
  LinePieces& out;
  PartedFieldText text{true, 0};
  bool open = false;
  int next = 1;

  const FieldSpec& field(int i) const { return shape.fields[static_cast<std::size_t>(i - 1)]; }
  const TextSize& measured(int i) const { return sizes[static_cast<std::size_t>(i - 1)]; }
  void part(const char* bytes, std::size_t count) {
    const FieldSpec& f = field(next);
    if (f.kind == FIELD_DROPPED) return;
    if (!open) {
      const TextSize& size = measured(next);
      if (size.length == 0 || size.length > static_cast<std::uint32_t>(f.end_col))
        throw FatalError(DOCUMENT_CHANGED);
      out.blanks_to(static_cast<std::uint64_t>(f.end_col) - size.length);
      text = text_of(f);
      text.start(size, out);
      open = true;
    }
    text.put(std::string_view(bytes, count), out);
  }
  void value(int i, const TokenShape& token) {
    const FieldSpec& f = field(i);
    check_fits(f, token);
    if (!open) part(nullptr, 0);
    if (f.kind != FIELD_DROPPED && text.finish(out) != measured(i)) throw FatalError(DOCUMENT_CHANGED);
    open = false;
    next = i + 1;
  }
  void missing(int i) {
    if (field(i).kind != FIELD_DROPPED && measured(i).length != 0) throw FatalError(DOCUMENT_CHANGED);
    next = i + 1;
  }
};

}  // namespace

LinePieceWriter::LinePieceWriter(const DataShape& shape, std::size_t piece_size, LinePieces::HandOn hand_on)
    : shape_(shape), out_(piece_size, std::move(hand_on)) {
  record_.keep_tokens = false;
}

bool LinePieceWriter::write_next(DocumentFile& document) {
  LinePiece piece;
  if (!document.start_line(piece)) return false;
  const int count = shape_.variable_count;
  // The tables are made for the first such line: a run without one does not pay for them.
  if (record_.case_missing.size() != count) {
    record_.case_missing.assign(count, false);
    sizes_.assign(static_cast<std::size_t>(count), TextSize{});
  }
  TextMeasure measure{shape_, sizes_};
  PieceScanner<TextMeasure> first(count, record_, measure);
  if (piece.last) {
    // A line the read buffer holds is read twice where it stands.
    first.take(piece.text, true);
    first.finish();
  } else {
    scan_pieces(document, piece, first);
    document.step_back();
    if (!document.start_line(piece)) throw FatalError(DOCUMENT_CHANGED);
  }
  const int values = record_.values_found;

  TextCopy copy{shape_, sizes_, out_};
  PieceScanner<TextCopy> second(count, record_, copy);
  scan_pieces(document, piece, second);
  if (record_.values_found != values) throw FatalError(DOCUMENT_CHANGED);
  out_.blanks_to(shape_.line_length);
  out_.put("\r\n", 2);
  out_.end_line();
  return true;
}

}  // namespace kelvanto
