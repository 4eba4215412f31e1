#pragma once

#include "CoreMinimal.h"

class FJsonObject;
struct FJsonDocument;

enum class EJson : uint8
{
	None,
	Null,
	String,
	Number,
	Boolean,
	Array,
	Object,
};

// One value of a parsed JSON document. It shares ownership of the document, so it stays valid as long as
// it is held.
class FJsonValue
{
public:
	FJsonValue(TSharedPtr<const FJsonDocument> InDocument, const void* InNode);

	EJson Type() const;

	// The text of the value: a string unchanged; a number in fixed notation with six fractional digits,
	// trailing zeros and then a trailing point removed, negative zero as "0"; true/false as "true"/"false".
	// Other kinds, and a number beyond the range of a double (out of range), leave Out unchanged and give
	// false.
	bool TryGetString(FString& Out) const;

	// The value as a 32-bit integer: a number from -2147483648 to 2147483647 (tested before rounding),
	// rounded half away from zero; a string's leading decimal integer (leading white space, optional sign,
	// digits; no digits gives 0; clamped to the 32-bit range); true/false as 1/0. Other kinds, and numbers
	// outside the range (those beyond a double's too), leave Out unchanged and give false.
	bool TryGetNumber(int32& Out) const;

	// The object, or an object with no keys for a value of any other kind.
	TSharedPtr<FJsonObject> AsObject() const;
	// The elements, or none for a value that is not an array.
	TArray<TSharedPtr<FJsonValue>> AsArray() const;

private:
	TSharedPtr<const FJsonDocument> Document;
	const void* Node;
};
