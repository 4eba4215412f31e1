/*
 * Ties an actor to the world that is its outer and to the components it creates. Destroy hands
 * over to the world, which defers the deletion; the destructor then deletes the components.
 */
#include "GameFramework/Actor.h"

#include "Components/ActorComponent.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

AActor::~AActor()
{
	// Newest first, so a component goes before those created ahead of it.
	for (int32 Index = OwnedComponents.Num() - 1; Index >= 0; --Index)
	{
		delete OwnedComponents[Index];
	}
}

void AActor::BeginPlay()
{
}

void AActor::Tick(float)
{
}

void AActor::Destroyed()
{
}

bool AActor::Destroy()
{
	UWorld* World = GetWorld();
	return World && World->DestroyActor(this);
}

UWorld* AActor::GetWorld() const
{
	return Cast<UWorld>(GetOuter());
}

FTimerManager& AActor::GetWorldTimerManager() const
{
	return GetWorld()->GetTimerManager();
}

UActorComponent* AActor::CreateComponentSubobject(UClass* ComponentClass, const FString& Name)
{
	UActorComponent* Component = NewObject<UActorComponent>(this, ComponentClass, Name, RF_DefaultSubObject);
	if (Component)
	{
		OwnedComponents.Add(Component);
	}
	return Component;
}
