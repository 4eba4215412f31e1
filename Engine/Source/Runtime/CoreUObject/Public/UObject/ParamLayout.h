#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// The layout of a parameter block: each parameter in declaration order at the next offset its alignment
// allows, as a struct of those members would be laid out. Registration, native entries and event raisers
// all use this one layout, so a block built by a caller matches what the function reads.
template <typename... ParamTypes>
struct TParamLayout
{
	static constexpr size_t Count = sizeof...(ParamTypes);
	static constexpr size_t Alignment = std::max({size_t(1), alignof(ParamTypes)...});

	static constexpr std::array<size_t, Count + 1> Compute()
	{
		std::array<size_t, Count + 1> Result{};
		size_t Offset = 0;
		size_t Index = 0;
		((Offset = (Offset + alignof(ParamTypes) - 1) / alignof(ParamTypes) * alignof(ParamTypes),
			 Result[Index++] = Offset, Offset += sizeof(ParamTypes)),
			...);
		Result[Count] = (Offset + Alignment - 1) / Alignment * Alignment;
		return Result;
	}

	static constexpr std::array<size_t, Count + 1> Offsets = Compute();
	static constexpr size_t Size = Offsets[Count];
};

// A parameter block holding the given values, for raising an event with arguments.
template <typename... ParamTypes>
class TParamBlock
{
public:
	using Layout = TParamLayout<ParamTypes...>;

	explicit TParamBlock(const ParamTypes&... Values)
	{
		Construct(std::index_sequence_for<ParamTypes...>{}, Values...);
	}
	~TParamBlock() { Destruct(std::index_sequence_for<ParamTypes...>{}); }
	TParamBlock(const TParamBlock&) = delete;
	TParamBlock& operator=(const TParamBlock&) = delete;

	void* GetData() { return Storage; }

private:
	template <size_t... Indices>
	void Construct(std::index_sequence<Indices...>, const ParamTypes&... Values)
	{
		(::new (Storage + Layout::Offsets[Indices]) ParamTypes(Values), ...);
	}
	template <size_t... Indices>
	void Destruct(std::index_sequence<Indices...>)
	{
		(std::launder(reinterpret_cast<ParamTypes*>(Storage + Layout::Offsets[Indices]))->~ParamTypes(), ...);
	}

	alignas(Layout::Alignment) unsigned char Storage[Layout::Size > 0 ? Layout::Size : 1];
};
