// The page index: line ends rewritten and page starts recorded in one pass.
#include "machine/system.h"
#include "present/markup.h"
#include "present/presenter_state.h"

void IndexPages(PresenterState* state) {
    int numPages = 1;  // the next free entry; entry 0 is the text's start
    uint8_t* p = state->pages[0];
    while (*p != 0) {
        uint8_t c = *p++;
        if (c == '\r' && *p == '\n') {
            p[-1] = ' ';
            ++p;
        } else if (c == MARKUP_CARET) {
            // The two letters are taken whatever they are (a CR LF there stays as it is) and no
            // argument is stepped over. A text that ends within them ends the pass.
            if (p[0] == 0 || p[1] == 0) break;
            MarkupCode code = CodeOf(p);
            p += 2;
            if (code == CODE_EP) {
                // The number printed is always 40: the page that found no free entry.
                if (numPages >= PRESENTER_PAGES)
                    ShellError("SHELL ERROR : Too many TextPresenter() pages. --> %d", numPages);
                state->pages[numPages++] = p;
            }
        }
    }
    state->numPages = static_cast<int8_t>(numPages - 1);
}
