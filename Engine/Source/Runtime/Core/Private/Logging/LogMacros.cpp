#include "Logging/LogMacros.h"

#include "Logging/OutputDeviceRedirector.h"

#include <cstdarg>
#include <cstdio>
#include <string>

DEFINE_LOG_CATEGORY(LogTemp, Log)

const TCHAR* ELogVerbosity::ToString(Type Verbosity)
{
	switch (Verbosity)
	{
	case NoLogging: return TEXT("NoLogging");
	case Fatal: return TEXT("Fatal");
	case Error: return TEXT("Error");
	case Warning: return TEXT("Warning");
	case Display: return TEXT("Display");
	case Log: return TEXT("Log");
	case Verbose: return TEXT("Verbose");
	case VeryVerbose: return TEXT("VeryVerbose");
	}
	return TEXT("Unknown");
}

void LogfImpl(const FLogCategory& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	va_list Copy;
	va_copy(Copy, Args);
	const int Needed = std::vsnprintf(nullptr, 0, Format, Copy);
	va_end(Copy);
	std::string Message(Needed > 0 ? static_cast<size_t>(Needed) : 0, '\0');
	if (Needed > 0)
	{
		std::vsnprintf(Message.data(), Message.size() + 1, Format, Args);
	}
	va_end(Args);
	FOutputDeviceRedirector::Get().Log(Category.GetCategoryName(), Verbosity, Message.c_str());
}
