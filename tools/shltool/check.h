// shltool check: what the checks of one resource set share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/launch_plan.h"
#include "machine/program_kind.h"
#include "shltool.h"

/// One problem found in a file.
struct Problem {
    int page = 0;         ///< 1-based page of the document, 0 when not tied to a place
    int line = 0;         ///< 1-based line of the file's (expanded) text, 0 when not tied to a place
    size_t at = 0;        ///< offset in the text, for keeping problems in reading order
    std::string message;  ///< what is wrong and what to do, short
};

/// How the shell uses a document.
enum DocumentRole {
    ROLE_MENU,     ///< MENU.SHL: its first page is the menu; the whole of it is printed
    ROLE_READ,     ///< QUICK, INSTRUCT, PRODUCTS: read page by page, and printed
    ROLE_PRINTED,  ///< ORDER.SHL: only ever printed
};

/// Where things stand in a document's text: pages as IndexPages counts them, lines as the
/// file's LF codes count them.
struct TextPlaces {
    std::vector<size_t> pageEnds;  ///< offset right after each ^EP, in order, all of them
    std::vector<size_t> lineEnds;  ///< offset of each LF, in order
};

/// Finds the page ends and line ends of a NUL-ended text.
TextPlaces FindPlaces(const std::vector<uint8_t>& text);
/// The 1-based page that the character at offset belongs to (a ^EP belongs to the page it ends).
int PageOf(const TextPlaces& places, size_t offset);
/// The 1-based line of the character at offset.
int LineOf(const TextPlaces& places, size_t offset);
/// A problem at offset, with its page and line.
Problem ProblemAt(const TextPlaces& places, size_t offset, std::string message);

/// Checks a document's loaded bytes (at least one): its last byte, its codes, its page ends,
/// its centred lines, and, for the documents shown on the screen, where its pages' rows go
/// and whether presenting them ends the run. Problems in reading order.
std::vector<Problem> CheckDocument(const std::string& loaded, DocumentRole role);

/// Notes for a document's writer: things the shell does as it should that are seldom meant.
/// A document read page by page whose text begins with an empty line (CR LF, or a space and
/// LF) shows page 1 one row lower when it opens than when PgUp comes back to it, since the
/// line-end rule skips such a line at a page turn but not at the start. loaded as checked by
/// CheckDocument.
std::vector<Problem> DocumentNotes(const std::string& loaded, DocumentRole role);

/// Presents each page that the shell shows on the screen, headless, and names the first line of
/// each that writes below the window's bottom row, or whose presenting ends the run. loaded
/// holds at most 39 page ends; places are those of its text; codeBelow holds, per page, the
/// first ^GY that moves the rows below the window (named instead when it comes first).
std::vector<Problem> CheckPagesOnScreen(const std::string& loaded, DocumentRole role, const TextPlaces& places,
                                        const std::vector<Problem>& codeBelow);

/// The problems of a game's program name as NAME.SHL holds it (none for a good one).
std::vector<Problem> CheckName(const std::string& name);

/// The problem of a DOS program (NAME.EXE) named like a DOS device, with the shell's message.
std::string DosDeviceProblem(const std::string& program);

/// Checks one resource file of the set (id a ResourceId) as the shell loads it; found.path is
/// empty when the shell finds none. loaded, when not null, receives the bytes the shell loads
/// from it, and stays empty when the shell cannot load it.
std::vector<Problem> CheckFile(int id, const FoundFile& found, std::string* loaded);

/// Checks the resource set in dir as shltool check does, its report on standard output;
/// returns check's exit status.
int CheckSet(const std::string& dir);

/// Reads what decides the kind of the program at path; false when it is not a plain file
/// that can be read.
bool ReadProgram(const std::string& path, ProgramFile& file);
/// The shell's launch plan for the program at path with args; false as for ReadProgram.
bool PlanProgram(const std::string& path, const std::vector<std::string>& args, LaunchPlan& plan);
/// The arguments the shell gives the program it starts under the name program when it was
/// itself given none: the end-screen viewer its two files, the game its token and /NODR.
std::vector<std::string> ShellLaunchArgs(const std::string& program);
/// "the shell stops with" the message format (a launch message of shell/launch_messages.h)
/// for the program name, quoted, without its line end.
std::string ShellStops(const char* format, const std::string& name);

/// One line of check's report: FILE:page P:line L: message, or FILE: message.
std::string ProblemLine(const std::string& file, const Problem& p);
