#pragma once

#include <atomic>
#include <string>
#include <thread>

// A FIFO for tests of code that must never wait on one. Code that opens it for reading would wait for a
// writer for ever; so that such a fault fails the test instead of hanging it, a helper thread plays the
// writer after a grace period: it opens the write end (which succeeds only while a reader holds the FIFO
// open), closes it at once, and so lets the waiting reader go on with an empty file.
class FTestFifo
{
public:
	explicit FTestFifo(const std::string& Path);
	~FTestFifo();
	FTestFifo(const FTestFifo&) = delete;
	FTestFifo& operator=(const FTestFifo&) = delete;

	// True once a reader was found waiting on the FIFO and let go: the fault these tests look for.
	bool WasWaitedOn() const { return bWaitedOn; }

private:
	std::string FifoPath;
	std::atomic<bool> bWaitedOn = false;
	std::atomic<bool> bStop = false;
	std::thread Writer;
};
