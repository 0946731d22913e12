#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// Every int32 is a value a level file may hold. Only Other makes wolves; any other value makes
// sheep, because the flock tests for Other alone.
enum class FlockAgentType : int32_t { Sheep = 0, Other = 1 };

// Indexed by value: the names a level file may write instead of the integer.
inline constexpr std::array<std::string_view, 2> kFlockAgentTypeNames{"Sheep", "Other"};
