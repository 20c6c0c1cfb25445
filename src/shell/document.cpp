/*
 * Readies presenter records with either the shell's window and colours or a loaded document's text
 * and pages.
 */
#include "shell/document.h"

void SetDocumentWindow(PresenterState& record) {
    record.left = DOC_LEFT;
    record.top = DOC_TOP;
    record.right = DOC_RIGHT;
    record.bottom = DOC_BOTTOM;
    record.backColor = DOC_BACK_COLOR;
    record.textColor = DOC_TEXT_COLOR;
}

void PrepareDocument(PresenterState& record, uint8_t* buffer, uint32_t size) {
    record.text = buffer;
    record.pages[0] = buffer;
    // Startup rejects empty files, so size - 1 stays inside the buffer.
    buffer[size - 1] = 0;
    IndexPages(&record);
}
