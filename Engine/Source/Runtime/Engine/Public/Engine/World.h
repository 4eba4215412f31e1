#pragma once

#include "Containers/Array.h"
#include "Engine/GameInstance.h"
#include "TimerManager.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

class AActor;

// The place where actors live: it spawns them, begins their play, ticks its timers and its actors, and
// deletes destroyed actors at the end of a tick. It owns its actors; deleting the world deletes them.
// Game thread only.
class UWorld : public UObject
{
	DECLARE_CLASS(UWorld, UObject)

public:
	~UWorld() override;

	// Spawns an actor of class T with default parameters. In a world that has begun play the actor's
	// BeginPlay has run when this returns. Null when the world refuses spawning.
	template <class T>
	T* SpawnActor()
	{
		return static_cast<T*>(SpawnActor(T::StaticClass()));
	}
	// As above for a class known at run time; null for a class that is not a concrete actor class.
	AActor* SpawnActor(UClass* Class);

	// Ends the actor (see AActor::Destroy); false when it is not in this world.
	bool DestroyActor(AActor* Actor);

	// Begins play for the world and every actor in it; later spawns begin play at once.
	void BeginPlay();
	bool HasBegunPlay() const { return bBegunPlay; }

	// One frame: time advances, due timers run, then actors that allow ticking tick, then destroyed actors
	// are deleted.
	void Tick(float DeltaSeconds);
	// True when some actor wants per-frame ticks, so frames must keep coming even with nothing else to do.
	bool HasTickingActors() const;

	FTimerManager& GetTimerManager() { return TimerManager; }
	double GetTimeSeconds() const { return TimeSeconds; }
	// The actors in the world, in spawn order; destroyed actors are no longer listed.
	const TArray<AActor*>& GetActors() const { return Actors; }

	// Links the game instance and this world both ways (the engine does this at start-up).
	void SetGameInstance(UGameInstance* NewGameInstance);
	UGameInstance* GetGameInstance() const { return OwningGameInstance; }
	template <class T>
	T* GetGameInstance() const
	{
		return Cast<T>(OwningGameInstance);
	}

	// Makes every later SpawnActor fail, as a world that can place no actor does.
	void SetRefuseActorSpawnsForTesting(bool bRefuse) { bRefuseActorSpawns = bRefuse; }

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

private:
	void DeletePendingActors();

	FTimerManager TimerManager;
	TArray<AActor*> Actors;
	TArray<AActor*> PendingDelete;
	UGameInstance* OwningGameInstance = nullptr;
	double TimeSeconds = 0.0;
	bool bBegunPlay = false;
	bool bRefuseActorSpawns = false;
};
