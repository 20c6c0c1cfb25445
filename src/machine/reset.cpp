#include "machine/pc.h"

void PcResetVideo();
void PcResetFarHeap(uint32_t capacity);
void PcResetPrinter();
void PcResetFiles();

void PcReset(uint32_t farCapacity) {
    PcResetVideo();
    PcClearKeys();
    PcResetFarHeap(farCapacity);
    PcResetPrinter();
    PcResetFiles();
}
