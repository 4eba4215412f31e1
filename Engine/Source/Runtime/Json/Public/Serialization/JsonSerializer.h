#pragma once

#include "Dom/JsonObject.h"

struct FJsonSerializer
{
	// Parses standard JSON. Succeeds only when the text is JSON whose top-level value is an object; on
	// failure OutObject is reset. Never throws, whatever the bytes. A number beyond the range of a double
	// is kept as a number that reads as out of range; the rest of the document is read as written.
	static bool Deserialize(const FString& Text, TSharedPtr<FJsonObject>& OutObject);
};
