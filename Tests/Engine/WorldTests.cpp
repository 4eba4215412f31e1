/*
 * Exercises the life of actors in a world: spawning, beginning play, ticking, destruction and the
 * link to the game instance. The test actors record what happens to them in their own counters and
 * in two file-wide variables: a journal for the order of calls, and a deletion count, since a
 * deleted object can no longer be asked. Each test starts with both cleared and with a new world
 * in which play has not begun.
 */
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "LogCapture.h"
#include "UObject/Registration.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> GWorldJournal;
int32 GDeletedActors = 0;

class AWorldTestActor : public AActor
{
	DECLARE_CLASS(AWorldTestActor, AActor)
public:
	~AWorldTestActor() override { ++GDeletedActors; }

	int32 BeginPlayCalls = 0;
	int32 DestroyedCalls = 0;
	int32 Ticks = 0;
	FTimerHandle Handle;

	void BeginPlay() override
	{
		Super::BeginPlay();
		++BeginPlayCalls;
	}
	void Destroyed() override
	{
		++DestroyedCalls;
		// Calls Destroy again while the actor is already being destroyed; if that started a second
		// round, DestroyedCalls would pass 1.
		Destroy();
		Super::Destroyed();
	}
	void Tick(float DeltaSeconds) override
	{
		Super::Tick(DeltaSeconds);
		++Ticks;
		GWorldJournal.push_back("actor tick");
	}
	void OnTimer() { GWorldJournal.push_back("timer"); }
	// Ends itself from inside one of its own calls, as a finished downloader does, then keeps reading its
	// own members: the object must stay alive until the world deletes it.
	void FinishAndDestroy()
	{
		Destroy();
		GWorldJournal.push_back("still readable: " + std::to_string(BeginPlayCalls));
	}
};

// Differs from its base only in allowing ticks, so a test can spawn one of each and compare their
// Ticks.
class ATickingTestActor : public AWorldTestActor
{
	DECLARE_CLASS(ATickingTestActor, AWorldTestActor)
public:
	ATickingTestActor() { PrimaryActorTick.bCanEverTick = true; }
};
}

IMPLEMENT_PACKAGE(WorldTests, "/Script/WorldTests")
IMPLEMENT_CLASS(AWorldTestActor, "/Script/WorldTests", "WorldTestActor")
void AWorldTestActor::StaticRegisterNatives(FClassBuilder&)
{
}
IMPLEMENT_CLASS(ATickingTestActor, "/Script/WorldTests", "TickingTestActor")
void ATickingTestActor::StaticRegisterNatives(FClassBuilder&)
{
}

class WorldTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Both globals outlive a test, so whatever the previous one left must be cleared first.
		GWorldJournal.clear();
		GDeletedActors = 0;
		World.reset(NewObject<UWorld>());
	}

	// Owned by the fixture, so it outlives the locals of a test body unless the test resets it.
	std::unique_ptr<UWorld> World;
};

TEST_F(WorldTest, SpawnBeginsPlayAtOnceInAPlayingWorldAndOtherwiseWhenPlayBegins)
{
	AWorldTestActor* Early = World->SpawnActor<AWorldTestActor>();
	ASSERT_NE(Early, nullptr);
	EXPECT_EQ(Early->BeginPlayCalls, 0);
	EXPECT_FALSE(Early->HasActorBegunPlay());
	EXPECT_EQ(Early->GetWorld(), World.get());
	EXPECT_EQ(Early->GetOuter(), World.get());

	World->BeginPlay();
	EXPECT_TRUE(World->HasBegunPlay());
	EXPECT_EQ(Early->BeginPlayCalls, 1);

	// This overload takes the class as a value and returns the base type, hence the cast below.
	AActor* Late = World->SpawnActor(AWorldTestActor::StaticClass());
	ASSERT_NE(Late, nullptr);
	EXPECT_TRUE(Late->HasActorBegunPlay());
	EXPECT_EQ(static_cast<AWorldTestActor*>(Late)->BeginPlayCalls, 1) << "BeginPlay must have run when SpawnActor returns";
	World->BeginPlay();
	EXPECT_EQ(Early->BeginPlayCalls, 1) << "play begins once";
	EXPECT_EQ(World->GetActors().Num(), 2);
}

TEST_F(WorldTest, DestroyEndsTheActorOnceAndTheWorldDeletesItAtTheEndOfTheTick)
{
	World->BeginPlay();
	AWorldTestActor* Actor = World->SpawnActor<AWorldTestActor>();
	const TWeakObjectPtr<AWorldTestActor> Weak(Actor);
	ASSERT_TRUE(Weak.IsValid());

	EXPECT_TRUE(Actor->Destroy());
	EXPECT_EQ(Actor->DestroyedCalls, 1) << "Destroyed runs once, even when it calls Destroy itself";
	EXPECT_FALSE(Weak.IsValid()) << "a weak pointer to a destroyed actor must be empty at once";
	EXPECT_EQ(Weak.Get(), nullptr);
	EXPECT_FALSE(World->GetActors().Contains(Actor));
	EXPECT_EQ(GDeletedActors, 0) << "deleted inside Destroy";

	// The raw pointer is still usable here because deletion waits for the tick below; a repeated
	// Destroy also returns true.
	EXPECT_TRUE(Actor->Destroy());
	EXPECT_EQ(Actor->DestroyedCalls, 1);

	// A step of zero seconds is enough to have the destroyed actor deleted.
	World->Tick(0.f);
	EXPECT_EQ(GDeletedActors, 1);
}

TEST_F(WorldTest, ActorDestroyingItselfInItsOwnCallbackStaysReadableUntilTheTickEnds)
{
	World->BeginPlay();
	AWorldTestActor* Actor = World->SpawnActor<AWorldTestActor>();
	// The timer is due after 1 second and the one tick lasts 1 second, so the callback runs inside
	// that tick. The actor was spawned into a playing world, so BeginPlayCalls is 1 when it is
	// read after Destroy.
	World->GetTimerManager().SetTimer(Actor->Handle, Actor, &AWorldTestActor::FinishAndDestroy, 1.f);
	World->Tick(1.f);
	EXPECT_EQ(GWorldJournal, (std::vector<std::string>{"still readable: 1"}));
	EXPECT_EQ(GDeletedActors, 1);
	EXPECT_TRUE(World->GetActors().IsEmpty());
}

TEST_F(WorldTest, RefusingWorldGivesNoActorAndSaysWhy)
{
	World->BeginPlay();
	FLogCapture Log;
	World->SetRefuseActorSpawnsForTesting(true);
	EXPECT_EQ(World->SpawnActor<AWorldTestActor>(), nullptr);
	// Counted before the next two refusals, so that messages from those cannot change the number.
	EXPECT_EQ(Log.MessagesContaining("SpawnActor failed").size(), 1u);
	EXPECT_EQ(World->SpawnActor(UGameInstance::StaticClass()), nullptr) << "not an actor class";
	EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
	EXPECT_TRUE(World->GetActors().IsEmpty());

	World->SetRefuseActorSpawnsForTesting(false);
	EXPECT_NE(World->SpawnActor<AWorldTestActor>(), nullptr);
}

TEST_F(WorldTest, TickRunsTimersThenTicksOnlyActorsThatAllowIt)
{
	World->BeginPlay();
	AWorldTestActor* Quiet = World->SpawnActor<AWorldTestActor>();
	ATickingTestActor* Ticking = World->SpawnActor<ATickingTestActor>();
	EXPECT_TRUE(World->HasTickingActors());
	World->GetTimerManager().SetTimer(Quiet->Handle, Quiet, &AWorldTestActor::OnTimer, 0.5f);

	// The first step reaches the 0.5 second timer, giving "timer" and then "actor tick"; the
	// second adds only "actor tick", as the timer does not repeat. The steps sum to exactly 0.75,
	// since 0.5 and 0.25 have exact binary forms.
	World->Tick(0.5f);
	World->Tick(0.25f);
	EXPECT_EQ(GWorldJournal, (std::vector<std::string>{"timer", "actor tick", "actor tick"}));
	EXPECT_EQ(Quiet->Ticks, 0) << "an actor whose tick is not allowed was ticked";
	EXPECT_EQ(Ticking->Ticks, 2);
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 0.75);

	// No tick follows, so the world must stop counting the actor at Destroy, not at its deletion.
	Ticking->Destroy();
	EXPECT_FALSE(World->HasTickingActors());
}

TEST_F(WorldTest, GameInstanceAndWorldKnowEachOther)
{
	std::unique_ptr<UGameInstance> GameInstance(NewObject<UGameInstance>());
	World->SetGameInstance(GameInstance.get());
	EXPECT_EQ(World->GetGameInstance(), GameInstance.get());
	EXPECT_EQ(World->GetGameInstance<UGameInstance>(), GameInstance.get());
	EXPECT_EQ(GameInstance->GetWorld(), World.get());

	World->BeginPlay();
	AWorldTestActor* Actor = World->SpawnActor<AWorldTestActor>();
	EXPECT_EQ(Actor->GetWorld()->GetGameInstance(), GameInstance.get());

	// Deletes the world while the game instance still lives, so that the link back can be checked
	// for being cleared.
	World.reset();
	EXPECT_EQ(GameInstance->GetWorld(), nullptr) << "a deleted world must not stay linked";
	EXPECT_EQ(GDeletedActors, 1) << "the world owns its actors";
}
