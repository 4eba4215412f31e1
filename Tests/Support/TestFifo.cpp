#include "TestFifo.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

FTestFifo::FTestFifo(const std::string& Path) : FifoPath(Path)
{
	std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
	if (::mkfifo(Path.c_str(), 0644) != 0)
	{
		ADD_FAILURE() << "cannot make the FIFO " << Path;
	}
	Writer = std::thread([this] {
		// A reader that does not wait has long been done by then; the grace period only keeps this helper
		// from ever meeting one.
		const auto GraceEnd = std::chrono::steady_clock::now() + std::chrono::seconds(3);
		while (!bStop)
		{
			if (std::chrono::steady_clock::now() >= GraceEnd)
			{
				const int WriteEnd = ::open(FifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
				if (WriteEnd >= 0)
				{
					bWaitedOn = true;
					::close(WriteEnd);
				}
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	});
}

FTestFifo::~FTestFifo()
{
	bStop = true;
	Writer.join();
}
