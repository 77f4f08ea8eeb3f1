#pragma once

#include <cstdint>
#include <string>

#include "platform/file_services.h"
#include "ui/ui.h"

namespace kelvanto {

// The line notice of the header lines: what it showed last, so that the next notice
// can first erase it.
struct LineNotice {
  bool first_notice = true;
  std::string previous_line_number_text;
  std::string previous_line_text;
};

// The name list panel: the row its next entry takes, and whether it has filled once.
struct NamePanelState {
  int row = 0;
  bool wrapped = false;
};

// The label-line dialogs: how many names were not found as variables so far, and the
// variable whose line the label dialogs show.
struct LabelDialogState {
  int undefined_count = 0;
  int shown_variable = 0;
};

// The header part of a run: the variable list and the value labels are read from the
// document and settled with the user. The driver makes it once the document is open.
struct HeaderReading {
  Ui& ui;
  DocumentFile& document;
  LineNotice notice;
  NamePanelState panel;
  LabelDialogState label_dialogs;
  // The number of the line being read, or taken apart once read, in the document.
  std::int64_t line_in_hand = 0;

  HeaderReading(Ui& run_ui, DocumentFile& open_document) : ui(run_ui), document(open_document) {}
};

}  // namespace kelvanto
