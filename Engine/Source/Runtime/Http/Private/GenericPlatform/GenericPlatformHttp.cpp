/*
 * Encodes text as a single URL component: bytes other than ASCII letters, digits and "-._~" become
 * escapes, '%' included, so "a b/c" gives "a%20b%2Fc".
 */
#include "GenericPlatform/GenericPlatformHttp.h"

#include "HttpUrlEncoding.h"

namespace
{
bool IsOutsideUnreserved(unsigned char Byte)
{
	const bool bUnreserved = (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z') ||
		(Byte >= '0' && Byte <= '9') || Byte == '-' || Byte == '.' || Byte == '_' || Byte == '~';
	return !bUnreserved;
}
}

FString FGenericPlatformHttp::UrlEncode(const FString& UnencodedString)
{
	return FString(PercentEncode(UnencodedString.View(), &IsOutsideUnreserved));
}
