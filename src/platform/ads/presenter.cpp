// Banners, the full-screen panel and the pop-ups as UI objects of the persistent scene. Each kit
// canvas is laid out one reference unit to a pixel, so the networks' sizes land exactly.
#include "platform/ads/presenter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ads/ad_state.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/ui/ui.h"

namespace ads {

namespace {

// Draws the simulated ads and the pop-ups, and turns taps and elapsed time into their callbacks.
// Update drives it: it fits the canvases to the screen, then refreshes the banners, the open
// full-screen ad and the headless pop-up timer, in that order. Canvases and the full-screen panel
// are built at first need and kept, while a dialog is built afresh for each pop-up. The open ad
// sits in current_, and the pop-up on screen stays at the front of popupQueue_ until it is
// answered. Ad events are posted for later; a pop-up's answer runs within the call that takes it.
constexpr Color kNetworkColors[3] = {
    {0.08f, 0.31f, 0.48f, 1},  // main
    {0.18f, 0.42f, 0.25f, 1},  // second
    {0.36f, 0.18f, 0.45f, 1},  // video
};

const char* KindOf(const AdState& s) {
    if (s.network == Network::Video)
        return s.format == Format::Rewarded ? "rewarded video" : "video";
    return s.format == Format::Rewarded ? "rewarded video" : "interstitial";
}

SceneObject& Child(SceneObject& parent, const char* name) {
    World& w = parent.world();
    return w.CreateObject(name, parent.scene(), &parent.transform());
}

// A rect `size` pixels big whose top-left corner is `topLeft` pixels from the parent's top-left.
RectTransform& PlaceTopLeft(SceneObject& o, vec2 topLeft, vec2 size) {
    // PlaceBanner comes here again for the same object on each update it is drawn, so an existing
    // rect is reused.
    auto* r = o.GetComponent<RectTransform>();
    if (!r) r = o.AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = vec2(0, 1);
    r->pivot = vec2(0, 1);
    // The caller counts y downwards and the UI counts it upwards: 20 pixels below the top becomes
    // -20.
    r->anchoredPosition = vec2(topLeft.x, -topLeft.y);
    r->sizeDelta = size;
    return *r;
}

// Centred in the parent, offset by `offset` pixels (+y up).
RectTransform& PlaceCentred(SceneObject& o, vec2 offset, vec2 size) {
    auto* r = o.GetComponent<RectTransform>();
    if (!r) r = o.AddComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = vec2(0.5f);
    r->anchoredPosition = offset;
    r->sizeDelta = size;
    return *r;
}

// Makes the object fill its parent: the anchors span it and a zero sizeDelta adds no margin. It
// adds a rect without looking for one, so call it once, on an object that has none.
RectTransform& Stretch(SceneObject& o) {
    auto* r = o.AddComponent<RectTransform>();
    r->anchorMin = vec2(0);
    r->anchorMax = vec2(1);
    r->sizeDelta = vec2(0);
    return *r;
}

Text& Label(SceneObject& parent, const char* name, std::string text, int fontSize, Color color) {
    SceneObject& o = Child(parent, name);
    Stretch(o);
    auto* t = o.AddComponent<Text>();
    t->text = std::move(text);
    // Sizes derived from a very small screen can truncate to 0, so 1 is the least.
    t->fontSize = std::max(1, fontSize);
    t->color = color;
    return *t;
}

Image& Fill(SceneObject& o, Color color, bool takesTouches = true) {
    auto* i = o.AddComponent<Image>();
    i->color = color;
    i->raycastTarget = takesTouches;
    return *i;
}

}  // namespace

Presenter::Presenter(AdSystem& system) : sys_(system) {}
Presenter::~Presenter() = default;

// Lets go of the banners, the open ad and the queued pop-ups without sending any event or answer.
// It does not touch the scene objects themselves.
void Presenter::Forget() {
    banners_.clear();
    current_.reset();
    popupQueue_.clear();
    popupOpen_ = false;
    videoPlacements.clear();
}

// Banners lie over the HUD and the level's buttons but under the panels, and take only the
// touches that land on them; pop-ups are on the modal layer, which takes every touch while shown.
// A full-screen ad is drawn over everything, the fader included: it stops scaled time, so a fade
// under way would stand still over it and hide the ad and its close button for good. Within its
// layer a kit canvas is over the game's own.
SceneObject& Presenter::CanvasRoot(Ref<SceneObject>& root, const char* name, UiLayer layer) {
    // Made at first use, and made again should the reference no longer lead to an object.
    if (SceneObject* o = root.get()) return *o;
    World& w = sys_.world();
    SceneObject& o = w.CreateObject(name, &w.dontDestroyOnLoadScene());
    auto* c = o.AddComponent<Canvas>();
    c->layer = layer;
    c->sortingOrder = std::numeric_limits<int>::max();
    Stretch(o);
    root = Ref<SceneObject>(&o);
    return o;
}

// ---------------------------------------------------------------------------------------------
// Banners

void Presenter::AddBanner(std::shared_ptr<AdState> banner) {
    // The slot starts without a scene object; UpdateBanners builds one when the banner is first to
    // be drawn.
    banners_.push_back({std::move(banner), {}});
}

SceneObject& Presenter::BuildBanner(const AdState& s) {
    SceneObject& root = CanvasRoot(bannerRoot_, "AdBanners", UiLayer::Environment);
    SceneObject& o = Child(root, "Banner");
    // A placeholder rect: PlaceBanner gives the real place and size in the same update.
    PlaceTopLeft(o, vec2(0), vec2(1));
    Fill(o, kNetworkColors[static_cast<int>(s.network)]);
    auto* b = o.AddComponent<Button>();
    // The listener needs a weak pointer but only a plain reference came in, so the owning slot is
    // found by address. Weak, so that the button does not keep the banner's state alive; a tap
    // after it is gone does nothing.
    std::weak_ptr<AdState> weak;
    for (auto& slot : banners_)
        if (slot.state.get() == &s) weak = slot.state;
    b->AddListener([weak] {
        if (auto st = weak.lock()) {
            PostBannerEvent(st, [](BannerEvents& e) {
                if (e.clicked) e.clicked();
            });
            // The player's trip to the advertiser is simulated: the return is posted with a delay
            // of half a second.
            PostBannerEvent(
                st,
                [](BannerEvents& e) {
                    if (e.closed) e.closed();
                },
                0.5f);
        }
    });
    const std::string& name = sys_.simulation().networks[static_cast<int>(s.network)].name;
    // The label must stay the banner's first child, because PlaceBanner finds it by index 0 to set
    // its font size.
    Label(o, "Label", "Test ad - " + name, 10, Color::White());
    return o;
}

// Works out the banner's rect in pixels from the screen's top-left corner. It runs on each update
// while the banner is drawn, so a new position or screen size takes effect by itself. With 2
// pixels to a unit on a 1600x720 screen, a 320x50 banner is 640x100 pixels, and Bottom puts its
// corner at (480, 620).
void Presenter::PlaceBanner(BannerSlot& slot) {
    const AdState& s = *slot.state;
    SceneObject* o = slot.object.get();
    if (!o) return;
    const Application& app = sys_.world().application();
    const float ppu = sys_.pixelsPerUnit();
    const vec2 screen(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
    vec2 size(static_cast<float>(s.size.width) * ppu, static_cast<float>(s.size.height) * ppu);
    if (s.size.fullWidth) {
        size.x = screen.x;
        if (s.size.height > 0) {
            size.y = static_cast<float>(s.size.height) * ppu;
        } else {
            // Full-width banners grow with the screen's height, as the networks size them.
            const float unitsHigh = screen.y / ppu;
            // A height of 0 means the screen decides: 720 pixels at 2 pixels to a unit is 360
            // units high, so the banner is 32 units, or 64 pixels.
            size.y = (unitsHigh <= 400 ? 32.0f : unitsHigh <= 720 ? 50.0f : 90.0f) * ppu;
        }
    }
    // These are coordinates of the banner's own top-left corner, which is why its size is already
    // taken off.
    const float cx = (screen.x - size.x) / 2, bottom = screen.y - size.y, right = screen.x - size.x;
    vec2 at(cx, 0);
    switch (s.position) {
        case BannerPosition::Top:
            at = vec2(cx, 0);
            break;
        case BannerPosition::Bottom:
            at = vec2(cx, bottom);
            break;
        case BannerPosition::TopLeft:
            at = vec2(0, 0);
            break;
        case BannerPosition::TopRight:
            at = vec2(right, 0);
            break;
        case BannerPosition::BottomLeft:
            at = vec2(0, bottom);
            break;
        case BannerPosition::BottomRight:
            at = vec2(right, bottom);
            break;
        case BannerPosition::Center:
            at = vec2(cx, (screen.y - size.y) / 2);
            break;
        case BannerPosition::Custom:
            at = vec2(static_cast<float>(s.x) * ppu, static_cast<float>(s.y) * ppu);
            break;
    }
    PlaceTopLeft(*o, at, size);
    // The text is 35% of the banner's height, at most 18 units and at least 8 pixels: a 100 pixel
    // banner at 2 pixels to a unit gets min(35, 36) = 35.
    if (SceneObject* label =
            o->transform().childCount() > 0 ? &o->transform().GetChild(0)->gameObject() : nullptr)
        if (auto* t = label->GetComponent<Text>())
            t->fontSize = std::max(8, static_cast<int>(std::min(size.y * 0.35f, 18.0f * ppu)));
}

void Presenter::UpdateBanners() {
    World& w = sys_.world();
    // Disposed banners go first, with their objects, so the loop below neither draws them nor
    // posts an impression for them.
    std::erase_if(banners_, [&](BannerSlot& slot) {
        if (!slot.state->disposed) return false;
        if (SceneObject* o = slot.object.get()) w.Destroy(*o);
        return true;
    });
    // In the order they were asked for: a later banner is drawn over an earlier one.
    for (BannerSlot& slot : banners_) {
        AdState& s = *slot.state;
        // Both are needed: a banner shown before its load completes appears once it has loaded,
        // and one loaded while hidden waits for Show.
        const bool drawn = s.shown && s.phase == AdState::Phase::Loaded;
        if (drawn && !slot.object) slot.object = Ref<SceneObject>(&BuildBanner(s));
        if (SceneObject* o = slot.object.get()) {
            // The active state is switched only when it changes, as this runs on every update.
            if (o->activeSelf() != drawn) o->SetActive(drawn);
            if (drawn) PlaceBanner(slot);
        }
        if (drawn && !s.impressionSent) {
            // Set before posting, so further updates do not count the same impression again.
            s.impressionSent = true;
            PostBannerEvent(slot.state, [](BannerEvents& e) {
                if (e.impression) e.impression();
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Full-screen ads

void Presenter::BuildFullScreen() {
    // The panel is built once and serves each later ad; OpenFullScreen fills in its colour and
    // texts and resets what is visible.
    SceneObject& root = CanvasRoot(fullRoot_, "AdFullScreen", UiLayer::Fader);
    if (panel_) return;
    SceneObject& panel = Child(root, "Panel");
    Stretch(panel);
    Fill(panel, kNetworkColors[0]);
    // The listener holds the presenter, not an ad, so a tap counts for whichever ad is open at
    // that moment.
    panel.AddComponent<Button>()->AddListener([this] {
        if (current_)
            PostFullScreenEvent(current_, [](FullScreenEvents& e) {
                if (e.clicked) e.clicked();
            });
    });
    // Offsets and font sizes are fractions of the screen's height when the panel is built. At 720
    // pixels the network's name is 79 pixel text, 129.6 pixels above the centre.
    const float h = static_cast<float>(sys_.world().application().screenHeight);
    SceneObject& top = Child(panel, "Network");
    PlaceCentred(top, vec2(0, h * 0.18f), vec2(h * 1.6f, h * 0.2f));
    networkLabel_ = Ref<Text>(top.AddComponent<Text>());
    networkLabel_->fontSize = static_cast<int>(h * 0.11f);
    networkLabel_->color = Color::White();

    SceneObject& kind = Child(panel, "Kind");
    PlaceCentred(kind, vec2(0, 0), vec2(h * 1.6f, h * 0.1f));
    kindLabel_ = Ref<Text>(kind.AddComponent<Text>());
    kindLabel_->fontSize = static_cast<int>(h * 0.05f);
    kindLabel_->color = {0.85f, 0.85f, 0.9f, 1};

    SceneObject& count = Child(panel, "Countdown");
    PlaceCentred(count, vec2(0, -h * 0.16f), vec2(h * 1.6f, h * 0.1f));
    countdownLabel_ = Ref<Text>(count.AddComponent<Text>());
    countdownLabel_->fontSize = static_cast<int>(h * 0.045f);
    countdownLabel_->color = {1, 0.85f, 0.4f, 1};

    SceneObject& reward = Child(panel, "Reward");
    PlaceCentred(reward, vec2(0, -h * 0.28f), vec2(h * 1.6f, h * 0.1f));
    auto* rt = reward.AddComponent<Text>();
    rt->text = "Reward earned";
    rt->fontSize = static_cast<int>(h * 0.06f);
    rt->color = {0.5f, 1, 0.55f, 1};
    rewardLine_ = Ref<SceneObject>(&reward);

    SceneObject& close = Child(panel, "CloseButton");
    const float side = h * 0.1f;
    auto* cr = close.AddComponent<RectTransform>();
    // Anchored and pivoted at the top-right corner, so negative offsets move the button inwards:
    // on a 720 pixel screen it is 72 pixels wide and 28.8 from both edges.
    cr->anchorMin = cr->anchorMax = cr->pivot = vec2(1, 1);
    cr->anchoredPosition = vec2(-side * 0.4f, -side * 0.4f);
    cr->sizeDelta = vec2(side);
    Fill(close, {0.1f, 0.1f, 0.1f, 0.85f});
    close.AddComponent<Button>()->AddListener([this] { CloseFullScreen(true); });
    Label(close, "Label", "X", static_cast<int>(side * 0.6f), Color::White());
    closeButton_ = Ref<SceneObject>(&close);
    panel_ = Ref<SceneObject>(&panel);
}

// Puts an ad on screen and pauses the game; with another ad open it does nothing. current_ shares
// ownership of the state, so the ad stays alive until CloseFullScreen even if its owner lets go.
void Presenter::OpenFullScreen(std::shared_ptr<AdState> ad) {
    if (current_) return;
    current_ = std::move(ad);
    BuildFullScreen();
    const NetworkSimulation& net = sys_.simulation().networks[static_cast<int>(current_->network)];
    if (auto* img = panel_->GetComponent<Image>())
        img->color = kNetworkColors[static_cast<int>(current_->network)];
    networkLabel_->text = net.name;
    std::string kind = KindOf(*current_);
    // The cast is needed because toupper is undefined for negative char values.
    kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    kindLabel_->text = kind + " - test ad";
    closeButton_->SetActive(false);
    rewardLine_->SetActive(false);
    elapsed_ = 0;
    countdownDone_ = false;
    // No countdown shows -1, so the first UpdateFullScreen is sure to write the text.
    shownSeconds_ = -1;
    fullRoot_->SetActive(true);
    panel_->SetActive(true);

    // The game stands still and the music stops while the ad has the screen.
    Clock& clock = sys_.world().clock();
    // Saved here as well as in HoldPause, which skips a scale of 0: if the game was already
    // paused, 0 is what the close must give back, not the value saved for an earlier ad.
    savedTimeScale_ = clock.timeScale;
    clock.timeScale = 0;
    muted_.clear();
    HoldPause();
    Log::Info("Ad shown: {} {}", net.name, KindOf(*current_));
    PostFullScreenEvent(current_, [](FullScreenEvents& e) {
        if (e.opened) e.opened();
    });
    // Run at once so the countdown text is right from the start. With a countdown of 0 the ad
    // reaches its end here, and a headless run even closes it before this call returns.
    UpdateFullScreen();
}

// Keeps the pause while the ad is open: music that a newly loaded scene starts is muted too, and
// a time scale the game sets meanwhile is the one given back at the close.
void Presenter::HoldPause() {
    Clock& clock = sys_.world().clock();
    // A scale other than 0 was set by the game since the last check. If it sets 0.5 during the ad,
    // 0.5 is saved, the clock goes back to 0, and the close restores 0.5.
    if (clock.timeScale != 0) {
        savedTimeScale_ = clock.timeScale;
        clock.timeScale = 0;
    }
    sys_.world().ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.tag != "BGM") return;
        // Sources that are muted already are left out of muted_, so the close does not unmute what
        // the game had silenced itself.
        if (auto* src = o.GetComponent<AudioSource>(); src && !src->mute) {
            src->mute = true;
            muted_.push_back(Ref<Object>(src));
        }
    });
}

void Presenter::UpdateFullScreen() {
    if (!current_) return;
    HoldPause();
    const float countdown = sys_.simulation().countdownSeconds;
    // Unscaled time, since the ad itself holds the scaled time at 0.
    elapsed_ += sys_.world().clock().unscaledDeltaTime;
    if (!countdownDone_) {
        // Rounded up, so a started second still counts: with 5 seconds to run and 4.2 gone, 0.8 is
        // left and the text says 1. The text is rebuilt only when this whole number changes.
        const int left = static_cast<int>(std::ceil(std::max(0.0f, countdown - elapsed_)));
        if (left != shownSeconds_) {
            shownSeconds_ = left;
            countdownLabel_->text = fmt::format("Ad ends in {}", left);
        }
        if (elapsed_ >= countdown) {
            // Keeps this block to one run per ad, so the reward is posted once. CloseFullScreen
            // also reads it to tell whether the ad was watched to the end.
            countdownDone_ = true;
            countdownLabel_->text = "";
            closeButton_->SetActive(true);
            if (current_->format == Format::Rewarded) {
                rewardLine_->SetActive(true);
                PostFullScreenEvent(current_, [](FullScreenEvents& e) {
                    if (e.rewarded) e.rewarded();
                });
            }
            // Nobody can tap a headless run's close button: the ad closes once it may.
            if (sys_.world().application().headless) CloseFullScreen(true);
        }
    }
}

// Takes the ad off the screen, gives the game its time and music back, and posts the outcome.
// byPlayer is false when the panel goes away without its close button, which leads to a different
// set of events.
void Presenter::CloseFullScreen(bool byPlayer) {
    if (!current_) return;
    // current_ is emptied first, so a second close returns at the guard above; the local pointer
    // keeps the state alive for the rest of the call.
    std::shared_ptr<AdState> ad = std::move(current_);
    current_.reset();
    const NetworkSimulation& net = sys_.simulation().networks[static_cast<int>(ad->network)];
    Log::Info("Ad closed: {} {}", net.name, KindOf(*ad));
    // An empty canvas on a layer that takes every touch would still take them: it goes too.
    if (SceneObject* root = fullRoot_.get()) root->SetActive(false);
    sys_.world().clock().timeScale = savedTimeScale_;
    // A muted source may have gone with its scene during the ad; a null reference stays null
    // through the cast and is skipped.
    for (auto& m : muted_)
        if (auto* src = dynamic_cast<AudioSource*>(m.get())) src->mute = false;
    muted_.clear();

    // Copied for the posted callbacks: by the time they run, countdownDone_ may belong to another
    // ad.
    const bool watched = countdownDone_;
    if (ad->network == Network::Video) {
        // Taken out of the state before the next load starts, so a result callback answers for one
        // show only.
        auto result = std::move(ad->videoResult);
        ad->videoResult = nullptr;
        // Finished needs both a close by the player and a completed countdown; either one missing
        // gives Skipped.
        const video::ShowResult r =
            byPlayer && watched ? video::ShowResult::Finished : video::ShowResult::Skipped;
        if (result) sys_.Post([result, r] { result(r); });
        StartLoad(ad);  // the placement loads its next ad
        return;
    }
    ad->phase = AdState::Phase::Done;
    // An ad that was not closed by the player reports just that: no closed event and no verdict on
    // the reward follow.
    if (!byPlayer) {
        PostFullScreenEvent(ad, [](FullScreenEvents& e) {
            if (e.destroyedWithoutClose) e.destroyedWithoutClose();
        });
        return;
    }
    // The server's word on the reward comes before the close, as the second network sends it.
    if (ad->network == Network::Second && ad->format == Format::Rewarded)
        PostFullScreenEvent(ad, [watched](FullScreenEvents& e) {
            auto& f = watched ? e.rewardValidated : e.rewardNotValidated;
            if (f) f();
        });
    PostFullScreenEvent(ad, [](FullScreenEvents& e) {
        if (e.closed) e.closed();
    });
}

// ---------------------------------------------------------------------------------------------
// Pop-ups

void Presenter::OpenPopup(std::string title, std::string message, std::vector<PopupButton> buttons,
                          size_t headlessAnswer) {
    // Brings the index into range: 1 with a single button becomes 0. An empty list also gives 0,
    // which AnswerPopup checks against the list again.
    const size_t answer = std::min(headlessAnswer, buttons.empty() ? 0 : buttons.size() - 1);
    popupQueue_.push_back({std::move(title), std::move(message), std::move(buttons), answer});
    // With a dialog already up the new one waits in the queue, and AnswerPopup brings it on.
    if (!popupOpen_) ShowNextPopup();
}

void Presenter::ShowNextPopup() {
    if (popupQueue_.empty()) return;
    // The pop-up is not taken off the queue here: AnswerPopup needs its buttons, and the headless
    // timer its default answer.
    const Popup& p = popupQueue_.front();
    SceneObject& root = CanvasRoot(popupRoot_, "NativePopups", UiLayer::Modal);
    root.SetActive(true);
    // A dialog still referenced here is removed at once, before the new one is built under the
    // same canvas.
    if (SceneObject* old = dialog_.get()) sys_.world().DestroyNow(*old);
    popupButtons_.clear();

    const Application& app = sys_.world().application();
    const float h = static_cast<float>(app.screenHeight);
    // The backdrop takes every touch outside the dialog and does nothing with it.
    SceneObject& backdrop = Child(root, "Backdrop");
    Stretch(backdrop);
    Fill(backdrop, {0, 0, 0, 0.55f});
    SceneObject& box = Child(backdrop, "Dialog");
    // Both sides follow the screen's height: at 720 pixels the box is 756 by 403.2.
    const vec2 size(h * 1.05f, h * 0.56f);
    PlaceCentred(box, vec2(0), size);
    Fill(box, {0.96f, 0.96f, 0.97f, 1});

    SceneObject& title = Child(box, "Title");
    PlaceCentred(title, vec2(0, size.y * 0.34f), vec2(size.x * 0.9f, size.y * 0.2f));
    auto* tt = title.AddComponent<Text>();
    tt->text = p.title;
    tt->fontSize = static_cast<int>(h * 0.05f);
    tt->color = {0.1f, 0.1f, 0.12f, 1};

    SceneObject& message = Child(box, "Message");
    PlaceCentred(message, vec2(0, size.y * 0.06f), vec2(size.x * 0.86f, size.y * 0.34f));
    auto* mt = message.AddComponent<Text>();
    mt->text = p.message;
    mt->fontSize = static_cast<int>(h * 0.032f);
    mt->color = {0.25f, 0.25f, 0.28f, 1};

    const size_t n = p.buttons.size();
    const float gap = size.x * 0.04f;
    // The buttons share 90% of the box's width, less the gaps. In a 756 pixel box three buttons
    // have 680.4 - 2 * 30.24 = 619.92, or 206.64 each. Without buttons the width is 0, which
    // avoids a division by zero.
    const float bw =
        n ? (size.x * 0.9f - gap * static_cast<float>(n - 1)) / static_cast<float>(n) : 0;
    for (size_t i = 0; i < n; ++i) {
        SceneObject& b = Child(box, p.buttons[i].name.c_str());
        // Counted from the box's centre to the button's centre: the three buttons of that example
        // stand at -236.88, 0 and 236.88.
        const float x = -size.x * 0.45f + bw / 2 + static_cast<float>(i) * (bw + gap);
        PlaceCentred(b, vec2(x, -size.y * 0.32f), vec2(bw, size.y * 0.2f));
        // The first button is the one that stands out; the callers put Accept, Ok or Yes there.
        Fill(b, i == 0 ? Color{0.15f, 0.45f, 0.85f, 1} : Color{0.8f, 0.8f, 0.83f, 1});
        // Only the index is captured; AnswerPopup looks the button up in the pop-up at the front
        // of the queue.
        b.AddComponent<Button>()->AddListener([this, i] { AnswerPopup(i); });
        Label(b, "Label", p.buttons[i].label, static_cast<int>(h * 0.034f),
              i == 0 ? Color::White() : Color{0.1f, 0.1f, 0.12f, 1});
        popupButtons_.push_back(Ref<SceneObject>(&b));
    }
    dialog_ = Ref<SceneObject>(&backdrop);
    popupOpen_ = true;
    // The headless wait starts anew for each dialog, so time spent in the queue does not count.
    popupElapsed_ = 0;
    Log::Info("Pop-up shown: {}", p.title);
}

// Closes the pop-up on screen and runs the chosen button's answer. A call with none open is
// ignored, and an index past the last button closes the pop-up without an answer.
void Presenter::AnswerPopup(size_t button) {
    if (!popupOpen_ || popupQueue_.empty()) return;
    // The pop-up leaves the queue and the dialog comes down before the answer runs, because the
    // answer may open another pop-up. That one joins the back of the queue, and OpenPopup then
    // shows the one that has waited longest.
    Popup p = std::move(popupQueue_.front());
    popupQueue_.erase(popupQueue_.begin());
    popupOpen_ = false;
    if (SceneObject* d = dialog_.get()) sys_.world().Destroy(*d);
    dialog_.reset();
    // The modal canvas would go on taking touches while empty; ShowNextPopup turns it on again.
    if (SceneObject* root = popupRoot_.get()) root->SetActive(false);
    popupButtons_.clear();
    if (button < p.buttons.size()) {
        Log::Info("Pop-up '{}' answered: {}", p.title, p.buttons[button].label);
        if (p.buttons[button].answer) p.buttons[button].answer();
    }
    // If the answer opened a pop-up, a dialog is up already, and showing the front of the queue
    // again would rebuild it.
    if (!popupOpen_) ShowNextPopup();
}

// ---------------------------------------------------------------------------------------------

void Presenter::Update() {
    const Application& app = sys_.world().application();
    const vec2 screen(static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight));
    // Repeated on each update so the canvases follow a change of screen size. While the screen has
    // no width or height they keep their last resolution.
    for (Ref<SceneObject>* root : {&bannerRoot_, &popupRoot_, &fullRoot_})
        if (SceneObject* o = root->get(); o && screen.x > 0 && screen.y > 0)
            if (auto* c = o->GetComponent<Canvas>()) c->referenceResolution = screen;
    UpdateBanners();
    UpdateFullScreen();
    // Without a player the dialog takes its default answer after the configured wait, measured in
    // unscaled time so that a paused game does not hold it up.
    if (popupOpen_ && app.headless && !popupQueue_.empty()) {
        popupElapsed_ += sys_.world().clock().unscaledDeltaTime;
        if (popupElapsed_ >= sys_.simulation().popupAnswerSeconds)
            AnswerPopup(popupQueue_.front().headlessAnswer);
    }
}

}  // namespace ads
