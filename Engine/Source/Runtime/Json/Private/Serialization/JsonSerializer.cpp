/*
 * Turns text into a root object that owns its document, with a second parse for texts refused at
 * first.
 */
#include "Serialization/JsonSerializer.h"

#include "JsonDocument.h"
#include "Serialization/JsonOverflowingNumbers.h"

bool FJsonSerializer::Deserialize(const FString& Text, TSharedPtr<FJsonObject>& OutObject)
{
	OutObject.reset();
	auto Document = std::make_shared<FJsonDocument>();
	Document->Root = FJsonNode::parse(Text.ToStdString(), nullptr, /*allow_exceptions=*/false);
	if (Document->Root.is_discarded())
	{
		Document->Root = FJsonOverflowingNumbers::Parse(Text.View());
	}
	if (!Document->Root.is_object())
	{
		return false;
	}
	// Taken before Document is moved from; the heap-allocated document itself stays put.
	const void* Root = &Document->Root;
	OutObject = MakeShared<FJsonObject>(std::move(Document), Root);
	return true;
}
