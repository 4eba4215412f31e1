/*
 * Runs the life cycle of actors from spawning to deferred deletion. An actor enters the live list
 * on spawning and moves to the pending list on destruction; its memory is released when the
 * pending list is drained, at the end of Tick or in the destructor. That delay keeps pointers held
 * by a running frame readable, and the garbage mark tells the frame which ones to skip.
 */
#include "Engine/World.h"

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "Logging/LogMacros.h"

namespace
{
DEFINE_LOG_CATEGORY(LogSpawn, Log)
}

UWorld::~UWorld()
{
	// The instance may since have been linked to another world, so its pointer is cleared only if
	// it still names this one.
	if (OwningGameInstance && OwningGameInstance->World == this)
	{
		OwningGameInstance->World = nullptr;
	}
	for (AActor* Actor : Actors)
	{
		Actor->MarkAsGarbage();
		PendingDelete.Add(Actor);
	}
	Actors.Empty();
	DeletePendingActors();
}

AActor* UWorld::SpawnActor(UClass* Class)
{
	if (!Class)
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed because no class was given");
		return nullptr;
	}
	if (!Class->IsChildOf(AActor::StaticClass()) || Class->IsAbstract())
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed because %s is not a concrete actor class", *Class->GetName());
		return nullptr;
	}
	if (bRefuseActorSpawns)
	{
		UE_LOG(LogSpawn, Warning, "SpawnActor failed because the world refuses spawning (%s)", *Class->GetName());
		return nullptr;
	}
	AActor* Actor = NewObject<AActor>(this, Class);
	Actors.Add(Actor);
	if (bBegunPlay)
	{
		Actor->bActorHasBegunPlay = true;
		Actor->BeginPlay();
	}
	return Actor;
}

bool UWorld::DestroyActor(AActor* Actor)
{
	if (!Actor || Actor->GetWorld() != this)
	{
		return false;
	}
	if (Actor->bActorIsBeingDestroyed)
	{
		return true;
	}
	// Set before Destroyed runs, so a nested destroy request from inside it returns true at once
	// instead of starting over.
	Actor->bActorIsBeingDestroyed = true;
	Actor->Destroyed();
	// Clearing after Destroyed also removes timers which that callback set.
	TimerManager.ClearAllTimersForObject(Actor);
	for (UActorComponent* Component : Actor->GetComponents())
	{
		TimerManager.ClearAllTimersForObject(Component);
		Component->MarkAsGarbage();
	}
	Actor->MarkAsGarbage();
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		if (Actors[Index] == Actor)
		{
			Actors.RemoveAt(Index);
			break;
		}
	}
	PendingDelete.Add(Actor);
	return true;
}

void UWorld::BeginPlay()
{
	if (bBegunPlay)
	{
		return;
	}
	bBegunPlay = true;
	// An actor spawned by another's BeginPlay has begun play at its spawn; the walk reaches it and skips it.
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		AActor* Actor = Actors[Index];
		if (!Actor->bActorHasBegunPlay)
		{
			Actor->bActorHasBegunPlay = true;
			Actor->BeginPlay();
		}
	}
}

void UWorld::Tick(float DeltaSeconds)
{
	TimeSeconds += DeltaSeconds;
	TimerManager.Tick(DeltaSeconds);
	if (bBegunPlay)
	{
		// An actor spawned by another's Tick first ticks in the next frame; one destroyed by it is skipped.
		const TArray<AActor*> Ticking = Actors;
		// The copy is taken after timers ran, so an actor spawned by a timer callback can tick in
		// this same frame.
		for (AActor* Actor : Ticking)
		{
			if (!Actor->IsGarbage() && Actor->bActorHasBegunPlay && Actor->IsActorTickEnabled())
			{
				Actor->Tick(DeltaSeconds);
			}
		}
	}
	DeletePendingActors();
}

bool UWorld::HasTickingActors() const
{
	if (!bBegunPlay)
	{
		return false;
	}
	for (const AActor* Actor : Actors)
	{
		if (Actor->IsActorTickEnabled())
		{
			return true;
		}
	}
	return false;
}

void UWorld::SetGameInstance(UGameInstance* NewGameInstance)
{
	if (OwningGameInstance && OwningGameInstance->World == this)
	{
		OwningGameInstance->World = nullptr;
	}
	OwningGameInstance = NewGameInstance;
	if (NewGameInstance)
	{
		NewGameInstance->World = this;
	}
}

void UWorld::DeletePendingActors()
{
	// Taking the list away first means a destructor that queues another actor cannot disturb this
	// walk; the newcomer waits for the next drain.
	TArray<AActor*> Batch = std::move(PendingDelete);
	PendingDelete.Empty();
	for (AActor* Actor : Batch)
	{
		delete Actor;
	}
}
