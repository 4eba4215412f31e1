/*
 * Ranks verbosities by number: the higher a line's value, the sooner a category suppresses it.
 */
#pragma once

#include "CoreTypes.h"

namespace ELogVerbosity
{
enum Type : uint8
{
	NoLogging = 0,
	Fatal,
	Error,
	Warning,
	Display,
	Log,
	Verbose,
	VeryVerbose,
};
const TCHAR* ToString(Type Verbosity);
}
