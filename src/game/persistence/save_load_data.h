// Reads and writes the game-data file "Quillmoor.Data" in the application's data folder.
//
// Layout: a 24-byte header (magic "QMGD", format version, payload length, FNV-1a-64 of the
// payload; integers little-endian) followed by a cereal portable binary archive of the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/game_data.h"

class SaveLoadData {
  public:
    static constexpr std::string_view fileName = "Quillmoor.Data";
    static constexpr uint32_t kFormatVersion = 1;

    // Replaces the file atomically (a crash mid-save keeps the old one), creating the data folder
    // if it is missing. False, with a log line, when it could not be written.
    // The preference store's pending batch is committed in the same step, right before the new
    // file takes the old one's place, so a reward's cash and coins land together.
    static bool SaveData(const GameData& data);
    // Why a load gave no tree: the keeper sets aside only a file that is really damaged; one it
    // cannot read now (permissions, a passing I/O error) or one from a newer build stays as it is.
    enum class LoadFault { None, Missing, Unreadable, Damaged, Newer };
    // The tree in the file; none, with a log line naming the file and the fault, when the file is
    // missing ("No File Found"), unreadable, damaged, not ours or from a newer version.
    static std::optional<GameData> LoadData(LoadFault* fault = nullptr);
    // The same into `into`, which is left as it was when there is no tree to give.
    static bool LoadInto(GameData& into, LoadFault* fault = nullptr);
    // Makes ready what a save and a load of a tree like `data` use (the path, room for the
    // file's bytes and for a tree read back), so that saving in the middle of play allocates
    // nothing. The keeper calls it when it starts.
    static void Prepare(const GameData& data);
    static bool FileCheck();
    // <persistent data folder>/Quillmoor.Data
    static std::string FilePath();

    // The file's bytes for a tree, and back; Decode explains a refusal in `error`.
    static std::string Encode(const GameData& data);
    static void EncodeInto(const GameData& data, std::string& out);
    static std::optional<GameData> Decode(std::string_view bytes, std::string* error,
                                          LoadFault* fault = nullptr);
    // Decodes into `data`, reusing its room; on a refusal `data` is left half-read.
    static bool DecodeInto(std::string_view bytes, GameData& data, std::string* error,
                           LoadFault* fault = nullptr);
};
