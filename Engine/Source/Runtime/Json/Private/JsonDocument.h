#pragma once

#include <nlohmann/json.hpp>

// The parsed document behind every FJsonValue and FJsonObject taken from it. Keys keep document order.
struct FJsonDocument
{
	nlohmann::ordered_json Root;
};

using FJsonNode = nlohmann::ordered_json;
