// The calls from the program into its web page (page/textshell.js). The page hands its side of
// them to the module it creates, as Module.page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Draws the changed cells: cells is video memory (cellBytes of character, attribute per cell),
/// changed the indexes of the cells that differ from the last frame; then the cursor. backdrop,
/// when it changed (else null), is the screen as the program last set it whole (cellBytes too).
void PageFrame(const uint8_t* cells, int cellBytes, const std::vector<uint16_t>& changed, int cursorX, int cursorY,
               int cursorShape, const uint8_t* backdrop);
/// Returns once the page has put at least one key into the key queue; the program sleeps
/// meanwhile and the browser goes on.
void PageWaitKey();
/// True when the resource set comes from the web server, so that missing files are fetched.
bool PageFetchesFiles();
/// Fetches the file name from the set's folder, then the same name in lower case. True when
/// one was there, with its bytes and the name it was found under.
bool PageFetchFile(const std::string& name, std::string& bytes, std::string& found);
/// Hands a finished print job to the page's print view: the printer's bytes as UTF-8 text.
void PagePrintJob(const std::string& text);
/// Readies the program built for the web under the name path (its module, path + ".mjs", beside
/// the set); true when there is one, which PageHandOver then starts. The program waits meanwhile.
bool PageLoadProgram(const std::string& path);
/// Readies the page's DOS emulator; true when the page has one. The program waits meanwhile.
bool PageLoadEmulator();
/// Hands the process over to the page: path is the program's file, argv its argument vector
/// (argv[0] the file); dosCommand, when not empty, the line that runs it in the DOS emulator
/// readied by PageLoadEmulator, else it is the program readied by PageLoadProgram.
void PageHandOver(const std::string& path, const std::vector<std::string>& argv, const std::string& dosCommand);
/// Tells the page that the program has ended with the exit code.
void PageEnd(int code);
/// Never returns: the program's run is over, and the page may drop it.
[[noreturn]] void PageStop();
