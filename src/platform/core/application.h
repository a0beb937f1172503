// Application services: data folder, quit, version, screen, sleep timeout, opening addresses.
#pragma once

#include <functional>
#include <string>

class Application {
  public:
    std::string persistentDataPath;  // the per-user data folder; created on demand
    std::string version = BRAKKA_VERSION;
    std::string identifier = "com.quillmoor.brakka";
    int screenWidth = 1280;
    int screenHeight = 720;
    int sleepTimeout = -2;  // -1 never sleep, -2 the system setting
    bool headless = true;
    // The system mouse pointer over the window; a touch game may hide it.
    bool cursorVisible = true;
    bool quitRequested = false;

    void Quit() { quitRequested = true; }
    int targetFrameRate() const;
    void SetTargetFrameRate(int fps);

    // Opens an http or https address in the user's browser, started without a shell; anything else
    // is refused with a log line. Returns whether it was handed on.
    bool OpenURL(const std::string& url);
    // Tests and headless runs replace the opener; the default starts xdg-open.
    std::function<void(const std::string&)> urlOpener;

    // The device's own identifier: made once per data folder (random, 32 hex digits) and kept
    // in it, so it stays the same from run to run and says nothing about the player.
    const std::string& DeviceIdentifier();
    std::string deviceIdentifier;  // empty until asked for; tests may set it

    // The current world's application.
    static Application& Current();
    // $XDG_DATA_HOME/brakka, else ~/.local/share/brakka.
    static std::string DefaultDataPath();
};
