#pragma once

#include "CoreTypes.h"

// The process's command line as one string (the arguments after the program name), set once at start-up
// and read by the config system and by switches such as "-launch".
struct FCommandLine
{
	static void Set(const TCHAR* NewCommandLine);
	static const TCHAR* Get();

	// Joins the arguments after the program name with single spaces; an argument holding white space is
	// wrapped in double quotes so it stays one token.
	static void BuildFromArgV(int32 ArgC, char** ArgV);
};
