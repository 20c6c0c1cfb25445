// A current directory held in memory: the headless binding's files, and the browser binding's
// resource set once it is fetched or dropped on the page. The host bindings serve the DOS file
// services from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Puts a file, replacing one of the same name. A name with a directory part is a file of its
/// own, opened only by that exact name.
void MemoryFilePut(const std::string& name, const std::string& bytes);
void MemoryFileRemove(const std::string& name);
/// Removes every file and closes every open one.
void MemoryFilesClear();
/// Closes every open file; the files stay.
void MemoryFilesCloseAll();

/// True when a file of exactly that name is there.
bool MemoryFileExists(const std::string& name);
/// The names of the files that have no directory part.
std::vector<std::string> MemoryFileNames();
/// The host's file services on these files: as HostFileOpen, HostFileRead, HostFileLength and
/// HostFileClose. An open file keeps its contents as they were when it was opened.
int MemoryFileOpen(const std::string& name);
int32_t MemoryFileRead(int handle, void* buffer, uint32_t count, int* error);
uint32_t MemoryFileLength(int handle);
void MemoryFileClose(int handle);
