/*
 * Finds an enumerator's name by linear search; where two entries share a value, the first wins.
 */
#include "UObject/Enum.h"

FString UEnum::GetNameByValue(int64 Value) const
{
	for (const FEntry& Entry : Entries)
	{
		if (Entry.Value == Value)
		{
			return Entry.Name;
		}
	}
	return FString();
}
