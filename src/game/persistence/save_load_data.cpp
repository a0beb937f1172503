// The game-data file: a checked header around a cereal portable binary archive. Every list and
// text length read from a file is bounded before anything is allocated for it, and flags must be
// 0 or 1, so a hostile file is refused instead of exhausting memory or reading a bad bool.
#include "game/persistence/save_load_data.h"

#include <sys/stat.h>

#include <cereal/archives/portable_binary.hpp>

#include <filesystem>
#include <istream>
#include <ostream>
#include <streambuf>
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

namespace {
// What a save and a load use, kept between them: the path, the file's bytes and a tree to read
// into. A win saves and reads the tree back in the frame of its panel; made ready when the
// keeper starts, that frame builds nothing.
struct Kept {
    std::string folder, path;
    std::string bytes;
    GameData read;
};
Kept& TheKept() {
    thread_local Kept kept;
    return kept;
}

const std::string& KeptPath() {
    Kept& k = TheKept();
    const std::string* folder = nullptr;
    if (World* w = World::CurrentOrNull(); w && !w->application().persistentDataPath.empty())
        folder = &w->application().persistentDataPath;
    if (folder && *folder == k.folder && !k.path.empty()) return k.path;
    k.folder = folder ? *folder : Application::DefaultDataPath();
    k.path.assign(k.folder).append("/").append(SaveLoadData::fileName);
    return k.path;
}

// Appends what is written to a string: the archive writes straight into the kept bytes.
class AppendTo : public std::streambuf {
  public:
    explicit AppendTo(std::string& out) : out_(out) {}

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) out_.push_back(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        out_.append(s, static_cast<size_t>(n));
        return n;
    }

  private:
    std::string& out_;
};

// Reads bytes in place, without a copy.
class ReadFrom : public std::streambuf {
  public:
    explicit ReadFrom(std::string_view in) {
        char* p = const_cast<char*>(in.data());  // only ever read
        setg(p, p, p + in.size());
    }
};
}  // namespace

std::string SaveLoadData::FilePath() {
    return KeptPath();
}

bool SaveLoadData::FileCheck() {
    struct stat st {};
    return ::stat(KeptPath().c_str(), &st) == 0;
}

void SaveLoadData::Prepare(const GameData& data) {
    Kept& k = TheKept();
    PrepareAtomicWrite(KeptPath());
    EncodeInto(data, k.bytes);
    k.read = data;
}

std::string SaveLoadData::Encode(const GameData& data) {
    std::string out;
    EncodeInto(data, out);
    return out;
}

void SaveLoadData::EncodeInto(const GameData& data, std::string& out) {
    // The header goes first with its length and checksum filled in once the payload is there.
    out.clear();
    out.append(kMagic, sizeof kMagic);
    PutLE(out, kFormatVersion, 4);
    out.append(kHeaderSize - out.size(), '\0');
    {
        AppendTo sink(out);
        std::ostream stream(&sink);
        cereal::PortableBinaryOutputArchive ar(stream);
        ar(data);
    }
    const std::string_view payload = std::string_view(out).substr(kHeaderSize);
    const uint64_t length = payload.size(), checksum = Fnv1a64(payload);
    for (int i = 0; i < 8; ++i) {
        out[8 + static_cast<size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
        out[16 + static_cast<size_t>(i)] = static_cast<char>((checksum >> (8 * i)) & 0xff);
    }
}

std::optional<GameData> SaveLoadData::Decode(std::string_view bytes, std::string* error,
                                             LoadFault* fault) {
    GameData data;
    if (!DecodeInto(bytes, data, error, fault)) return std::nullopt;
    return data;
}

bool SaveLoadData::DecodeInto(std::string_view bytes, GameData& data, std::string* error,
                              LoadFault* fault) {
    if (fault) *fault = LoadFault::None;
    auto refuse = [&](std::string why) {
        if (error) *error = std::move(why);
        if (fault && *fault == LoadFault::None) *fault = LoadFault::Damaged;
        return false;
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

    try {
        // Lists and texts are read into the room `data` already has.
        ReadFrom source(payload);
        std::istream in(&source);
        cereal::PortableBinaryInputArchive ar(in);
        ar(data);
        if (in.peek() != std::char_traits<char>::eof())
            return refuse("the payload has bytes after the tree");
    } catch (const std::exception& e) {
        return refuse(fmt::format("the payload cannot be decoded: {}", e.what()));
    }
    return true;
}

bool SaveLoadData::SaveData(const GameData& data) {
    const std::string& path = KeptPath();
    Kept& k = TheKept();
    if (struct stat st{}; ::stat(k.folder.c_str(), &st) != 0) {
        std::error_code ec;
        std::filesystem::create_directories(k.folder, ec);  // the write reports a failure
    }
    std::string error;
    auto commitPreferences = [] {
        if (PreferenceStore* prefs = PreferenceStore::Current()) prefs->Commit();
    };
    // A full disk or a read-only folder fails every save alike: said once, and once more when
    // saving works again.
    static bool failing = false;
    EncodeInto(data, k.bytes);
    if (WriteFileAtomically(path, k.bytes, &error, commitPreferences)) {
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
    GameData data;
    if (!LoadInto(data, fault)) return std::nullopt;
    return data;
}

bool SaveLoadData::LoadInto(GameData& into, LoadFault* fault) {
    LoadFault none;
    if (!fault) fault = &none;
    *fault = LoadFault::None;
    if (!FileCheck()) {
        *fault = LoadFault::Missing;
        Log::Error("No File Found");
        return false;
    }
    const std::string& path = KeptPath();
    Kept& k = TheKept();
    std::string error;
    int err = 0;
    if (!ReadFileLimitedInto(path, kHeaderSize + kMaxPayload, k.bytes, &error, &err)) {
        // Open and read errors say nothing about the bytes; anything else (a FIFO, a folder, a
        // file far too big) is not a game-data file, so it counts as damaged.
        *fault = err != 0 ? LoadFault::Unreadable : LoadFault::Damaged;
        Log::Error("Game data file '{}' cannot be read: {}", path, error);
        return false;
    }
    // Read into the kept tree, which then trades places with `into`: what `into` held (and its
    // room) is the next read's.
    if (!DecodeInto(k.bytes, k.read, &error, fault)) {
        Log::Error("Game data file '{}' is unusable: {}", path, error);
        return false;
    }
    std::swap(into, k.read);
    return true;
}
