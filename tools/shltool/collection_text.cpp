// The text of a set's pages, and the words a search compares.
#include "collection_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "machine/cp437.h"
#include "shell/shell_data.h"
#include "shltool.h"

namespace fs = std::filesystem;

const char MENU_STEM[] = "menu";

namespace {

/// The documents a reader opens, in the menu's order; the menu first.
constexpr ResourceId DOCUMENTS[] = {RES_MENU, RES_QUICK, RES_INSTRUCT, RES_PRODUCTS, RES_ORDER};

/// Code page 437's letters outside ASCII, each with the letter a search compares: Unicode's
/// canonical decomposition without its accents, in lower case.
constexpr std::array<std::pair<uint32_t, uint32_t>, 50> LETTERS = {{
    {0x00C7, 'c'}, {0x00FC, 'u'}, {0x00E9, 'e'}, {0x00E2, 'a'}, {0x00E4, 'a'}, {0x00E0, 'a'},
    {0x00E5, 'a'}, {0x00E7, 'c'}, {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00E8, 'e'}, {0x00EF, 'i'},
    {0x00EE, 'i'}, {0x00EC, 'i'}, {0x00C4, 'a'}, {0x00C5, 'a'}, {0x00C9, 'e'}, {0x00E6, 0x00E6},
    {0x00C6, 0x00E6}, {0x00F4, 'o'}, {0x00F6, 'o'}, {0x00F2, 'o'}, {0x00FB, 'u'}, {0x00F9, 'u'},
    {0x00FF, 'y'}, {0x00D6, 'o'}, {0x00DC, 'u'}, {0x0192, 0x0192}, {0x00E1, 'a'}, {0x00ED, 'i'},
    {0x00F3, 'o'}, {0x00FA, 'u'}, {0x00F1, 'n'}, {0x00D1, 'n'}, {0x00AA, 0x00AA}, {0x00BA, 0x00BA},
    {0x03B1, 0x03B1}, {0x00DF, 0x00DF}, {0x0393, 0x03B3}, {0x03C0, 0x03C0}, {0x03A3, 0x03C3},
    {0x03C3, 0x03C3}, {0x00B5, 0x00B5}, {0x03C4, 0x03C4}, {0x03A6, 0x03C6}, {0x0398, 0x03B8},
    {0x03A9, 0x03C9}, {0x03B4, 0x03B4}, {0x03C6, 0x03C6}, {0x03B5, 0x03B5},
}};

/// The set's file for a resource, loaded as the shell loads it; empty when it has none.
std::string LoadDocument(const fs::path& set, ResourceId id) {
    // A file that cannot be found, fails to load or loads empty all give an empty string, so
    // callers treat a missing document and an unusable one the same way.
    const FoundFile found = FindLikeTheShell(set.string(), RESOURCE_NAMES[id]);
    std::string loaded, error;
    if (found.path.empty() || !LoadResourceFile(found.path, loaded, error) || loaded.empty()) return {};
    return loaded;
}

/// The background as the pages are drawn over: the set's, or a blank screen.
std::vector<uint8_t> Background(const fs::path& set) {
    std::string loaded = LoadDocument(set, RES_BKGND);
    // A shorter file gives the blank screen, and a longer one is cut to BACKGROUND_SIZE.
    if (loaded.size() < BACKGROUND_SIZE) {
        std::vector<uint8_t> blank(BACKGROUND_SIZE, 0);
        // The header bytes stay zero. From BACKGROUND_HEADER on, each pair of bytes holds a space
        // followed by 0x07.
        for (size_t i = BACKGROUND_HEADER; i < BACKGROUND_SIZE; i += 2) {
            blank[i] = ' ';
            blank[i + 1] = 0x07;
        }
        return blank;
    }
    return std::vector<uint8_t>(loaded.begin(), loaded.begin() + BACKGROUND_SIZE);
}

// The text before the first '.', in lower case, so that "ABC.DOC" gives "abc".
std::string Stem(const char* fileName) {
    std::string stem(fileName);
    stem.resize(stem.find('.'));
    for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return stem;
}

}  // namespace

// ASCII letters are lowered, digits are kept, and any other ASCII gives 0, which ends a word.
// Anything else is looked up in LETTERS by a linear scan, so 'Q' gives 'q', '7' gives '7' and '-'
// gives 0.
uint32_t FoldForSearch(uint32_t cp) {
    if (cp < 0x80) {
        if (cp >= 'A' && cp <= 'Z') return cp - 'A' + 'a';
        return (cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9') ? cp : 0;
    }
    for (const auto& [letter, folded] : LETTERS)
        if (letter == cp) return folded;
    return 0;
}

// The menu shows exactly one page, and every other document shows numPages pages but at least one.
// A document whose preparation reports a fatal error is skipped. A view that ends fatally, or that
// still has turns left, stops that document there, and its later pages are left out.
std::vector<PageText> SetPages(const fs::path& set) {
    std::vector<PageText> pages;
    const std::vector<uint8_t> background = Background(set);
    for (ResourceId id : DOCUMENTS) {
        const std::string loaded = LoadDocument(set, id);
        if (loaded.empty()) continue;
        PreparedDocument doc = PrepareLikeTheShell(loaded);
        if (!doc.fatal.empty()) continue;
        const PresenterMode mode = id == RES_MENU ? MODE_MENU : MODE_READ;
        const int shown = mode == MODE_MENU ? 1 : std::max(1, doc.numPages);
        for (int page = 1; page <= shown; ++page) {
            // Each page is viewed from a record newly made from the prepared document.
            PresenterState record = DocumentRecord(doc);
            const DocumentView view = ViewDocument(record, background, mode, page - 1);
            if (view.end == VIEW_FATAL || view.turnsLeft > 0) break;
            PageText text{Stem(RESOURCE_NAMES[id]), page, {}};
            // Only the document's window is read, using 1-based rows and columns. The character
            // byte of a cell sits at an even offset, so row 1, column 1 is byte 0 and row 2,
            // column 1 is byte SCREEN_COLS*2.
            for (int y = record.top; y <= record.bottom; ++y) {
                std::string line;
                for (int x = record.left; x <= record.right; ++x)
                    AppendUtf8(line, Cp437ToUnicode(view.screen.cells[((y - 1) * SCREEN_COLS + x - 1) * 2]));
                while (!line.empty() && line.back() == ' ') line.pop_back();
                text.lines.push_back(line);
            }
            while (!text.lines.empty() && text.lines.back().empty()) text.lines.pop_back();
            pages.push_back(std::move(text));
        }
    }
    return pages;
}

// The menu's first view over the set's background. On false, screen is left unchanged.
bool TitleScreen(const fs::path& set, ScreenImage& screen) {
    const std::string loaded = LoadDocument(set, RES_MENU);
    if (loaded.empty()) return false;
    PreparedDocument doc = PrepareLikeTheShell(loaded);
    if (!doc.fatal.empty()) return false;
    PresenterState record = DocumentRecord(doc);
    const DocumentView view = ViewDocument(record, Background(set), MODE_MENU, 0);
    if (view.end == VIEW_FATAL) return false;
    screen = view.screen;
    return true;
}

// A word is a run of code points that FoldForSearch keeps. Position counts across the whole page,
// and a word never spans two lines. For example, "Hello, World 2" gives hello at 0, world at 1 and
// 2 at 2.
std::vector<PageWord> PageWords(const PageText& page) {
    std::vector<PageWord> words;
    int position = 0;
    for (int line = 0; line < static_cast<int>(page.lines.size()); ++line) {
        const std::string& text = page.lines[line];
        std::string word;
        for (size_t i = 0; i <= text.size();) {
            // The extra step past the end of the line yields 0, which flushes the line's last
            // word. NextUtf8 moves i past each character it reads.
            const uint32_t folded = i < text.size() ? FoldForSearch(NextUtf8(text, i)) : (++i, 0);
            if (folded != 0) {
                AppendUtf8(word, folded);
            } else if (!word.empty()) {
                words.push_back({word, line, position++});
                word.clear();
            }
        }
    }
    return words;
}
