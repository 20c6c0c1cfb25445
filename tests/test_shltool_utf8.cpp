// Documents written in UTF-8: shltool encode, pack --utf8 and unpack --utf8 turn them into the
// code page 437 bytes with CR LF line ends that the shell reads, and back, byte for byte; a
// character that code page 437 lacks is named by its line and column.
#include <gtest/gtest.h>

#include <filesystem>

#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

class Utf8Test : public ::testing::Test {
protected:
    TempDir dir;
};

// Each kind of character by its Unicode form: box drawing, blocks, accented letters, Greek,
// the symbols of the control range, the no-break space; markup codes as they stand.
TEST_F(Utf8Test, EncodesToTheShellsBytes) {
    const struct {
        const char* what;
        std::string utf8;
        std::string cp437;
    } cases[] = {
        {"box drawing and blocks", "╔═╗║╚╝─│┼░▒▓█▄▀▌▐", "\xc9\xcd\xbb\xba\xc8\xbc\xc4\xb3\xc5\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde"},
        {"accents", "Café, naïve Ærö, ¿Señor?", "Caf\x82, na\x8bve \x92r\x94, \xa8Se\xa4or?"},
        {"Greek and mathematics", "αßπΣµ∞≈±÷√ⁿ²°·", "\xe0\xe1\xe3\xe4\xe6\xec\xf7\xf1\xf6\xfb\xfc\xfd\xf8\xfa"},
        {"the control range's glyphs", "☺☻♥♦♣♠•○♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂",
         "\x01\x02\x03\x04\x05\x06\x07\x09\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f"},
        {"no-break space, NUL", std::string("a\xc2\xa0" "b\0c", 6), std::string("a\xff" "b\0c", 5)},
        {"markup codes untouched", "^CE^FGF^BG1 Title ^TB2x^EP", "^CE^FGF^BG1 Title ^TB2x^EP"},
        {"line ends: LF, CR LF, CR, all CR LF", "a\nb\r\nc\rd\n", "a\r\nb\r\nc\r\nd\r\n"},
        {"a byte order mark at the start is dropped", "\xef\xbb\xbfHi\n", "Hi\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("doc.txt", c.utf8);
        ToolRun run = Shltool("encode doc.txt DOC.SHL");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadFile("DOC.SHL"), c.cp437);
    }
}

// Every byte a document can hold, through UTF-8 and back: unpack --utf8, then encode or
// pack --utf8, gives the same bytes; packed documents included.
TEST_F(Utf8Test, EveryCharacterThereAndBack) {
    std::string document;
    for (int line = 0; line < 8; ++line) {
        for (int byte = line * 32; byte < line * 32 + 32; ++byte)
            if (byte != '\n') document += static_cast<char>(byte);  // a LF is a line end, CR alone a glyph
        document += "\r\n";
    }
    document += "\r\r\n^EP\r\n";  // a CR before the line end
    WriteFile("ALL.SHL", document);
    ToolRun down = Shltool("unpack --utf8 ALL.SHL all.txt");
    ASSERT_EQ(down.status, 0) << down.err;
    EXPECT_EQ(down.err, "");
    const std::string utf8 = ReadFile("all.txt");
    EXPECT_EQ(utf8.find('\r'), std::string::npos) << "CR LF becomes LF";
    EXPECT_NE(utf8.find("\xe2\x99\xaa\n^EP\n"), std::string::npos) << "a CR alone is its glyph, ♪";
    EXPECT_NE(utf8.find("\xe2\x98\xba"), std::string::npos) << "byte 1 is ☺";

    ASSERT_EQ(Shltool("encode all.txt BACK.SHL").status, 0);
    EXPECT_EQ(ReadFile("BACK.SHL"), document);
    ToolRun pack = Shltool("pack --utf8 all.txt PACKED.SHL");
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(ReadFile("PACKED.SHL").substr(0, 4), "CMP1");
    ASSERT_EQ(Shltool("unpack PACKED.SHL RAW.SHL").status, 0);
    EXPECT_EQ(ReadFile("RAW.SHL"), document);
    ASSERT_EQ(Shltool("unpack --utf8 PACKED.SHL again.txt").status, 0);
    EXPECT_EQ(ReadFile("again.txt"), utf8);

    // The demo's documents too.
    for (const char* name : {"MENU.SHL", "INSTRUCT.SHL", "ORDER.SHL"}) {
        SCOPED_TRACE(name);
        const std::string original = std::string(TEXTSHELL_SOURCE_DIR) + "/demo/docs/" + name;
        ASSERT_EQ(Shltool("unpack --utf8 " + original + " d.txt").status, 0);
        ASSERT_EQ(Shltool("encode d.txt D.SHL").status, 0);
        EXPECT_EQ(ReadFile("D.SHL"), ReadFile(original));
    }
}

// What cannot be converted is named, each place by line and column (in characters), and
// nothing is written.
TEST_F(Utf8Test, RefusesWhatCodePage437Lacks) {
    WriteFile("doc.txt", "Price: 5 €\n\tindented\n~ ok ~\nLatin-1: caf\xe9\nglyph ◙ here\n");
    const std::string places =
        "doc.txt:1:10: U+20AC '€' has no code page 437 form\n"
        "doc.txt:2:1: U+0009 (a tab) has no code page 437 form: use spaces, or ^TB to move right\n"
        "doc.txt:4:13: byte 0xE9 is not UTF-8: save the file as UTF-8\n"
        "doc.txt:5:7: U+25D9 '◙' is byte 0x0A, which the shell reads as a line end: a document cannot show it\n";
    for (const char* command : {"encode doc.txt OUT.SHL", "pack --utf8 doc.txt OUT.SHL"}) {
        SCOPED_TRACE(command);
        ToolRun run = Shltool(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, places + "shltool: doc.txt: not converted: it is not UTF-8, from line 4, column 13 on: save "
                                    "it as UTF-8\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists("OUT.SHL"));
    }
    // A long list is cut short with a count.
    std::string many;
    for (int i = 0; i < 25; ++i) many += "€\n";
    WriteFile("many.txt", many);
    ToolRun run = Shltool("encode many.txt OUT.SHL");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("many.txt:20:1: U+20AC"), std::string::npos);
    EXPECT_EQ(run.err.find("many.txt:21:1:"), std::string::npos);
    EXPECT_NE(run.err.find("many.txt: and 5 more\n"), std::string::npos) << run.err;
}

// Text that is UTF-8 throughout but has characters code page 437 lacks is counted; text that
// is not UTF-8 is named so, from its first such place.
TEST_F(Utf8Test, TellsTextNotInUtf8FromCharactersCodePage437Lacks) {
    const struct {
        const char* what;
        std::string text;
        std::string summary;
    } cases[] = {
        {"UTF-8 with a character code page 437 lacks", "one\ntwo €\n",
         "doc.txt:2:5: U+20AC '€' has no code page 437 form\n"
         "shltool: doc.txt: not converted: 1 place that code page 437 cannot hold\n"},
        {"Latin-1", "one\nd\xe9j\xe0 vu\n",
         "doc.txt:2:2: byte 0xE9 is not UTF-8: save the file as UTF-8\n"
         "doc.txt:2:4: byte 0xE0 is not UTF-8: save the file as UTF-8\n"
         "shltool: doc.txt: not converted: it is not UTF-8, from line 2, column 2 on: save it as UTF-8\n"},
        {"an overlong form", "ok\n\xc0\xafx\n",
         "doc.txt:2:1: byte 0xC0 is not UTF-8: save the file as UTF-8\n"
         "doc.txt:2:2: byte 0xAF is not UTF-8: save the file as UTF-8\n"
         "shltool: doc.txt: not converted: it is not UTF-8, from line 2, column 1 on: save it as UTF-8\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("doc.txt", c.text);
        ToolRun run = Shltool("encode doc.txt OUT.SHL");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.summary);
        EXPECT_FALSE(fs::exists("OUT.SHL"));
    }
}

// A document the shell could not load is not written: an empty one, which the shell refuses
// with "Can't get memory!", and one larger than it reads from a file; input far larger than
// any such document is refused before it is read.
TEST_F(Utf8Test, RefusesDocumentsTheShellCannotLoad) {
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"empty", "", "shltool: doc.txt is empty: the shell cannot load an empty resource\n"},
        {"a byte order mark alone", "\xef\xbb\xbf", "shltool: doc.txt is empty: the shell cannot load an empty resource\n"},
        {"one byte over the limit", std::string(65536, 'a'),
         "shltool: doc.txt holds 65,536 bytes: the shell cannot load more than 65,535 bytes from one file\n"},
        {"line ends that grow past the limit", std::string(40000, '\n'),
         "shltool: doc.txt holds 80,000 bytes: the shell cannot load more than 65,535 bytes from one file\n"},
        {"far more than a document", std::string(1000000, 'a'),
         "shltool: doc.txt holds 1,000,000 bytes: more than a document the shell can load needs (196,608)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("doc.txt", c.text);
        for (const char* command : {"encode doc.txt OUT.SHL", "pack --utf8 doc.txt OUT.SHL"}) {
            SCOPED_TRACE(command);
            ToolRun run = Shltool(command);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, c.error);
            EXPECT_FALSE(fs::exists("OUT.SHL"));
        }
    }
    // A gigabyte (sparse) is refused by its size, unread.
    WriteFile("doc.txt", "");
    fs::resize_file("doc.txt", uintmax_t{1} << 30);
    ToolRun huge = Shltool("encode doc.txt OUT.SHL");
    EXPECT_EQ(huge.status, 1);
    EXPECT_EQ(huge.err, "shltool: doc.txt holds 1,073,741,824 bytes: more than a document the shell can load needs "
                        "(196,608)\n");
    // The largest document the shell loads is written.
    WriteFile("doc.txt", std::string(65535, 'a'));
    ToolRun run = Shltool("encode doc.txt OUT.SHL");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile("OUT.SHL"), std::string(65535, 'a'));
}

// A line ended by LF alone comes back with CR LF, which the shell reads otherwise: the
// conversion says so, with the line.
TEST_F(Utf8Test, NotesALineEndedByLfAlone) {
    WriteFile("LF.SHL", "one\r\ntwo\nthree\r\n");
    ToolRun run = Shltool("unpack --utf8 LF.SHL lf.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "shltool: note: LF.SHL:2: ends in LF alone; converted back, it ends in CR LF, which the shell "
                       "reads with a space before the line end\n");
    EXPECT_EQ(ReadFile("lf.txt"), "one\ntwo\nthree\n");
}

TEST_F(Utf8Test, Usage) {
    for (const char* args : {"encode", "encode a", "encode a b c", "pack --utf8 a", "unpack --utf8"}) {
        SCOPED_TRACE(args);
        ToolRun run = Shltool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("usage: shltool ", 0), 0u) << run.err;
    }
    ToolRun missing = Shltool("encode none.txt OUT.SHL");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "shltool: cannot read none.txt: No such file or directory\n");
}

}  // namespace
