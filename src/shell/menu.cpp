// Placeholder until the menu loop lands: shows the background and ends on a key.
#include "machine/console.h"
#include "machine/system.h"
#include "shell/shell.h"

void MenuLoop() {
    RestoreBackground();
    KeyGet();
    Terminate(0);
}
