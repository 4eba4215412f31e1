#pragma once

#include "CoreTypes.h"

// A sink that bytes are written into in order, as the engine's archives are. Once a write has failed
// the archive is in error and stays so; later writes are ignored.
class FArchive
{
public:
	virtual ~FArchive() = default;

	virtual void Serialize(void* Data, int64 Num) = 0;

	bool IsError() const { return bError; }
	void SetError() { bError = true; }

protected:
	FArchive() = default;
	FArchive(const FArchive&) = delete;
	FArchive& operator=(const FArchive&) = delete;

private:
	bool bError = false;
};
