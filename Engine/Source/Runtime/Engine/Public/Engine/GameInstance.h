#pragma once

#include "UObject/Object.h"

class UWorld;

// The one object that lives for the whole run. The engine makes it of the configured class, links it to
// the world, calls Init once after start-up and Shutdown once at exit. The base's Init and Shutdown raise
// the content events ReceiveInit and ReceiveShutdown, which a subclass that overrides them may skip.
class UGameInstance : public UObject
{
	DECLARE_CLASS(UGameInstance, UObject)

public:
	virtual void Init();
	virtual void Shutdown();

	UWorld* GetWorld() const override { return World; }

private:
	friend class UWorld;

	UWorld* World = nullptr;
};
