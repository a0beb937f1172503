// Fuzzes the game-data file reader. Random bytes almost never pass the header's checksum, so the
// first byte of an input picks what the rest is: a whole file (even), or a payload that gets a
// valid header around it (odd) and so reaches the archive decoder. Whatever decodes must encode
// and decode back to the same tree.
//
//   fuzz_game_data --write-seeds=DIR   writes seed inputs made from real trees into DIR and exits
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "game/persistence/save_load_data.h"

namespace {

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_game_data: %s: %s\n", what, detail.c_str());
    std::abort();
}

// The same header SaveLoadData::Encode writes, around any payload.
std::string WithHeader(std::string_view payload) {
    const std::string real = SaveLoadData::Encode(GameData());
    std::string out = real.substr(0, 8);  // magic and version
    const uint64_t length = payload.size();
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : payload) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((hash >> (8 * i)) & 0xff));
    out += payload;
    return out;
}

void WriteSeeds(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    GameData rich;
    rich.m_PlayerData.PlayerCoins = 123456;
    rich.m_CharacterData.CurrentCharacter = 2;
    rich.m_WeaponData.CurrentHeavyWeapon = 3;
    rich.m_WeaponData.m_Weapons.emplace_back(3);
    rich.m_EpisodeData.emplace_back(3, false);
    rich.m_EpisodeData.back().m_LevelData[1].LevelSceneName = "Level12";
    GameData empty;
    empty.m_WeaponData.m_Weapons.clear();
    empty.m_EpisodeData.clear();
    const std::pair<const char*, const GameData*> trees[] = {
        {"default", nullptr}, {"rich", &rich}, {"empty", &empty}};
    for (auto [name, tree] : trees) {
        const std::string file = SaveLoadData::Encode(tree ? *tree : GameData());
        std::ofstream(dir / (std::string(name) + ".file"), std::ios::binary) << '\0' << file;
        std::ofstream(dir / (std::string(name) + ".payload"), std::ios::binary)
            << '\1' << file.substr(24);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    constexpr std::string_view flag = "--write-seeds=";
    for (int i = 1; i < *argc; ++i) {
        const std::string_view arg = (*argv)[i];
        if (arg.substr(0, flag.size()) == flag) {
            WriteSeeds(std::string(arg.substr(flag.size())));
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const std::string file = bytes[0] & 1 ? WithHeader(rest) : std::string(rest);

    std::string error;
    auto data = SaveLoadData::Decode(file, &error);
    if (!data) {
        if (error.empty()) Fail("refused without a reason", "");
        return 0;
    }
    const std::string again = SaveLoadData::Encode(*data);
    std::string againError;
    auto back = SaveLoadData::Decode(again, &againError);
    if (!back) Fail("a tree it decoded does not decode once encoded", againError);
    if (!(*back == *data)) Fail("the round trip changed the tree", "");
    if (SaveLoadData::Encode(*back) != again) Fail("encoding the same tree twice differs", "");
    return 0;
}
