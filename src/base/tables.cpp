/*
 * Keeps the variable list, its count and its name index in step.
 */
#include "base/tables.h"

namespace kelvanto {

void add_variable(RunTables& tables, const Name& name) {
  tables.variable_names.push_back(name);
  tables.variable_count = tables.variable_names.size();
  // The name must be stored first, since the index reads it from the list.
  tables.variable_numbers.add(tables.variable_names, tables.variable_count);
}

int variable_number(const RunTables& tables, const Name& name) {
  return tables.variable_numbers.find(tables.variable_names, name);
}

}  // namespace kelvanto
