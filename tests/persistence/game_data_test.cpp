// The game-data file: the default tree, a full round trip, and every way a file can be unusable.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/persistence/save_load_data.h"
#include "support/test_world.h"

namespace {
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Header fields, for forging files that pass the header checks.
constexpr size_t kHeader = 24;
// Overwrites n bytes in place, lowest byte first, and never grows the string, so at + n must lie
// within it and n may be 8 at most. PutLE(b, 4, 2, 4) writes 02 00 00 00 to bytes 4 to 7.
void PutLE(std::string& bytes, size_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
// Makes an edited file pass the header checks again: 64-bit FNV-1a over the payload, then the
// payload length at byte 8 and the hash at byte 16. The first eight bytes stay as they are. The
// string must hold at least the header, or the length would wrap round.
void Reseal(std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = kHeader; i < bytes.size(); ++i) {
        // Without the cast, a signed char of 0x80 or more would be sign-extended and flip the
        // upper bits of the hash too.
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    PutLE(bytes, 8, bytes.size() - kHeader, 8);
    PutLE(bytes, 16, h, 8);
}

// A tree far from the defaults, with the values a format most easily loses: a negative number,
// quotes, an empty name, a zero byte inside a string and an empty list.
GameData Unusual() {
    GameData d;
    d.m_PlayerData = PlayerData(-1234567);
    d.m_CharacterData = CharacterData(3);
    d.m_WeaponData.CurrentLightWeapon = 4;
    d.m_WeaponData.CurrentHeavyWeapon = 1;
    d.m_WeaponData.CurrentRangedWeapon = 2;
    d.m_WeaponData.m_Weapons.emplace_back(3);
    d.m_WeaponData.m_Weapons[0].Weapon[0].unlock = false;
    d.m_WeaponData.m_Weapons[1].Weapon[4].unlock = true;
    d.m_WeaponData.m_Weapons[2].Weapon[1] = WeaponSelectionData(true);
    d.m_WeaponData.m_Weapons[2].Weapon[1].Name = "Axe of \"Quillmoor\"";
    d.m_WeaponData.m_Weapons[2].Weapon[2].Name = "";
    d.CurrentEpisode = 1;
    d.CurrentLevel = 2;
    d.m_EpisodeData[0].Unlock = false;
    d.m_EpisodeData[0].m_LevelData[9].Unlock = true;
    // This reference holds only until the next emplace_back, which may move the list, so the
    // second episode is filled in before the third is added.
    EpisodeData& second = d.m_EpisodeData.emplace_back(3, true);
    second.m_LevelData[0] = LevelData("Harbour", true);
    // The explicit length of 10 keeps the text after the zero byte; built from the bare literal,
    // the string would stop at "nul".
    second.m_LevelData[2] = LevelData(std::string("nul\0inside", 10), false);
    d.m_EpisodeData.emplace_back(0, false);
    return d;
}

TEST(GameDataTree, DefaultsMatchAFreshGame) {
    const GameData d;
    EXPECT_EQ(d.m_PlayerData.PlayerCoins, 0);
    EXPECT_EQ(d.m_CharacterData.CurrentCharacter, 0);
    EXPECT_EQ(d.CurrentEpisode, 0);
    EXPECT_EQ(d.CurrentLevel, 0);
    const WeaponData& w = d.m_WeaponData;
    EXPECT_EQ(w.CurrentLightWeapon + w.CurrentHeavyWeapon + w.CurrentRangedWeapon, 0);
    ASSERT_EQ(w.m_Weapons.size(), 2u);
    for (const WeaponCategoriesData& c : w.m_Weapons) {
        ASSERT_EQ(c.Weapon.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(c.Weapon[i].Name, "Weapon");
            EXPECT_EQ(c.Weapon[i].unlock, i == 0) << "weapon " << i;
        }
    }
    ASSERT_EQ(d.m_EpisodeData.size(), 1u);
    const EpisodeData& e = d.m_EpisodeData[0];
    EXPECT_TRUE(e.Unlock);
    EXPECT_EQ(e.EpisodeTotalLevel, 10);
    ASSERT_EQ(e.m_LevelData.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        // The list index starts at 0 and the scene number at 1, so entry 0 is "Level1" and entry 9
        // is "Level10".
        EXPECT_EQ(e.m_LevelData[i].LevelSceneName, "Level" + std::to_string(i + 1));
        EXPECT_EQ(e.m_LevelData[i].Unlock, i == 0) << "level " << i;
    }
}

class GameDataFileTest : public TestWorld {
  protected:
    std::string path = dataDir / "Quillmoor.Data";
};

TEST_F(GameDataFileTest, EveryFieldReadsBackUnchanged) {
    const GameData written = Unusual();
    // Guards the test itself: if the sample equalled the defaults, a loader that ignored the file
    // would pass.
    ASSERT_NE(written, GameData());
    EXPECT_EQ(SaveLoadData::FilePath(), path);
    ASSERT_TRUE(SaveLoadData::SaveData(written));
    EXPECT_TRUE(SaveLoadData::FileCheck());
    const auto read = SaveLoadData::LoadData();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, written);
}

TEST_F(GameDataFileTest, SavingCreatesAMissingDataFolder) {
    // Three nested folders are missing, so creating just the last one would not be enough.
    world.application().persistentDataPath = dataDir / "not/yet/there";
    ASSERT_TRUE(SaveLoadData::SaveData(GameData()));
    EXPECT_TRUE(SaveLoadData::LoadData().has_value());
}

TEST_F(GameDataFileTest, AMissingFileIsReportedAsSuch) {
    EXPECT_FALSE(SaveLoadData::FileCheck());
    EXPECT_EQ(SaveLoadData::LoadData(), std::nullopt);
    EXPECT_TRUE(log.Has("No File Found"));
}

// One way to spoil a file. apply gets its own copy of a good encoding and returns the bytes to
// write; being a plain function pointer, it takes only lambdas that capture nothing.
struct Damage {
    const char* name;
    std::string (*apply)(std::string good);
    const char* reason;  // part of the log line
};

class DamagedFileTest : public GameDataFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsRefusedWithALineNamingTheFileAndTheFault) {
    const std::string bytes = GetParam().apply(SaveLoadData::Encode(Unusual()));
    WriteBytes(path, bytes);
    EXPECT_EQ(SaveLoadData::LoadData(), std::nullopt);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    EXPECT_EQ(ReadBytes(path), bytes);  // reading never alters the file
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        Damage{"Empty", [](std::string) { return std::string(); }, "empty"},
        Damage{"CutInsideTheHeader", [](std::string b) { return b.substr(0, 10); }, "truncated"},
        Damage{"CutInsideThePayload", [](std::string b) { return b.substr(0, b.size() - 1); },
               "truncated"},
        Damage{"TrailingBytes", [](std::string b) { return b + "tail"; }, "after the payload"},
        Damage{"FlippedPayloadByte",
               [](std::string b) {
                   // The length stays right, so the header agrees with the file size and only the
                   // checksum can notice the flipped bit.
                   b[kHeader + 30] ^= 0x10;
                   return b;
               },
               "checksum"},
        Damage{"RandomBytes",
               [](std::string b) {
                   // A xorshift generator with a fixed seed gives the same bytes on every run. The
                   // seed must not be 0, from which it would never move.
                   uint32_t x = 2463534242u;
                   for (char& c : b) {
                       x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                       c = static_cast<char>(x);
                   }
                   return b;
               },
               "magic"},
        Damage{
            "AnotherFormat",
            [](std::string) { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'); },
            "magic"},
        Damage{"NewerVersion",
               [](std::string b) {
                   // The checksum does not cover the header, so no reseal is needed and the
                   // version alone is at fault.
                   PutLE(b, 4, 2, 4);
                   return b;
               },
               "version 2"},
        // Sealed with a valid checksum, so only the decoder itself can catch these.
        Damage{"SealedButShort",
               [](std::string b) {
                   // Resealing after the cut makes length and checksum match the shorter payload.
                   // Without it, the file would be refused as truncated, before the decoder saw
                   // it.
                   b.resize(b.size() - 8);
                   Reseal(b);
                   return b;
               },
               "cannot be decoded"},
        Damage{"SealedHugeList",
               [](std::string b) {
                   // After the archive's endianness byte come five ints, then the weapon list size.
                   PutLE(b, kHeader + 1 + 5 * 4, 0xffffffffffffull, 8);
                   // The forged count at byte 45 (24 + 1 + 20) is 2^48 - 1 entries, far more than
                   // the payload holds, so the decoder has to refuse it rather than make room for
                   // it.
                   Reseal(b);
                   return b;
               },
               "cannot be decoded"},
        Damage{"SealedBadFlag",
               [](std::string b) {
                   // The first weapon: list size, name size, "Weapon", then its unlock flag.
                   b[kHeader + 1 + 5 * 4 + 8 + 8 + 8 + 6] = 2;
                   // The changed byte is number 75: 45 up to the weapon list, three sizes of 8 and
                   // the 6 letters of the name. A flag of 2 is neither false nor true.
                   Reseal(b);
                   return b;
               },
               "cannot be decoded"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
