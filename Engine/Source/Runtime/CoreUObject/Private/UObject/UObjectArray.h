#pragma once

#include "CoreTypes.h"

#include <vector>

class UObject;

// Every live object has a slot; a slot's serial number changes when its object goes, so a weak pointer
// that remembers index and serial number can tell that its object is gone.
class FUObjectArray
{
public:
	static FUObjectArray& Get();

	int32 Allocate(UObject* Object);
	void Free(int32 Index);
	int32 GetSerialNumber(int32 Index) const { return Slots[static_cast<size_t>(Index)].SerialNumber; }
	// The object in the slot when the serial number still matches, else null.
	UObject* Resolve(int32 Index, int32 SerialNumber) const;

private:
	struct FSlot
	{
		UObject* Object = nullptr;
		int32 SerialNumber = 0;
	};
	std::vector<FSlot> Slots;
	std::vector<int32> FreeSlots;
};
