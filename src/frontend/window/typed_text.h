#pragma once

#include <string>

namespace kelvanto {

// What was typed in the terminal while the window was open is dropped, so that it does
// not reach the shell once the program ends.
void discard_typed_text();

// The characters of a window's typed text (UTF-8) that the console font shows: Latin-1
// from U+0020 to U+00FF but U+007F, each as its one byte. Other characters, and bytes
// that are no UTF-8, are dropped.
std::string latin1_from_utf8(const char* text);

}  // namespace kelvanto
