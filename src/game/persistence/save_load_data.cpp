// The game-data file: a checked header around a cereal portable binary archive. Every list and
// text length read from a file is bounded before anything is allocated for it, and flags must be
// 0 or 1, so a hostile file is refused instead of exhausting memory or reading a bad bool.
#include "game/persistence/save_load_data.h"

#include <cereal/archives/portable_binary.hpp>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/preference_store.h"

namespace {
constexpr char kMagic[4] = {'Q', 'M', 'G', 'D'};
constexpr size_t kHeaderSize = 24;          // magic, u32 version, u64 payload length, u64 checksum
constexpr uint64_t kMaxPayload = 1u << 20;  // the default tree is well under a kilobyte
constexpr cereal::size_type kMaxEntries = 4096;
constexpr cereal::size_type kMaxText = 4096;

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void PutLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t GetLE(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)]))
             << (8 * i);
    return v;
}

template <class A>
void Flag(A& ar, bool& b) {
    uint8_t v = b ? 1 : 0;
    ar(v);
    if constexpr (A::is_loading::value) {
        if (v > 1) throw cereal::Exception("a flag holds " + std::to_string(v));
        b = v == 1;
    }
}

template <class A>
void Text(A& ar, std::string& s) {
    cereal::size_type n = s.size();
    ar(cereal::make_size_tag(n));
    if constexpr (A::is_loading::value) {
        if (n > kMaxText) throw cereal::Exception("a text of " + std::to_string(n) + " bytes");
        s.resize(static_cast<size_t>(n));
    }
    ar(cereal::binary_data(s.data(), static_cast<size_t>(n)));
}

template <class A, class T>
void List(A& ar, std::vector<T>& v) {
    cereal::size_type n = v.size();
    ar(cereal::make_size_tag(n));
    if constexpr (A::is_loading::value) {
        if (n > kMaxEntries) throw cereal::Exception("a list of " + std::to_string(n) + " entries");
        v.assign(static_cast<size_t>(n), T{});
    }
    for (T& e : v) ar(e);
}
}  // namespace

// cereal finds these by argument-dependent lookup; fields go in declaration order.
template <class A>
void serialize(A& ar, PlayerData& d) {
    ar(d.PlayerCoins);
}
template <class A>
void serialize(A& ar, CharacterData& d) {
    ar(d.CurrentCharacter);
}
template <class A>
void serialize(A& ar, WeaponSelectionData& d) {
    Text(ar, d.Name);
    Flag(ar, d.unlock);
}
template <class A>
void serialize(A& ar, WeaponCategoriesData& d) {
    List(ar, d.Weapon);
}
template <class A>
void serialize(A& ar, WeaponData& d) {
    ar(d.CurrentLightWeapon, d.CurrentHeavyWeapon, d.CurrentRangedWeapon);
    List(ar, d.m_Weapons);
}
template <class A>
void serialize(A& ar, LevelData& d) {
    Text(ar, d.LevelSceneName);
    Flag(ar, d.Unlock);
}
template <class A>
void serialize(A& ar, EpisodeData& d) {
    ar(d.EpisodeTotalLevel);
    Flag(ar, d.Unlock);
    List(ar, d.m_LevelData);
}
template <class A>
void serialize(A& ar, GameData& d) {
    ar(d.m_PlayerData, d.m_CharacterData, d.m_WeaponData, d.CurrentEpisode, d.CurrentLevel);
    List(ar, d.m_EpisodeData);
}

std::string SaveLoadData::FilePath() {
    std::string folder;
    if (World* w = World::CurrentOrNull()) folder = w->application().persistentDataPath;
    if (folder.empty()) folder = Application::DefaultDataPath();
    return folder + "/" + std::string(fileName);
}

bool SaveLoadData::FileCheck() {
    std::error_code ec;
    return std::filesystem::exists(FilePath(), ec);
}

std::string SaveLoadData::Encode(const GameData& data) {
    std::ostringstream payloadStream;
    {
        cereal::PortableBinaryOutputArchive ar(payloadStream);
        ar(data);
    }
    const std::string payload = std::move(payloadStream).str();
    std::string out;
    out.reserve(kHeaderSize + payload.size());
    out.append(kMagic, sizeof kMagic);
    PutLE(out, kFormatVersion, 4);
    PutLE(out, payload.size(), 8);
    PutLE(out, Fnv1a64(payload), 8);
    out += payload;
    return out;
}

std::optional<GameData> SaveLoadData::Decode(std::string_view bytes, std::string* error,
                                             LoadFault* fault) {
    if (fault) *fault = LoadFault::None;
    auto refuse = [&](std::string why) -> std::optional<GameData> {
        if (error) *error = std::move(why);
        if (fault && *fault == LoadFault::None) *fault = LoadFault::Damaged;
        return std::nullopt;
    };
    if (bytes.empty()) return refuse("the file is empty");
    if (bytes.size() < kHeaderSize)
        return refuse(fmt::format("truncated: {} bytes, shorter than the {}-byte header",
                                  bytes.size(), kHeaderSize));
    if (bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return refuse("not a game data file (unknown magic bytes)");
    const uint64_t length = GetLE(bytes, 8, 8);
    if (length > kMaxPayload)
        return refuse(fmt::format("the header claims a payload of {} bytes", length));
    const size_t present = bytes.size() - kHeaderSize;
    if (present < length)
        return refuse(fmt::format("truncated: the payload should be {} bytes, {} are present",
                                  length, present));
    if (present > length)
        return refuse(fmt::format("{} unexpected bytes after the payload", present - length));
    const std::string_view payload = bytes.substr(kHeaderSize);
    if (Fnv1a64(payload) != GetLE(bytes, 16, 8))
        return refuse("checksum mismatch (the payload is damaged)");
    const uint64_t version = GetLE(bytes, 4, 4);
    // Checked after the checksum: only a whole file from a newer build is kept as one.
    if (version > kFormatVersion && fault) *fault = LoadFault::Newer;
    if (version != kFormatVersion)
        return refuse(fmt::format("format version {} is not supported (this build reads {})",
                                  version, kFormatVersion));

    GameData data;
    try {
        std::istringstream in{std::string(payload)};
        cereal::PortableBinaryInputArchive ar(in);
        ar(data);
        if (in.peek() != std::char_traits<char>::eof())
            return refuse("the payload has bytes after the tree");
    } catch (const std::exception& e) {
        return refuse(fmt::format("the payload cannot be decoded: {}", e.what()));
    }
    return data;
}

bool SaveLoadData::SaveData(const GameData& data) {
    const std::string path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string error;
    auto commitPreferences = [] {
        if (PreferenceStore* prefs = PreferenceStore::Current()) prefs->Commit();
    };
    // A full disk or a read-only folder fails every save alike: said once, and once more when
    // saving works again.
    static bool failing = false;
    if (WriteFileAtomically(path, Encode(data), &error, commitPreferences)) {
        if (failing) Log::Info("Game data file '{}' is saved again", path);
        failing = false;
        return true;
    }
    if (!failing)
        Log::Error(
            "Game data file '{}' was not saved: {}; the game goes on and tries again at the "
            "next save",
            path, error);
    failing = true;
    return false;
}

std::optional<GameData> SaveLoadData::LoadData(LoadFault* fault) {
    LoadFault none;
    if (!fault) fault = &none;
    *fault = LoadFault::None;
    if (!FileCheck()) {
        *fault = LoadFault::Missing;
        Log::Error("No File Found");
        return std::nullopt;
    }
    const std::string path = FilePath();
    std::string error;
    int err = 0;
    auto bytes = ReadFileLimited(path, kHeaderSize + kMaxPayload, &error, &err);
    if (!bytes) {
        // Open and read errors say nothing about the bytes; anything else (a FIFO, a folder, a
        // file far too big) is not a game-data file, so it counts as damaged.
        *fault = err != 0 ? LoadFault::Unreadable : LoadFault::Damaged;
        Log::Error("Game data file '{}' cannot be read: {}", path, error);
        return std::nullopt;
    }
    auto data = Decode(*bytes, &error, fault);
    if (!data) Log::Error("Game data file '{}' is unusable: {}", path, error);
    return data;
}
