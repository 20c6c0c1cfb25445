// The parts of the PC's power-on reset, one for each piece of the PC model that holds state;
// PcReset (pc.h) runs them all, in this order with the key queue's.
#pragma once

#include <cstdint>

/// Every cell blank in 0x07, cursor at 1,1 and shown, current attribute 0x07.
void PcResetVideo();
/// An empty far heap of capacity bytes; blocks still granted are returned.
void PcResetFarHeap(uint32_t capacity);
/// Nothing waiting for the printer and no failure on record.
void PcResetPrinter();
/// No file error on record (lastFileErrno 0).
void PcResetFiles();
