#pragma once

#include "CoreTypes.h"

// How attaching a component treats each part of its transform.
enum class EAttachmentRule : uint8
{
	// The component keeps its relative value, which from now on is relative to the new parent.
	KeepRelative,
};

struct FAttachmentTransformRules
{
	EAttachmentRule LocationRule;
	EAttachmentRule RotationRule;
	EAttachmentRule ScaleRule;
	bool bWeldSimulatedBodies;

	constexpr FAttachmentTransformRules(EAttachmentRule InRule, bool bInWeldSimulatedBodies)
		: LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bWeldSimulatedBodies(bInWeldSimulatedBodies)
	{
	}

	// Location, rotation and scale keep their relative values; simulated bodies are not welded.
	static const FAttachmentTransformRules KeepRelativeTransform;
};

inline const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{EAttachmentRule::KeepRelative, false};
