#pragma once

#include "Dom/JsonObject.h"

struct FJsonSerializer
{
	// Parses standard JSON. Succeeds only when the text is JSON whose top-level value is an object; on
	// failure OutObject is reset. Never throws, whatever the bytes.
	static bool Deserialize(const FString& Text, TSharedPtr<FJsonObject>& OutObject);
};
