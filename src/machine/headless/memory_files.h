// The headless binding's files, for its reset.
#pragma once

/// Closes every open file and forgets the names looked up; the files stay.
void MemoryFilesReset();
