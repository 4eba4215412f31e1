/*
 * Passes each log line to a list of devices in list order, with one mutex guarding both the list
 * and the writing. The redirector owns the standard error and log file devices, while the list
 * holds plain pointers to them and to devices that callers add. A caller must therefore remove its
 * device before destroying it.
 */
#include "Logging/OutputDeviceRedirector.h"

#include "HAL/FileSystemInternal.h"
#include "Misc/App.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// "LogTemp: text" for Log and Display lines, "LogTemp: Warning: text" for the others.
std::string FormatLine(const FString& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
	std::string Line = Category.ToStdString() + ": ";
	if (Verbosity != ELogVerbosity::Log && Verbosity != ELogVerbosity::Display)
	{
		Line += ELogVerbosity::ToString(Verbosity);
		Line += ": ";
	}
	Line += Message;
	Line += '\n';
	return Line;
}

class FOutputDeviceStdErr final : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FString& Category) override
	{
		const std::string Line = FormatLine(Category, Verbosity, Message);
		// The whole line goes out in one call, so other stdio output to stderr cannot split it.
		std::fwrite(Line.data(), 1, Line.size(), stderr);
	}
};

// Appends to the project's log file, opened at the first line so that it lands under the project
// directory in force at that moment. Opened close-on-exec ("e"): no program started later holds it.
class FOutputDeviceFile final : public FOutputDevice
{
public:
	~FOutputDeviceFile() override
	{
		if (Handle)
		{
			std::fclose(Handle);
		}
	}

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FString& Category) override
	{
		if (!Handle && !bOpenFailed)
		{
			const FString Dir = FPaths::ConvertRelativePathToFull(FPaths::ProjectLogDir());
			const FString Path = Dir + FApp::GetProjectName() + TEXT(".log");
			// The folder comes first, as fopen makes none. A failure is remembered, so later lines
			// do not retry the open; the fresh device that CloseLogFile installs does.
			bOpenFailed = !CorvFileSystem::MakeDirectoryTree(Dir) || !(Handle = std::fopen(*Path, "ae"));
		}
		if (Handle)
		{
			const std::string Line = FormatLine(Category, Verbosity, Message);
			std::fwrite(Line.data(), 1, Line.size(), Handle);
			// Flushed line by line, so that a crash afterwards does not lose text still in the
			// stdio buffer.
			std::fflush(Handle);
		}
	}

private:
	std::FILE* Handle = nullptr;
	bool bOpenFailed = false;
};
}

FOutputDeviceRedirector& FOutputDeviceRedirector::Get()
{
	static FOutputDeviceRedirector Instance;
	return Instance;
}

FOutputDeviceRedirector::FOutputDeviceRedirector()
	: StdErr(std::make_unique<FOutputDeviceStdErr>()), File(std::make_unique<FOutputDeviceFile>())
{
	Devices.Add(StdErr.get());
	Devices.Add(File.get());
}

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* Device)
{
	std::lock_guard Lock(Mutex);
	if (!Devices.Contains(Device))
	{
		Devices.Add(Device);
	}
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* Device)
{
	std::lock_guard Lock(Mutex);
	// Runs backwards, so a removal does not shift entries still to be looked at.
	for (int32 Index = Devices.Num() - 1; Index >= 0; --Index)
	{
		if (Devices[Index] == Device)
		{
			Devices.RemoveAt(Index);
		}
	}
}

void FOutputDeviceRedirector::Log(const FString& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
	std::lock_guard Lock(Mutex);
	for (FOutputDevice* Device : Devices)
	{
		Device->Serialize(Message, Verbosity, Category);
	}
}

void FOutputDeviceRedirector::CloseLogFile()
{
	std::lock_guard Lock(Mutex);
	auto NewFile = std::make_unique<FOutputDeviceFile>();
	for (FOutputDevice*& Device : Devices)
	{
		// The new device takes the old one's place in the list, keeping the order. If the file
		// device is not listed, nothing is swapped in.
		if (Device == File.get())
		{
			Device = NewFile.get();
		}
	}
	// Destroys the old device, which closes its file; the list no longer points to it by now. The
	// next line logged opens a file again, under the project directory in force then.
	File = std::move(NewFile);
}

void FOutputDeviceRedirector::SetStandardErrorEnabled(bool bEnabled)
{
	if (bEnabled)
	{
		// Adding skips a device already listed, so enabling twice does not double the lines. Both
		// calls take the mutex themselves, so it is not taken here.
		AddOutputDevice(StdErr.get());
	}
	else
	{
		RemoveOutputDevice(StdErr.get());
	}
}
