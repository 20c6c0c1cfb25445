#include "shell/document.h"

#include "shell/shell_data.h"

void PrepareDocument(uint8_t* buffer, uint32_t size) {
    PresenterState& doc = shellData.document;
    doc.text = buffer;
    doc.pages[0] = buffer;
    buffer[size - 1] = 0;
    IndexPages(&doc);
}
