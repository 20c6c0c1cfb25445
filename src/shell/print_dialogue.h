// The print dialogue of menu choice 4.
#pragma once

/// The print dialogue of menu choice 4; returns when it is over.
void PrintDialogue();

/// 1 when printer port 1 reports exactly the ready status (0x90), else 0.
int PrinterReady();
