// The struggle level's handler: the draining bar, the presses, the cracked and whole looks.
#include "game/levels/level11_handler.h"

#include <algorithm>

#include "game/core/activity_manager.h"
#include "game/cutscenes/timeline_manager.h"
#include "game/ui/ui_manager.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_codec.h"
#include "platform/ui/widgets.h"

void Level11Handler::Start() {
    // The struggle button is the only control: the stick and the other buttons go.
    if (UIManager* ui = UIManager::Instance())
        for (const Ref<SceneObject>& c : ui->Controls)
            if (SceneObject* o = c.get()) o->SetActive(false);
}

void Level11Handler::StartPushingBar() {
    StartSequence(PushingBar());
}

TimedSequence Level11Handler::PushingBar() {
    co_await Wait(kFirstTickSeconds);
    // A repeating call rather than a loop here: the drain goes on for as long as the handler lives.
    InvokeRepeating("BarDecreasing", kFirstTickSeconds, kTickSeconds);
}

float Level11Handler::AddFill(float delta) {
    Image* bar = FilligBar.get();
    if (!bar) return 0;
    bar->fillAmount = std::clamp(bar->fillAmount + delta, 0.0f, 1.0f);
    return bar->fillAmount;
}

void Level11Handler::BarDecreasing() {
    if (!FilligBar) return;
    const float fill = AddFill(-kDrain);
    if (fill > 0 || pushing || failed_) return;
    failed_ = true;
    SetCrackTexture(TextureWithoutCrack);
    if (ActivityManager* m = ActivityManager::Instance()) m->CurrentActivityFailed();
}

void Level11Handler::IncreasingBarButton() {
    if (failed_ || !FilligBar) return;
    const float fill = AddFill(kPush);
    // The cutscene plays once, on the press that fills the bar.
    if (fill < 1 || pushing) return;
    SetCrackTexture(TextureWithoutCrack);
    pushing = true;
    if (TimelineController* t = timelineControler.get()) t->Play();
}

void Level11Handler::CrackTexture() {
    SetCrackTexture(TextureCrack);
}

void Level11Handler::SetCrackTexture(const std::string& texture) {
    // The asset itself changes, so every renderer showing the surface changes with it.
    if (CrackMaterial) const_cast<Material&>(*CrackMaterial).mainTexture = texture;
}

namespace {
// A picture inside the content folder: a relative path to a PNG that never climbs out of it.
bool ContentPicture(const std::string& path) {
    if (path.empty()) return true;
    if (path.front() == '/' || path.find("..") != std::string::npos) return false;
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
}
}  // namespace

void RegisterStruggleTypes(Registry& r) {
    const char* picture = "a .png path inside the content folder (\"textures/x.png\")";
    r.Component<Level11Handler>("Level11Handler")
        .Field("CrackMaterial", &Level11Handler::CrackMaterial)
        .Field("TextureCrack", &Level11Handler::TextureCrack, ContentPicture, picture)
        .Field("TextureWithoutCrack", &Level11Handler::TextureWithoutCrack, ContentPicture, picture)
        .Field("FilligBar", &Level11Handler::FilligBar)
        .Field("timelineControler", &Level11Handler::timelineControler)
        .Field("pushing", &Level11Handler::pushing)
        .Operation("StartPushingBar", &Level11Handler::StartPushingBar)
        .Operation("BarDecreasing", &Level11Handler::BarDecreasing)
        .Operation("IncreasingBarButton", &Level11Handler::IncreasingBarButton)
        .Operation("CrackTexture", &Level11Handler::CrackTexture);
}
