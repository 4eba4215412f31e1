#pragma once

#include "Components/SceneComponent.h"

// A capsule-shaped scene component, the usual root of a pawn.
class UCapsuleComponent : public USceneComponent
{
	DECLARE_CLASS(UCapsuleComponent, USceneComponent)
};
