#pragma once

#include "GameFramework/Actor.h"

// The actor that draws a player's heads-up display. Transient and not placeable in a level.
class AHUD : public AActor
{
	DECLARE_CLASS(AHUD, AActor)
};
