#include "output/stats_writer.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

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
void StatsWriter::write_line_groups(std::span<const std::string_view>) {}
std::vector<std::string> StatsWriter::finish() { return {}; }

#else

bool stats_files_built() { return true; }

namespace {

// Each kept variable as the cases are written.
struct WrittenVariable {
  readstat_variable_t* variable = nullptr;
  std::size_t field_start = 0;
  std::size_t field_width = 0;
  int field_decimals = 0;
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
  if (size == 0) return 0;  // ReadStat may give no bytes, and no place for them
  if (!writer.failure.empty()) return 0;
  try {
    writer.file.write_bytes(std::string_view(static_cast<const char*>(data), size));
  } catch (const FatalError& error) {
    writer.failure = error.what();
    return 0;  // fewer bytes than asked: ReadStat takes it as a write error
  }
  return static_cast<ssize_t>(size);
}

// Threads that run one piece of work beside the calling thread, each time the calling
// thread asks, until it has ended everywhere. Started once: a file of many blocks would
// otherwise start threads for each.
class FieldReaders {
 public:
  void start(int count) {
    for (int t = 0; t < count; ++t) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  ~FieldReaders() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  // Runs work on the calling thread and on every reader; returns when it has ended on all.
  void run(const std::function<void()>& work) {
    if (threads_.empty()) return work();
    {
      const std::lock_guard lock(mutex_);
      work_ = &work;
      ++round_;
      running_ = threads_.size();
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
  }

 private:
  void serve() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
      const std::function<void()>& work = *work_;
      lock.unlock();
      work();
      lock.lock();
      if (--running_ == 0) ended_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, ended_;
  const std::function<void()>* work_ = nullptr;
  std::uint64_t round_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace

struct StatsWriter::State {
  // The fields of a block's cases, read ahead of ReadStat's writes: as many as the
  // block's lines hold, so the memory is two blocks', never the document's.
  struct Batch {
    std::vector<double> values;
    std::vector<std::int8_t> kinds;
    std::size_t count = 0;
    std::int64_t first_case = 0;    // of the cases read before it
    std::size_t first_written = 0;  // the cases before it are written
  };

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
    if (inserter.joinable()) {
      {
        const std::lock_guard lock(insert_mutex);
        insert_stopping = true;
      }
      insert_wake.notify_one();
      inserter.join();
    }
    if (writer != nullptr) readstat_writer_free(writer);
  }

  // A failed write is the file's own error; any other failure is named with what was
  // being written, since ReadStat's codes name nothing.
  void check(readstat_error_t error, const std::string& what) {
    if (!bytes.failure.empty()) throw FatalError(bytes.failure);
    if (error != READSTAT_OK) fail(error, what);
  }
  // The same for each case, whose description is made only when it fails.
  void check_case(readstat_error_t error) {
    if (error != READSTAT_OK || !bytes.failure.empty())
      check(error, "case " + std::to_string(cases_written + 1));
  }
  [[noreturn]] void fail(readstat_error_t error, const std::string& what) {
    const char* message = readstat_error_message(error);
    throw FatalError("cannot write " + facts.file_name + ": " +
                     (message != nullptr ? std::string(message) : "ReadStat error " + std::to_string(error)) +
                     " (" + what + ")");
  }

  std::string case_place(std::int64_t k) const { return "line " + std::to_string(facts.first_data_line + k); }

  // The fields of count data lines from lines, read into values and kinds from slot
  // first_case * variables on; what no value of the format can hold, and the values held
  // rounded, are kept in found. Reads nothing but its own lines and writes nothing but
  // its own slots, so that the pieces of a block are read on several threads at once.
  struct Found {
    std::size_t first_unstorable = NONE;  // slot
    std::int64_t rounded = 0;
    std::size_t first_rounded = NONE;  // slot
    bool uneven = false;               // a line of another width
  };
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
  static constexpr std::int8_t NUMBER = -1, SYSTEM_MISSING = -2;  // else the missing code's tag

  void read_fields(const char* readable, const char* lines, std::size_t count, std::size_t first_case,
                   Found& found) {
    const std::size_t stride = line_width + 2;
    const double largest = format == StatsFormat::dta ? STATA_LARGEST_DOUBLE : DBL_MAX;
    // The fast reading of a field reads bytes before it: a line too near the start of
    // what may be read is read from a copy with blanks before it.
    std::string padded(FIELD_READ_BEFORE + line_width, ' ');
    for (std::size_t k = 0; k < count; ++k) {
      const char* line = lines + k * stride;
      if (static_cast<std::size_t>(line - readable) < FIELD_READ_BEFORE) {
        std::memcpy(padded.data() + FIELD_READ_BEFORE, line, line_width);
        line = padded.data() + FIELD_READ_BEFORE;
      }
      if (lines[k * stride + line_width] != '\r' || lines[k * stride + line_width + 1] != '\n')
        found.uneven = true;
      for (std::size_t v = 0; v < variables.size(); ++v) {
        const std::size_t slot = (first_case + k) * variables.size() + v;
        const WrittenVariable& variable = variables[v];
        const FieldValue value = fixed_field_value(
            std::string_view(line + variable.field_start, variable.field_width), variable.field_decimals);
        filling.values[slot] = value.value;
        filling.kinds[slot] = value.missing ? SYSTEM_MISSING : NUMBER;
        if (value.missing) continue;
        // A Stata file holds doubles up to 8.988e307; an SPSS file keeps the largest
        // doubles for its own missing values and bounds.
        const double magnitude = std::fabs(value.value);
        if (!(magnitude < largest || (format == StatsFormat::dta && magnitude == largest)))
          found.first_unstorable = std::min(found.first_unstorable, slot);
        if (value.beyond_exact_digits && found.rounded++ == 0) found.first_rounded = slot;
        if (format == StatsFormat::dta)
          for (std::size_t c = 0; c < facts.missing_codes.size(); ++c)
            if (facts.missing_codes[c].value == value.value)
              filling.kinds[slot] = static_cast<std::int8_t>(c);
      }
    }
  }

  // The field of a slot of the cases from first_case on.
  std::string slot_place(std::size_t slot, std::int64_t first_case) const {
    return variables[slot % variables.size()].place + " on " +
           case_place(first_case + static_cast<std::int64_t>(slot / variables.size()));
  }

  // Groups of whole data lines of line_width columns each: their fields are read (in
  // pieces on several threads for a large block), then the cases go to ReadStat in
  // order.
  void write_groups(std::span<const std::string_view> groups) {
    const std::size_t stride = line_width + 2;
    struct Piece {
      const char* group;  // where the piece's group begins
      const char* lines;
      std::size_t count, first_case;
    };
    std::vector<Piece> pieces;
    std::size_t count = 0;
    for (std::string_view lines : groups) {
      if (lines.size() % stride != 0) throw FatalError("a data line to be written has another width");
      const std::size_t lines_here = lines.size() / stride;
      for (std::size_t first = 0; first < lines_here; first += LINES_A_PIECE)
        pieces.push_back({lines.data(), lines.data() + first * stride,
                          std::min(LINES_A_PIECE, lines_here - first), count + first});
      count += lines_here;
    }
    if (static_cast<std::int64_t>(count) > facts.case_count - cases_read) throw FatalError(DOCUMENT_CHANGED);
    if (variables.empty()) {
      cases_read += static_cast<std::int64_t>(count);
      for (std::size_t k = 0; k < count; ++k) {
        check_case(readstat_begin_row(writer));
        check_case(readstat_end_row(writer));
        ++cases_written;
      }
      return;
    }
    std::vector<double>& values = filling.values;
    std::vector<std::int8_t>& kinds = filling.kinds;
    values.resize(count * variables.size());
    kinds.resize(count * variables.size());
    filling.count = count;
    filling.first_case = cases_read;
    filling.first_written = 0;
    std::vector<Found> found(pieces.size());
    // Each thread takes the next piece not taken yet; the calling thread reads too, so
    // the pieces are read even where no further thread could be started.
    std::atomic<std::size_t> next_piece{0};
    readers.run([&] {
      for (std::size_t p; (p = next_piece.fetch_add(1)) < pieces.size();)
        read_fields(pieces[p].group, pieces[p].lines, pieces[p].count, pieces[p].first_case, found[p]);
    });
    for (const Found& f : found) {
      if (f.uneven) throw FatalError("a data line to be written has another width");
      if (f.first_unstorable != NONE)
        throw FatalError("cannot write " + facts.file_name + ": the value of " +
                         slot_place(f.first_unstorable, cases_read) + " is beyond what the format holds (" +
                         (format == StatsFormat::dta ? "Stata's doubles reach 8.988e307" : "a double") + ")");
      if (f.rounded > 0 && rounded_count == 0) first_rounded = slot_place(f.first_rounded, cases_read);
      rounded_count += f.rounded;
    }

    cases_read += static_cast<std::int64_t>(count);
    hand_over();
  }

  // The cases of a batch go to ReadStat in order.
  void insert_batch(const Batch& batch) {
    for (std::size_t k = batch.first_written; k < batch.count; ++k) {
      check_case(readstat_begin_row(writer));
      for (std::size_t v = 0; v < variables.size(); ++v) {
        const std::size_t slot = k * variables.size() + v;
        const readstat_variable_t* variable = variables[v].variable;
        const std::int8_t kind = batch.kinds[slot];
        const readstat_error_t error =
            kind == NUMBER ? readstat_insert_double_value(writer, variable, batch.values[slot])
            : kind == SYSTEM_MISSING
                ? readstat_insert_missing_value(writer, variable)
                : readstat_insert_tagged_missing_value(writer, variable, static_cast<char>('a' + kind));
        if (error != READSTAT_OK) check(error, slot_place(slot, batch.first_case));
      }
      check_case(readstat_end_row(writer));
      ++cases_written;
    }
  }

  // The batch just read goes to the inserting thread, once it has written the one before
  // (whose failure ends the file here); without that thread it is written at once.
  void hand_over() {
    if (!inserter.joinable()) return insert_batch(filling);
    if (!header_written) {
      header_written = true;
      // ReadStat writes the file's header with the first case, reading the local time
      // (the time zone's state is shared by every thread): the first case is written
      // here, as the cases of the other files are.
      const std::size_t rest = filling.count;
      filling.count = 1;
      insert_batch(filling);
      filling.count = rest;
      filling.first_written = 1;
    }
    std::unique_lock lock(insert_mutex);
    insert_idle.wait(lock, [this] { return !batch_waiting; });
    if (insert_failure) std::rethrow_exception(insert_failure);
    std::swap(filling, inserting);
    batch_waiting = true;
    lock.unlock();
    insert_wake.notify_one();
  }

  // Waits until every batch handed over is written.
  void wait_for_inserts() {
    if (!inserter.joinable()) return;
    std::unique_lock lock(insert_mutex);
    insert_idle.wait(lock, [this] { return !batch_waiting; });
    if (insert_failure) std::rethrow_exception(insert_failure);
  }

  void insert_batches() {
    std::unique_lock lock(insert_mutex);
    for (;;) {
      insert_wake.wait(lock, [this] { return batch_waiting || insert_stopping; });
      if (insert_stopping) return;
      lock.unlock();
      std::exception_ptr failure;
      try {
        insert_batch(inserting);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure) insert_failure = failure;
      batch_waiting = false;
      insert_idle.notify_all();
    }
  }

  Batch filling;    // read by write_groups
  Batch inserting;  // written by the inserting thread
  std::int64_t cases_read = 0;
  bool header_written = false;  // by the calling thread, with the first case
  // A thread of its own writes one batch to ReadStat while the fields of the next are
  // read; where the run has one job, the batches are written on the calling thread.
  std::thread inserter;
  std::mutex insert_mutex;
  std::condition_variable insert_wake, insert_idle;
  bool batch_waiting = false;  // inserting holds a batch not yet written
  bool insert_stopping = false;
  std::exception_ptr insert_failure;
  // The lines a thread reads at a time: enough to outweigh handing them over.
  static constexpr std::size_t LINES_A_PIECE = 512;
  // The threads that read fields beside the calling thread, started once for the file.
  FieldReaders readers;
};

StatsWriter::StatsWriter(const StatsDictionary& dictionary, const StatsFacts& facts, OutputFile& file)
    : state_(std::make_unique<State>(dictionary.format, facts, file)) {
  State& s = *state_;
  const bool dta = dictionary.format == StatsFormat::dta;
  s.writer = readstat_writer_init();
  if (s.writer == nullptr) throw FatalError("cannot write " + facts.file_name + ": out of memory");
  s.line_width = static_cast<std::size_t>(dictionary.line_width);
  s.readers.start(std::max(facts.jobs, 1) - 1);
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
                           static_cast<std::size_t>(variable.field_width), variable.field_decimals,
                           variable.number,
                           "variable " + std::to_string(variable.number) + " (" +
                               (variable.label.empty() ? variable.name : variable.label) + ")"});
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
  if (facts.jobs > 1 && !s.variables.empty()) {
    try {
      s.inserter = std::thread([&s] { s.insert_batches(); });
    } catch (const std::system_error&) {
      // The batches are written on the calling thread.
    }
  }
}

StatsWriter::~StatsWriter() = default;

void StatsWriter::write_line_groups(std::span<const std::string_view> groups) {
  state_->write_groups(groups);
}

std::vector<std::string> StatsWriter::finish() {
  State& s = *state_;
  s.wait_for_inserts();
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
