#pragma once

namespace kelvanto {

inline constexpr int NAME_LENGTH = 15;
inline constexpr int LABEL_LENGTH = 15;
inline constexpr int MAX_UNDEFINED = 5;
// Width of the blank-padded fields in which messages with numbers and names are built;
// the line notice shows this many characters of a line.
inline constexpr int MESSAGE_LENGTH = 100;
// Width at which typed file names are shown; longer names are shown whole.
inline constexpr int FILE_NAME_LENGTH = 16;

}  // namespace kelvanto
