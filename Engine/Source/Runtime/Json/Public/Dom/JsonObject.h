#pragma once

#include "Dom/JsonValue.h"

// A JSON object of a parsed document. Keys are looked up ignoring the case of ASCII letters: an exact
// match wins, otherwise the first key in document order that matches.
class FJsonObject
{
public:
	// An object with no keys.
	FJsonObject() = default;
	FJsonObject(TSharedPtr<const FJsonDocument> InDocument, const void* InNode);

	TSharedPtr<FJsonValue> TryGetField(const FString& FieldName) const;
	bool HasField(const FString& FieldName) const { return TryGetField(FieldName) != nullptr; }

	// Each converts as FJsonValue does; a missing key or an unconvertible value leaves Out unchanged.
	bool TryGetStringField(const FString& FieldName, FString& OutString) const;
	bool TryGetNumberField(const FString& FieldName, int32& OutNumber) const;
	// The elements of an array field; false (and OutArray emptied) when the key is missing or not an array.
	bool TryGetArrayField(const FString& FieldName, TArray<TSharedPtr<FJsonValue>>& OutArray) const;

private:
	TSharedPtr<const FJsonDocument> Document;
	const void* Node = nullptr;
};
