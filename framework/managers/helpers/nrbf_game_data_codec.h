#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/managers/game_data.h"
#include "framework/managers/helpers/game_data_decode_result.h"

namespace VelmoEngine::Scripts::Managers::Helpers {

// The save file's encoding: one GameData record as an MS-NRBF stream, laid out as a standard
// serializer of that format lays it out (root object 1, library 2, the list 3, its item array 4,
// names from 5; the list's capacity grows 0, 4, 8, 16... and its version counts the additions).
//
// The reader is strict, as the format's security advice asks: it names no types to load, keeps
// no recursion, checks every length and count against the bytes that remain and accepts only
// this record's shape. It reads the whole input; bytes after the end record are an error.
class NrbfGameDataCodec {
public:
    static constexpr std::string_view DefaultLibraryName =
        "Herding, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view ClassName = "VelmoEngine.Scripts.Managers.GameData";
    static constexpr std::string_view ListClassName =
        "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    static std::string Encode(const GameData& data, std::string_view libraryName = DefaultLibraryName);
    // Any library name is accepted: it only tells which program wrote the file.
    static GameDataDecodeResult Decode(std::string_view bytes);

    // The capacity of a list that grew to `count` names one addition at a time.
    static int32_t ListCapacityFor(std::size_t count);
};

}  // namespace VelmoEngine::Scripts::Managers::Helpers
