/*
 * Turns a printf-style log call into one finished message and hands it, with the category's name
 * and the verbosity, to the redirector.
 */
#include "Logging/LogMacros.h"

#include "Logging/OutputDeviceRedirector.h"

#include <cstdarg>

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
	// Reached by a value outside the named levels, so the result is never null.
	return TEXT("Unknown");
}

void LogfImpl(const FLogCategory& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	// Formatted before the redirector takes its mutex, so this work holds up no other thread's
	// logging.
	const FString Message = FString::PrintfV(Format, Args);
	va_end(Args);
	FOutputDeviceRedirector::Get().Log(Category.GetCategoryName(), Verbosity, *Message);
}
