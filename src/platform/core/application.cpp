// Application services.
#include "platform/core/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/log.h"
#include "platform/core/world.h"

// Serves program-wide settings: the frame rate, the data folder, the opening of web addresses and
// an identifier for the device. The frame rate calls go straight to the current world's clock, so
// this object holds no copy. OpenURL checks the address before handing it to an opener or a new
// process. DeviceIdentifier tries the cached field, then the data folder's file, then makes a
// random value.
extern char** environ;

int Application::targetFrameRate() const {
    return World::Current().clock().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    World::Current().clock().targetFrameRate = fps;
}

Application& Application::Current() {
    return World::Current().application();
}

// An empty variable counts as unset. With neither set, the result is relative to the working
// directory.
std::string Application::DefaultDataPath() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/brakka";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/brakka";
    return ".brakka";
}

namespace {
bool IsWebAddress(const std::string& url) {
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!scheme || url.size() > 2048) return false;
    // As signed chars, bytes from 0x80 up would be negative and fail the test below; unsigned lets
    // UTF-8 through.
    for (unsigned char ch : url)
        if (ch < 0x21 || ch == 0x7f) return false;  // no spaces or control characters
    return true;
}
}  // namespace

bool Application::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warn("Refused to open '{}': only http and https addresses are opened", url);
        return false;
    }
    Log::Info("Opening {}", url);
    // The replacement comes before the headless test, so a headless run still calls it.
    if (urlOpener) {
        urlOpener(url);
        return true;
    }
    if (headless) return true;
    // Started directly, never through a shell, so the address cannot become a command.
    pid_t pid = 0;
    std::string program = "xdg-open";
    // These point into `program` and `url`, which must both outlive the spawn call.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warn("Could not start xdg-open for {}", url);
        return false;
    }
    return true;
}

const std::string& Application::DeviceIdentifier() {
    if (!deviceIdentifier.empty()) return deviceIdentifier;
    auto wellFormed = [](const std::string& id) {
        if (id.size() != 32) return false;
        for (char c : id)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        return true;
    };
    const std::string path = persistentDataPath.empty() ? "" : persistentDataPath + "/device-id";
    std::error_code ec;
    // 33 bytes are expected, 32 digits and a newline. If the size can't be read, file_size returns
    // the largest value, which fails the limit.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec) &&
        std::filesystem::file_size(path, ec) <= 64) {
        std::ifstream in(path);
        std::string id;
        std::getline(in, id);
        if (wellFormed(id)) return deviceIdentifier = id;
    }
    std::random_device device;
    std::string id;
    // Eight digits per draw, zero-padded (7 gives 00000007), so the length is 32 and wellFormed
    // accepts it on the next run.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", device());
    if (!path.empty()) {
        std::ofstream out(path, std::ios::trunc);
        out << id << "\n";
    }
    return deviceIdentifier = id;
}
