/*
 * Gathers log lines by registering the object itself as an output device while it lives. Serialize
 * appends to one list, and the readers copy texts out of it in arrival order.
 */
#include "LogCapture.h"

#include "Logging/OutputDeviceRedirector.h"

FLogCapture::FLogCapture()
{
	FOutputDeviceRedirector::Get().AddOutputDevice(this);
}

FLogCapture::~FLogCapture()
{
	// The redirector was given this object's address, so it has to be withdrawn before the object
	// goes.
	FOutputDeviceRedirector::Get().RemoveOutputDevice(this);
}

void FLogCapture::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FString& Category)
{
	Captured.push_back({Category.ToStdString(), Verbosity, Message});
}

std::vector<std::string> FLogCapture::Messages() const
{
	std::vector<std::string> Result;
	for (const FLine& Line : Captured)
	{
		Result.push_back(Line.Message);
	}
	return Result;
}

std::vector<std::string> FLogCapture::MessagesContaining(const std::string& Fragment) const
{
	std::vector<std::string> Result;
	for (const FLine& Line : Captured)
	{
		if (Line.Message.find(Fragment) != std::string::npos)
		{
			Result.push_back(Line.Message);
		}
	}
	return Result;
}
