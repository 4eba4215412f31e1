/*
 * Looks up fields of one object node inside a shared parsed document. The typed getters all go
 * through TryGetField and leave conversion to FJsonValue, which shares ownership of the document.
 */
#include "Dom/JsonObject.h"

#include "JsonDocument.h"

FJsonObject::FJsonObject(TSharedPtr<const FJsonDocument> InDocument, const void* InNode)
	: Document(std::move(InDocument)), Node(InNode)
{
}

TSharedPtr<FJsonValue> FJsonObject::TryGetField(const FString& FieldName) const
{
	// A default-constructed object has no node and answers as one without keys.
	if (!Node)
	{
		return nullptr;
	}
	const FJsonNode& Object = *static_cast<const FJsonNode*>(Node);
	const FJsonNode* Match = nullptr;
	for (const auto& [Key, Value] : Object.items())
	{
		if (Key == FieldName.View())
		{
			Match = &Value;
			break;
		}
		// Remembers the first inexact match but keeps scanning: with keys "ID" and "id", looking
		// up "id" first notes "ID", then the exact key replaces it.
		if (!Match && EqualsIgnoreAsciiCase(Key, FieldName.View()))
		{
			Match = &Value;
		}
	}
	return Match ? MakeShared<FJsonValue>(Document, Match) : nullptr;
}

bool FJsonObject::TryGetStringField(const FString& FieldName, FString& OutString) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field && Field->TryGetString(OutString);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int32& OutNumber) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	return Field && Field->TryGetNumber(OutNumber);
}

bool FJsonObject::TryGetArrayField(const FString& FieldName, TArray<TSharedPtr<FJsonValue>>& OutArray) const
{
	const TSharedPtr<FJsonValue> Field = TryGetField(FieldName);
	OutArray = Field ? Field->AsArray() : TArray<TSharedPtr<FJsonValue>>();
	return Field && Field->Type() == EJson::Array;
}
