#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program run as a separate process in the background, so that a test can act while it runs and kill it at
// a chosen instant. Its standard streams are /dev/null. A process still running when this ends is killed
// and reaped.
class FKillableProcess
{
public:
	FKillableProcess(const std::string& Program, const std::vector<std::string>& Arguments);
	~FKillableProcess();
	FKillableProcess(const FKillableProcess&) = delete;
	FKillableProcess& operator=(const FKillableProcess&) = delete;

	bool IsStarted() const { return Pid > 0; }
	// Gives the process's main thread the lowest scheduling priority: on a busy machine a test watching for an
	// instant of its run then gets the processor before the process gets past that instant.
	void LowerPriority();
	// True once the process has ended (it is then reaped); never blocks.
	bool HasEnded();
	// Ends the process with SIGKILL, as a crash or a power cut would, and reaps it.
	void Kill();
	// The exit status once it has ended by itself, -1 otherwise.
	int ExitStatus() const { return Status; }

private:
	pid_t Pid = -1;
	bool bEnded = false;
	int Status = -1;
};
