#pragma once

#include "CoreTypes.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

// Ordered dynamic array. Order is significant everywhere it is used (queues are consumed from the head),
// so every operation keeps the order of the remaining elements.
template <typename ElementType>
class TArray
{
public:
	TArray() = default;
	TArray(std::initializer_list<ElementType> Init) : Data(Init) {}

	int32 Num() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }

	ElementType& operator[](int32 Index) { return Data[static_cast<size_t>(Index)]; }
	const ElementType& operator[](int32 Index) const { return Data[static_cast<size_t>(Index)]; }
	ElementType& Last() { return Data.back(); }
	const ElementType& Last() const { return Data.back(); }
	ElementType* GetData() { return Data.data(); }
	const ElementType* GetData() const { return Data.data(); }

	int32 Add(const ElementType& Item) { Data.push_back(Item); return Num() - 1; }
	int32 Add(ElementType&& Item) { Data.push_back(std::move(Item)); return Num() - 1; }
	template <typename... ArgsType>
	ElementType& Emplace_GetRef(ArgsType&&... Args) { return Data.emplace_back(std::forward<ArgsType>(Args)...); }
	template <typename... ArgsType>
	int32 Emplace(ArgsType&&... Args) { Data.emplace_back(std::forward<ArgsType>(Args)...); return Num() - 1; }
	int32 AddDefaulted() { Data.emplace_back(); return Num() - 1; }
	void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
	void Append(TArray&& Other)
	{
		Data.insert(Data.end(), std::make_move_iterator(Other.Data.begin()), std::make_move_iterator(Other.Data.end()));
	}

	// Removes Count elements from Index; the elements behind move up, keeping their order.
	void RemoveAt(int32 Index, int32 Count = 1)
	{
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
	}

	// Destroys every element; with no slack asked for, the storage is released too.
	void Empty(int32 Slack = 0)
	{
		if (Slack == 0)
		{
			std::vector<ElementType>().swap(Data);
		}
		else
		{
			Data.clear();
			Data.reserve(static_cast<size_t>(Slack));
		}
	}
	// Destroys every element and keeps the storage.
	void Reset() { Data.clear(); }
	void Reserve(int32 Number) { Data.reserve(static_cast<size_t>(Number)); }
	void SetNum(int32 NewNum) { Data.resize(static_cast<size_t>(NewNum)); }
	void SetNumUninitialized(int32 NewNum) { Data.resize(static_cast<size_t>(NewNum)); }

	bool Contains(const ElementType& Item) const { return std::find(Data.begin(), Data.end(), Item) != Data.end(); }

	void Sort() { std::sort(Data.begin(), Data.end()); }
	template <typename PredicateType>
	void Sort(PredicateType Predicate) { std::sort(Data.begin(), Data.end(), Predicate); }

	bool operator==(const TArray& Other) const = default;

	auto begin() { return Data.begin(); }
	auto end() { return Data.end(); }
	auto begin() const { return Data.begin(); }
	auto end() const { return Data.end(); }

private:
	std::vector<ElementType> Data;
};
