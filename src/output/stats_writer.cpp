#include "output/stats_writer.h"

#include <cfloat>
#include <cmath>

#include "base/run_errors.h"
#include "output/field_value.h"

#ifdef KELVANTO_HAVE_READSTAT
#include <readstat.h>
#endif

namespace kelvanto {

#ifndef KELVANTO_HAVE_READSTAT

bool stats_files_built() { return false; }

struct StatsWriter::State {};

StatsWriter::StatsWriter(const StatsDictionary&, const StatsFacts& facts, OutputFile&) {
  throw FatalError("cannot write " + facts.file_name + ": this build has no ReadStat");
}
StatsWriter::~StatsWriter() = default;
void StatsWriter::write_lines(std::string_view) {}
std::vector<std::string> StatsWriter::finish() { return {}; }

#else

bool stats_files_built() { return true; }

namespace {

// Each kept variable as the cases are written.
struct WrittenVariable {
  readstat_variable_t* variable = nullptr;
  std::size_t field_start = 0;
  std::size_t field_width = 0;
  int number = 0;
  std::string place;  // "variable 3 (age)"
};

// Bytes ReadStat gives are written to the file; a failure is kept, since ReadStat
// would count a failed write as done.
struct ByteWriter {
  OutputFile& file;
  std::string failure;
};

ssize_t write_to_file(const void* data, size_t size, void* context) {
  auto& writer = *static_cast<ByteWriter*>(context);
  if (!writer.failure.empty()) return 0;
  try {
    writer.file.write_bytes(std::string_view(static_cast<const char*>(data), size));
  } catch (const FatalError& error) {
    writer.failure = error.what();
    return 0;  // fewer bytes than asked: ReadStat takes it as a write error
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

struct StatsWriter::State {
  StatsFormat format;
  StatsFacts facts;
  ByteWriter bytes;
  readstat_writer_t* writer = nullptr;
  std::vector<WrittenVariable> variables;
  std::size_t line_width = 0;
  std::int64_t cases_written = 0;
  // Values of more digits than a double holds exactly.
  std::int64_t rounded_count = 0;
  std::string first_rounded;

  State(StatsFormat file_format, StatsFacts file_facts, OutputFile& file)
      : format(file_format), facts(std::move(file_facts)), bytes{file, {}} {}
  ~State() {
    if (writer != nullptr) readstat_writer_free(writer);
  }

  // A failed write is the file's own error; any other failure is named with what was
  // being written, since ReadStat's codes name nothing.
  void check(readstat_error_t error, const std::string& what) {
    if (!bytes.failure.empty()) throw FatalError(bytes.failure);
    if (error == READSTAT_OK) return;
    const char* message = readstat_error_message(error);
    throw FatalError("cannot write " + facts.file_name + ": " +
                     (message != nullptr ? std::string(message) : "ReadStat error " + std::to_string(error)) +
                     " (" + what + ")");
  }

  std::string case_place(std::int64_t k) const { return "line " + std::to_string(facts.first_data_line + k); }

  void write_case(std::string_view line) {
    if (cases_written == facts.case_count) throw FatalError(DOCUMENT_CHANGED);
    check(readstat_begin_row(writer), "case " + std::to_string(cases_written + 1));
    for (const WrittenVariable& v : variables) {
      const FieldValue value = v.field_start < line.size()
                                   ? field_value(line.substr(v.field_start, v.field_width))
                                   : FieldValue{true};
      readstat_error_t error = READSTAT_OK;
      if (value.missing) {
        error = readstat_insert_missing_value(writer, v.variable);
      } else {
        const double largest = format == StatsFormat::dta ? STATA_LARGEST_DOUBLE : DBL_MAX;
        if (!(std::fabs(value.value) <= largest) ||
            (format == StatsFormat::sav && std::fabs(value.value) == DBL_MAX))
          throw FatalError("cannot write " + facts.file_name + ": the value of " + v.place + " on " +
                           case_place(cases_written) + " is beyond what the format holds (" +
                           (format == StatsFormat::dta ? "Stata's doubles reach 8.988e307" : "a double") +
                           ")");
        if (value.significant_digits > 15 && rounded_count++ == 0)
          first_rounded = v.place + " on " + case_place(cases_written);
        int tag = -1;
        for (std::size_t k = 0; k < facts.missing_codes.size(); ++k)
          if (facts.missing_codes[k].value == value.value) tag = static_cast<int>(k);
        if (tag >= 0 && format == StatsFormat::dta)
          error = readstat_insert_tagged_missing_value(writer, v.variable, static_cast<char>('a' + tag));
        else
          error = readstat_insert_double_value(writer, v.variable, value.value);
      }
      if (error != READSTAT_OK) check(error, v.place + " on " + case_place(cases_written));
    }
    check(readstat_end_row(writer), "case " + std::to_string(cases_written + 1));
    ++cases_written;
  }
};

StatsWriter::StatsWriter(const StatsDictionary& dictionary, const StatsFacts& facts, OutputFile& file)
    : state_(std::make_unique<State>(dictionary.format, facts, file)) {
  State& s = *state_;
  const bool dta = dictionary.format == StatsFormat::dta;
  s.writer = readstat_writer_init();
  if (s.writer == nullptr) throw FatalError("cannot write " + facts.file_name + ": out of memory");
  s.line_width = static_cast<std::size_t>(dictionary.line_width);
  s.check(readstat_set_data_writer(s.writer, write_to_file), "its setup");
  s.check(readstat_writer_set_file_label(s.writer, dictionary.file_label.c_str()), "its label");
  for (const StatsVariable& variable : dictionary.variables) {
    readstat_label_set_t* labels = nullptr;
    const auto label_set = [&] {
      if (labels == nullptr)
        labels = readstat_add_label_set(s.writer, dta ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE,
                                        variable.name.c_str());
      return labels;
    };
    for (const auto& [code, text] : variable.labels) {
      if (dta)
        readstat_label_int32_value(label_set(), code, text.c_str());
      else
        readstat_label_double_value(label_set(), code, text.c_str());
    }
    // In a Stata file the missing codes are missing values .a, .b, ...: each takes the
    // label of its code.
    if (dta)
      for (std::size_t k = 0; k < facts.missing_codes.size(); ++k)
        for (const auto& [code, text] : variable.labels)
          if (code == facts.missing_codes[k].value)
            readstat_label_tagged_value(label_set(), static_cast<char>('a' + k), text.c_str());

    // ReadStat takes no empty name (and fails on one by reading through a null pointer).
    if (variable.name.empty())
      throw FatalError("cannot write " + facts.file_name + ": variable " + std::to_string(variable.number) +
                       " has no name there");
    readstat_variable_t* added =
        readstat_add_variable(s.writer, variable.name.c_str(), READSTAT_TYPE_DOUBLE, 0);
    if (added == nullptr) throw FatalError("cannot write " + facts.file_name + ": out of memory");
    readstat_variable_set_format(added, variable.print_format.c_str());
    if (!variable.label.empty()) readstat_variable_set_label(added, variable.label.c_str());
    if (labels != nullptr) readstat_variable_set_label_set(added, labels);
    if (!dta)
      for (const MissingCode& code : facts.missing_codes)
        s.check(readstat_variable_add_missing_double_value(added, code.value),
                "the missing value " + code.text + " of " + variable.name);
    s.variables.push_back({added, static_cast<std::size_t>(variable.field_start),
                           static_cast<std::size_t>(variable.field_width), variable.number,
                           "variable " + std::to_string(variable.number) + " (" + variable.name + ")"});
  }
  const readstat_error_t begun =
      dta ? readstat_begin_writing_dta(s.writer, &s.bytes, static_cast<long>(facts.case_count))
          : readstat_begin_writing_sav(s.writer, &s.bytes, static_cast<long>(facts.case_count));
  s.check(begun, "its header");
  // ReadStat checks names and formats only when the first case is written, with codes
  // that name no variable: they are checked here, each with its variable.
  s.check(readstat_validate_metadata(s.writer), "its header");
  for (const WrittenVariable& v : s.variables)
    s.check(readstat_validate_variable(s.writer, v.variable), v.place);
}

StatsWriter::~StatsWriter() = default;

void StatsWriter::write_lines(std::string_view lines) {
  // Every data line has the same width; its CR LF follows.
  const std::size_t stride = state_->line_width + 2;
  while (!lines.empty()) {
    std::size_t end = stride - 2;
    if (lines.size() < stride || lines[end] != '\r' || lines[end + 1] != '\n') end = lines.find("\r\n");
    if (end == std::string_view::npos) throw FatalError("a data line to be written has no line end");
    state_->write_case(lines.substr(0, end));
    lines.remove_prefix(end + 2);
  }
}

std::vector<std::string> StatsWriter::finish() {
  State& s = *state_;
  if (s.cases_written != s.facts.case_count) throw FatalError(DOCUMENT_CHANGED);
  s.check(readstat_end_writing(s.writer), "its end");
  std::vector<std::string> notes;
  if (s.rounded_count > 0)
    notes.push_back(s.facts.file_name + " holds " + std::to_string(s.rounded_count) +
                    (s.rounded_count == 1 ? " value" : " values") +
                    " of more than 15 digits as the nearest double, perhaps rounded (first " +
                    s.first_rounded + ")");
  return notes;
}

#endif

}  // namespace kelvanto
