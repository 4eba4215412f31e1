#pragma once

#include "CoreMinimal.h"

// The form in which a URL of the download server goes on the wire. Object stores read the path of a request
// as an encoded object key ("%XX" as its byte, "+" as a space), so the names that the lists give (Down_Url,
// DownPath, SelfName, a company id) are sent the way a standard S3 client sends a key. The URLs themselves,
// in the queues and in the log, stay as the chain built them.
namespace CorvObjectUrl
{
// URL with everything after BaseURL sent as an object key: each byte outside A-Z a-z 0-9 - . _ ~ and "/" as
// "%XX" of its UTF-8 byte. BaseURL (the bucket endpoint as configured and the fixed path part) goes out as
// it is; a URL that does not start with it is not one of the server's and is left as given.
FString ForSending(const FString& URL, const FString& BaseURL);
}
