// Libraries that only one command needs (libpng and FreeType, for render --png), loaded when
// it runs: every other command then starts as a plain C++ program does, without loading them
// and what they bring in.
#pragma once

#include <dlfcn.h>

#include <string>

/// The library of that name as the dynamic loader finds it, loaded for the rest of the run;
/// null when it cannot be loaded, with error saying so and which Debian package holds it.
void* LoadSharedLibrary(const char* name, const char* package, std::string& error);

/// Sets entry to the library's function of that name; false, with error set, when it lacks it.
template <typename Function>
bool FindFunction(void* library, const char* libraryName, const char* name, Function& entry, std::string& error) {
    entry = reinterpret_cast<Function>(dlsym(library, name));
    if (entry == nullptr) error = std::string(libraryName) + " lacks " + name;
    return entry != nullptr;
}
