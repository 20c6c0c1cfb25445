// LOADSCN.EXE: shows the end screen when the user leaves the shell.
#include "loadscn/viewer.h"

int main(int argc, char** argv) {
    EndScreenMain(argc, argv);
}
