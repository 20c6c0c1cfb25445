// The controlling terminal: opening it, its line modes, its size, writing to it.
#pragma once

#include <string>

/// Opens the controlling terminal (/dev/tty) on the first call. Returns false when the
/// process has none.
bool TtyOpen();
/// The terminal's descriptor, -1 when there is none.
int TtyFd();
/// True when standard output is the controlling terminal itself (not redirected).
bool TtyIsStdout();

/// Raw mode: no echo, no line editing, no flow control, Ctrl+C/Ctrl+\/Ctrl+Z still signals;
/// then every mode of TtyAddMode is set. Keys typed before stay queued. The modes the terminal
/// had are saved on the first call. Returns "" or what failed (the terminal is then as it was).
std::string TtyRawMode();
/// After a stop: raw mode and the modes again, if the program had them before it.
void TtyResume();
/// Undoes every mode of TtyAddMode and puts back the line modes saved by the first TtyRawMode.
/// Does nothing when raw mode is off.
void TtyRestoreModes();

/// A terminal mode the program sets while it runs: `set` is written when raw mode goes on
/// (now, when it is on), `undo` when it goes off, by TtyRestoreModes and by a signal alike;
/// undos run newest first. Either may be "". False when there is no room left for them.
bool TtyAddMode(const char* set, const char* undo);

/// Writes every byte, retrying interrupted writes. False when the terminal is gone.
bool TtyWrite(const std::string& bytes);

/// The terminal's size in columns and rows; 0, 0 when it does not say.
void TtySize(int& cols, int& rows);

/// Safe inside a signal handler: when raw mode is on and the process owns the terminal's
/// foreground, resets the colours, turns autowrap on, undoes every mode of TtyAddMode, shows
/// the cursor on a new line below the 80x25 frame and puts back the saved line modes.
void TtyRestoreFromSignal();

/// TtyRestoreFromSignal's restore without the window's undo: for a program that takes over
/// from the shell below its frame and leaves the window as the shell had it.
void TtyRestoreKeepingWindow();

/// What puts the terminal's window back as it was (its size), when the program changed it:
/// sent by a signal's restore, after the modes are undone, and by TtyUndoWindow. "" for none.
/// At most TTY_WINDOW_UNDO_MAX bytes.
void TtySetWindowUndo(const std::string& bytes);
constexpr size_t TTY_WINDOW_UNDO_MAX = 32;
/// Sends the window's undo, for the end of the program (not before an exec: the next program
/// gets the window as it is), and forgets it.
void TtyUndoWindow();
