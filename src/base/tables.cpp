/*
 * Appends variables and finds their 1-based numbers, keeping list, count and map in step.
 */
#include "base/tables.h"

namespace kelvanto {

void add_variable(RunTables& tables, const Name& name) {
  tables.variable_names.push_back(name);
  tables.variable_count = tables.variable_names.size();
  // emplace leaves an existing entry alone, so a repeated name keeps its first number.
  tables.variable_numbers.emplace(std::string(name.view()), tables.variable_count);
}

int variable_number(const RunTables& tables, const Name& name) {
  const auto found = tables.variable_numbers.find(std::string(name.view()));
  return found == tables.variable_numbers.end() ? 0 : found->second;
}

}  // namespace kelvanto
