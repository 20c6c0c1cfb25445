/*
 * Loads a shared library at run time and, on failure, names the Debian package that holds it.
 */
#include "shared_library.h"

void* LoadSharedLibrary(const char* name, const char* package, std::string& error) {
    // RTLD_NOW resolves all of the library's symbols before dlopen returns, so unresolved ones
    // fail here.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) error = std::string("cannot load ") + name + ": install the Debian package " + package;
    return library;
}
