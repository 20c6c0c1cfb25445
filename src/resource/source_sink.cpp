/*
 * Moves single bytes for the decoder: ReadSourceByte takes one from a source and WritePtr gives
 * one to a sink, each choosing by one field of the kinds word.
 */
#include "resource/source_sink.h"

#include "machine/system.h"

void RejectPtrKind() {
    // One message serves both rejects: a source kind that is not served prints the sink's text.
    StdPrint("WritePtr - unsupported ptr type\n");
    Terminate(0);
}

uint8_t ReadSourceByte(PtrSlot* slot, uint16_t kinds) {
    // Only an exact kind matches: a field with two bits set, such as 0x0003, reads as 0.
    switch (kinds & PTR_IN_MASK) {
    case PTR_IN_HANDLE:
        RejectPtrKind();
    case PTR_IN_STREAM: {
        int c = std::getc(slot->stream);
        return c == EOF ? 0 : static_cast<uint8_t>(c);
    }
    case PTR_IN_FAR:
        return *slot->far++;
    default:
        return 0;
    }
}

void WritePtr(PtrSlot* slot, uint8_t byte, uint16_t kinds) {
    switch (kinds & PTR_OUT_MASK) {
    case PTR_OUT_REJECT1:
    case PTR_OUT_REJECT2:
        RejectPtrKind();
    case PTR_OUT_STREAM:
        std::putc(byte, slot->stream);
        return;
    case PTR_OUT_FAR:
        *slot->far++ = byte;
        return;
    default:
        return;
    }
}
