#pragma once

#include "Containers/UnrealString.h"

// Reading switches and tokens out of a command line.
struct FParse
{
	// Reads the next token of Stream and moves Stream past it. Tokens are separated by white space; double
	// quotes group white space into a token and are themselves dropped. False when only white space is left.
	static bool Token(const TCHAR*& Stream, FString& OutToken);

	// True when the command line holds the switch "-Param" as a whole token (ASCII case ignored).
	static bool Param(const TCHAR* Stream, const TCHAR* Param);
};
