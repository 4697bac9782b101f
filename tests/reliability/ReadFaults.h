#pragma once
// A disk that fails reads, for one file: while armed, every positioned read (pread, the call the
// table reader reads with) of that file fails with EIO, as a damaged disk or a dropped network
// share makes it fail. Reads of every other file go through. Linked into a test program, the
// definitions here stand in front of the C library's for the whole process.

#include <QString>

namespace ReadFaults {

// Arms the fault for the file at `path` (its device and inode, so every descriptor of it fails).
// False when the file cannot be examined.
bool FailReadsOf(const QString& path);
void Disarm();
// Reads failed since the last FailReadsOf.
int FailedReads();

} // namespace ReadFaults
