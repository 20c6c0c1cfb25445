/*
 * Puts the PC model back to power-on by running the video, key queue, far heap, printer and
 * file-error resets in turn.
 */
#include "machine/reset.h"

#include "machine/pc.h"

void PcReset(uint32_t farCapacity) {
    PcResetVideo();
    PcClearKeys();
    PcResetFarHeap(farCapacity);
    PcResetPrinter();
    PcResetFiles();
}
