#pragma once

#include "Containers/UnrealString.h"

// Whether a URL may be sent. Only http and https are spoken; plain http only to a loopback host
// (127.0.0.0/8, localhost, [::1]), so nothing travels unauthenticated over a network.
struct FHttpUrlCheck
{
	bool bAllowed = false;
	bool bLoopbackHost = false;
	FString Refusal;  // why the URL is refused, when it is
};

FHttpUrlCheck CheckHttpUrl(const FString& URL);
