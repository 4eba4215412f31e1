#pragma once

#include <sys/stat.h>

// One regular file opened for reading, closed by the destructor. Anything else (a FIFO, a socket, a device,
// a folder) is refused at once: the open neither waits for a FIFO's writer nor makes a terminal the
// controlling one, and the kind is judged on the opened descriptor, so nothing swapped in after a look at
// the path slips through. The descriptor is close-on-exec and reads block as usual.
class FRegularFile
{
public:
	// Path as the file layer reads it (FFileLocation), of any length.
	explicit FRegularFile(const char* Path);
	~FRegularFile();
	FRegularFile(const FRegularFile&) = delete;
	FRegularFile& operator=(const FRegularFile&) = delete;

	// False when the path could not be opened or names anything but a regular file.
	bool IsOpen() const { return FileDescriptor >= 0; }
	int Descriptor() const { return FileDescriptor; }
	// The file's status, taken when it was opened.
	const struct stat& Info() const { return Status; }

private:
	int FileDescriptor = -1;
	struct stat Status = {};
};
