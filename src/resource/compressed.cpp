// Until the decoder lands, a compressed resource cannot be loaded.
#include "resource/compressed.h"

#include "shell/shell.h"

uint32_t BLoadCompressed(int file, ContainerKind kind, const char* name, uint8_t** slot) {
    ShellError("BLoad() - Unrecognized/Supported compression");
}
