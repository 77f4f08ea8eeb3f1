#pragma once

// What the page (web/kelvanto_library.js) offers the program. Names and typed text
// cross as Latin-1, one byte a character, as the console font shows them. The calls
// marked "waits" return to the browser until their answer is there; the program's
// stack is kept meanwhile, so the core's blocking calls stay blocking calls.

extern "C" {

// Keyboard events of the console, and what next_page_event returns besides a
// character code (0 to 255).
inline constexpr int PAGE_TIMEOUT = -1;
inline constexpr int PAGE_ENTER = -2;
inline constexpr int PAGE_BACKSPACE = -3;
inline constexpr int PAGE_INPUT_ENDED = -4;
// A file chosen or dropped answers the question for the document: its name is
// copied out with page_answer_text.
inline constexpr int PAGE_ANSWER = -5;

// Waits: the next keyboard event, or PAGE_TIMEOUT after timeout_ms.
int page_next_event(int timeout_ms);
void page_answer_text(char* buffer, int capacity);
// A console line is awaited (read is its number, from 1), or no longer.
void page_reading(int read, int waiting);

// The 640 x 480 picture, four bytes (R, G, B, 255) a pixel, row after row.
void page_show_picture(const unsigned char* rgba);
// Waits: lets the browser paint and handle its events.
void page_yield();

// 0 when the page holds no file of that name, 1 for a file, 2 for a folder.
int page_held_kind(const char* name);
// The held file of that name becomes the document: its size, or -1.
double page_open_document(const char* name);
// Bytes of the document at offset, when the slice held in memory has them all;
// PAGE_SLICE_NOT_HELD when it does not.
inline constexpr int PAGE_SLICE_NOT_HELD = -2;
int page_read_held_slice(double offset, char* buffer, int size);
// Waits: brings the slice that holds offset into memory; -1 when it cannot be read.
int page_fetch_slice(double offset);

// The page's outputs (the output file, and the syntax file when one is asked for) are
// known by the number page_open_output gives them.
// Waits: opens an output: a file the user picks where the browser offers it, else bytes
// kept for a download. Its number (0 or more), or -1.
int page_open_output(const char* name);
// Hands the page bytes of an output: 0, or -1. A picked file takes them in the
// background; PAGE_DRAIN says that enough of them are still on their way that the
// program should wait for them with page_drain_output, so that they never pile up.
inline constexpr int PAGE_DRAIN = 1;
int page_write_output(int output, const char* bytes, int size);
// Waits: the bytes on their way to the picked file have been taken. 0, or -1.
int page_drain_output(int output);
// Waits: the output is complete: the picked file takes its bytes, or the download is
// offered. 0, or -1.
int page_close_output(int output);
// The output is left unfinished: the picked file keeps what it held, and no download
// is offered.
void page_abandon_output(int output);

// The name the syntax file is to have, empty when the page asks for none.
void page_syntax_name(char* buffer, int capacity);

// The reason of the last call that answered -1.
void page_error_text(char* buffer, int capacity);

// The run is over: its exit status and its lines for standard error.
void page_finished(int status, const char* error_lines);
}
