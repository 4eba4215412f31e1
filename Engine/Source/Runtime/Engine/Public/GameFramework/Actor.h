#pragma once

#include "Containers/Array.h"
#include "UObject/Object.h"

class FTimerManager;
class UActorComponent;
class USceneComponent;
class UWorld;

// An object placed in a world. The world spawns it (its outer is the world), begins its play, ticks it
// when it allows ticking, and deletes it after it has been destroyed. The actor owns the components it
// makes as default subobjects.
class AActor : public UObject
{
	DECLARE_CLASS(AActor, UObject)

public:
	~AActor() override;

	// Runs once when play begins for the actor: at spawn in a world that has begun play, else when the
	// world begins play.
	virtual void BeginPlay();
	// Runs once per world tick while play goes on, for actors whose PrimaryActorTick allows it.
	virtual void Tick(float DeltaSeconds);
	// Runs once, at the start of Destroy.
	virtual void Destroyed();

	// Ends the actor, once: Destroyed(), its timers and its components' timers cleared, weak pointers to it
	// empty at once, out of the world's actors. The object itself stays readable until the world deletes
	// it at the end of its current (or next) tick. True when the actor is now being destroyed (or already
	// was); false for an actor that is in no world.
	bool Destroy();

	UWorld* GetWorld() const override;
	// The timers of the actor's world; the actor must be in a world.
	FTimerManager& GetWorldTimerManager() const;

	struct FActorTickFunction
	{
		bool bCanEverTick = false;
		bool bStartWithTickEnabled = true;
	};
	FActorTickFunction PrimaryActorTick;
	bool IsActorTickEnabled() const { return PrimaryActorTick.bCanEverTick && PrimaryActorTick.bStartWithTickEnabled; }

	// Makes a component of class T under this actor with the given name, owned by the actor. Meant for
	// constructors, so every actor of a class, its default object included, has its own.
	template <class T>
	T* CreateDefaultSubobject(const FString& Name)
	{
		return static_cast<T*>(CreateComponentSubobject(T::StaticClass(), Name));
	}

	void SetRootComponent(USceneComponent* NewRootComponent) { RootComponent = NewRootComponent; }
	USceneComponent* GetRootComponent() const { return RootComponent; }
	// The components this actor owns, in the order they were made.
	const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }

	bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
	bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }

private:
	friend class UWorld;

	UActorComponent* CreateComponentSubobject(UClass* ComponentClass, const FString& Name);

	USceneComponent* RootComponent = nullptr;
	TArray<UActorComponent*> OwnedComponents;
	bool bActorHasBegunPlay = false;
	bool bActorIsBeingDestroyed = false;
};
