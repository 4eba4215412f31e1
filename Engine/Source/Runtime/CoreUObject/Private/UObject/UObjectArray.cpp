/*
 * Hands out object slots and reuses freed ones, the last freed first. Serial numbers tell a slot's
 * successive occupants apart.
 */
#include "UObjectArray.h"

FUObjectArray& FUObjectArray::Get()
{
	static FUObjectArray Instance;
	return Instance;
}

int32 FUObjectArray::Allocate(UObject* Object)
{
	int32 Index;
	if (!FreeSlots.empty())
	{
		Index = FreeSlots.back();
		FreeSlots.pop_back();
	}
	else
	{
		Index = static_cast<int32>(Slots.size());
		Slots.emplace_back();
	}
	FSlot& Slot = Slots[static_cast<size_t>(Index)];
	Slot.Object = Object;
	// Both Allocate and Free count up: a slot's first object has serial 1, freeing makes it 2 and
	// the next object gets 3, so a weak pointer holding 1 no longer matches.
	++Slot.SerialNumber;
	return Index;
}

void FUObjectArray::Free(int32 Index)
{
	FSlot& Slot = Slots[static_cast<size_t>(Index)];
	Slot.Object = nullptr;
	++Slot.SerialNumber;
	FreeSlots.push_back(Index);
}

UObject* FUObjectArray::Resolve(int32 Index, int32 SerialNumber) const
{
	if (Index < 0 || static_cast<size_t>(Index) >= Slots.size())
	{
		return nullptr;
	}
	const FSlot& Slot = Slots[static_cast<size_t>(Index)];
	return Slot.SerialNumber == SerialNumber ? Slot.Object : nullptr;
}
