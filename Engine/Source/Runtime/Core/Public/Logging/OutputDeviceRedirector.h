#pragma once

#include "Containers/Array.h"
#include "Logging/OutputDevice.h"

#include <memory>
#include <mutex>

// The log: hands each line to every registered output device. Standard error and the project's log file
// (Saved/Logs/<project>.log, opened on the first line) are registered from the start; tests add a capture.
class FOutputDeviceRedirector
{
public:
	static FOutputDeviceRedirector& Get();

	void AddOutputDevice(FOutputDevice* Device);
	void RemoveOutputDevice(FOutputDevice* Device);
	void Log(const FString& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message);

	// Closes the log file; the next line opens it again under the then current project directory.
	void CloseLogFile();

	// Standard error gets every line from the start; a program whose console belongs to its user interface
	// turns that off. The log file still gets every line.
	void SetStandardErrorEnabled(bool bEnabled);

private:
	FOutputDeviceRedirector();

	std::mutex Mutex;
	TArray<FOutputDevice*> Devices;
	std::unique_ptr<FOutputDevice> StdErr;
	std::unique_ptr<FOutputDevice> File;
};
