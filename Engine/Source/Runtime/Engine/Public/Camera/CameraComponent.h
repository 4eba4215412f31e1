#pragma once

#include "Components/SceneComponent.h"

// A scene component that marks a point of view.
class UCameraComponent : public USceneComponent
{
	DECLARE_CLASS(UCameraComponent, USceneComponent)
};
