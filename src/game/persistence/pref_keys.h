// Every preference key the game stores, spelled exactly as the store holds them, and the integer
// accessors game code uses. All keys are integers that read 0 until written.
#pragma once

namespace PrefKeys {
inline constexpr const char* kActivity = "Activity";        // the level the gameplay scene plays
inline constexpr const char* kUnlockLevel = "UnlockLevel";  // highest unlocked level number
inline constexpr const char* kTotalLevels = "TotalLevels";  // 0 until level selection was shown
inline constexpr const char* kCash = "Cash";                // the cash balance, may be negative
inline constexpr const char* kCharacter = "Character";      // index of the selected character
inline constexpr const char* kNerith = "Nerith";            // 1 once Nerith was bought
inline constexpr const char* kNewGame = "NewGame";          // first-run marker
inline constexpr const char* kEnironmentIndex = "EnironmentIndex";  // spelled so on devices
inline constexpr const char* kAdsStatus = "AdsStatus";
inline constexpr const char* kBanner = "banner";              // banner kind code
inline constexpr const char* kAdspurchased = "adspurchased";  // 1: no more interstitials
inline constexpr const char* kAmazonAds = "AmazonAds";        // the rating pop-up's store flag
inline constexpr const char* kPOP = "POP";                    // rating pop-up bookkeeping
inline constexpr const char* kMGRU = "MGRU";
// The player's settings and looks; absent until first changed (read with GetPrefOr).
inline constexpr const char* kOutfit = "Outfit";                        // outfit index worn
inline constexpr const char* kSoundVolume = "SoundVolume";              // percent, 0..100
inline constexpr const char* kMusicVolume = "MusicVolume";              // percent, 0..100
inline constexpr const char* kCameraSensitivity = "CameraSensitivity";  // percent, 25..200
inline constexpr const char* kInvertCamera = "InvertCamera";            // 1: vertical inverted
}  // namespace PrefKeys

// Through PreferenceStore::Current(); with no store a key reads 0 and writes are dropped.
int GetPref(const char* key);
// The stored value, or `fallback` when the key was never written.
int GetPrefOr(const char* key, int fallback);
void SetPref(const char* key, int value);
