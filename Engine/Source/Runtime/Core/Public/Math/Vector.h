#pragma once

// A point or extent in three dimensions, in engine units.
struct FVector
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;

	constexpr FVector() = default;
	constexpr FVector(double InX, double InY, double InZ) : X(InX), Y(InY), Z(InZ) {}

	constexpr bool operator==(const FVector& Other) const = default;
};
