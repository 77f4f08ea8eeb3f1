/*
 * Draws the list of variable names one entry at a time, keeping the current row and the wrapped
 * flag in reading.panel between calls. Numbers must come in sequence from 1, because the entry to
 * erase is worked out as number - 24 and not remembered.
 */
#include "document/name_panel.h"

#include "ui/message.h"

namespace kelvanto {
namespace {

constexpr int NUMBER_X = 525;
constexpr int NAME_X = 550;
constexpr int PANEL_ROWS = 24;

std::string panel_name_text(const RunTables& tables, int number) {
  return std::string(tables.variable_names[number].view()) + TERMINATOR;
}

void draw_entry(HeaderReading& reading, const RunTables& tables, int number, int y, int name_colour,
                int number_colour) {
  draw_message(reading.ui, NAME_X, y, name_colour, panel_name_text(tables, number));
  draw_message(reading.ui, NUMBER_X, y, number_colour, panel_number_text(number));
}

}  // namespace

std::string panel_number_text(int number) {
  const int blanks = number < 10 ? 5 : number < 100 ? 3 : 1;
  return std::string(static_cast<std::size_t>(blanks), ' ') + std::to_string(number) + TERMINATOR;
}

void show_in_name_panel(HeaderReading& reading, const RunTables& tables, int number) {
  if (++reading.panel.row == PANEL_ROWS + 1) {
    reading.panel.row = 1;
    reading.panel.wrapped = true;
  }
  // Rows 1 to 24 lie at y 30 to 375.
  const int y = 15 * reading.panel.row + 15;
  reading.ui.events.panel_drawing_begin();
  if (reading.panel.wrapped) {
    // Colour 0 wipes the old entry by redrawing it. Number 25 goes to row 1: name 1 is erased at y
    // 30 and name 2 greyed at y 45, so the oldest listed is 2.
    draw_entry(reading, tables, number - PANEL_ROWS, y, 0, 0);
    // On the last row the greyed entry lands below the panel and stays there.
    draw_entry(reading, tables, number - PANEL_ROWS + 1, y + 15, 8, 8);
  }
  draw_entry(reading, tables, number, y, 15, 13);
  const int oldest_listed = reading.panel.wrapped ? number - PANEL_ROWS + 1 : 1;
  reading.ui.events.panel_entry_shown(number, tables.variable_names[number].view(), oldest_listed);
}

}  // namespace kelvanto
