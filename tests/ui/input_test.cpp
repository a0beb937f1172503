// Pointer events: what a point hits, how canvas groups let touches through or stop clicks, what
// counts as a click, listeners, scroll drags and the handler interface.
#include <fmt/format.h>

#include <cmath>

#include "ui/ui_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Input : public UiTest {};

TEST_F(Input, HitTestFindsTheTopmostTarget) {
    // Created before the main canvas but sorted above it.
    SceneObject& popups = MakeCanvas("Popups", 5);
    ImageAt("Popup", popups, 700, 700, 100, 100);

    ImageAt("Back", *canvas, 0, 0, 1000, 1000);
    SceneObject& left = Rect("Left", *canvas, 100, 100, 200, 200);
    left.AddComponent<Button>();
    ImageAt("Icon", left, 50, 50, 50, 50);         // a child draws over its parent
    ImageAt("Late", *canvas, 200, 200, 200, 200);  // a later sibling over an earlier one
    Rect("Bare", *canvas, 600, 100, 100, 100);     // no image, no button
    ImageAt("Ghost", *canvas, 600, 300, 100, 100).GetComponent<Image>()->raycastTarget = false;
    ImageAt("Off", *canvas, 600, 500, 100, 100).GetComponent<Image>()->SetEnabled(false);
    ImageAt("Hidden", *canvas, 800, 100, 100, 100).SetActive(false);
    // The same order as Popups but later: on top of it where they overlap.
    SceneObject& toasts = MakeCanvas("Toasts", 5);
    ImageAt("Toast", toasts, 750, 750, 100, 100);

    struct Case {
        vec2 p;
        const char* hit;
    };
    const Case cases[] = {
        {{110, 110}, "Left"},
        {{160, 160}, "Icon"},
        {{250, 250}, "Late"},
        {{650, 150}, "Back"},
        {{650, 350}, "Back"},
        {{650, 550}, "Back"},
        {{850, 150}, "Back"},
        {{720, 720}, "Popup"},
        {{780, 780}, "Toast"},
        {{299.5f, 120}, "Left"},
        {{300, 120}, "Back"},  // the right edge belongs to the next
                               // rect
        {{1200, 10}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.p), c.hit) << c.p.x << ", " << c.p.y;

    // A disabled canvas takes nothing; lower canvases show through.
    popups.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitName({720, 720}), "Back");
}

TEST_F(Input, CanvasGroupsPassTouchesThroughOrStopClicks) {
    ButtonAt("Below", *canvas, 100, 100, 200, 200);
    SceneObject& overlay = Rect("Overlay", *canvas, 0, 0, 1000, 1000);
    CanvasGroup* og = overlay.AddComponent<CanvasGroup>();
    ImageAt("Veil", overlay, 0, 0, 1000, 1000);

    Tap({150, 150});
    EXPECT_THAT(clicks, IsEmpty());  // the veil is on top and takes the touch

    og->blocksRaycasts = false;
    EXPECT_EQ(HitName({150, 150}), "Below");
    Tap({150, 150});
    EXPECT_THAT(clicks, ElementsAre("Below"));

    // Under a group that is not interactable the button still takes the touch, but it never
    // clicks, not even when told to.
    clicks.clear();
    SceneObject& panel = Rect("Panel", *canvas, 500, 500, 300, 300);
    CanvasGroup* pg = panel.AddComponent<CanvasGroup>();
    pg->interactable = false;
    Button& inner = ButtonAt("Inner", panel, 0, 0, 100, 100);
    EXPECT_EQ(HitName({550, 550}), "Inner");
    Tap({550, 550});
    inner.Click();
    EXPECT_THAT(clicks, IsEmpty());
    pg->interactable = true;
    Tap({550, 550});
    EXPECT_THAT(clicks, ElementsAre("Inner"));
}

TEST_F(Input, AClickIsAPressAndReleaseOnTheSameButton) {
    Button& a = ButtonAt("A", *canvas, 100, 100, 100, 100);
    ButtonAt("B", *canvas, 300, 100, 100, 100);
    ImageAt("AIcon", a.gameObject(), 10, 10, 30, 30);
    const vec2 onA{150, 150}, onB{350, 150}, nowhere{700, 700}, onIcon{120, 120};

    struct Case {
        const char* what;
        vec2 down;
        std::vector<vec2> moves;
        vec2 up;
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {"press and release on A", onA, {}, onA, {"A"}},
        {"press A, release B", onA, {}, onB, {}},
        {"press B, release A", onB, {}, onA, {}},
        {"press nowhere, release A", nowhere, {}, onA, {}},
        {"wander off A and back", onA, {onB, nowhere, onA}, onA, {"A"}},
        {"press the icon, release A", onIcon, {}, {180, 180}, {"A"}},
    };
    for (const Case& c : cases) {
        clicks.clear();
        input.PointerDown(c.down);
        for (vec2 m : c.moves) input.PointerMove(m);
        input.PointerUp(c.up);
        EXPECT_THAT(clicks, IsEmpty()) << c.what << ": handled only in the input phase";
        Step();
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(Input, InactiveDisabledOrLockedButtonsDoNotClick) {
    SceneObject& panel = Rect("Panel", *canvas, 0, 0, 1000, 1000);
    Button& b = ButtonAt("B", panel, 100, 100, 100, 100);
    const vec2 p{150, 150};

    // Deactivated between press and release.
    input.PointerDown(p);
    Step();
    b.gameObject().SetActive(false);
    input.PointerUp(p);
    Step();
    b.gameObject().SetActive(true);

    panel.SetActive(false);
    b.Click();
    panel.SetActive(true);

    b.SetEnabled(false);
    Tap(p);
    b.Click();
    b.SetEnabled(true);

    b.interactable = false;
    Tap(p);
    b.Click();
    b.interactable = true;
    EXPECT_THAT(clicks, IsEmpty());

    Tap(p);
    EXPECT_THAT(clicks, ElementsAre("B"));
}

TEST_F(Input, ListenersRunInOrderAndCanBeRemoved) {
    Button& b = *Rect("B", *canvas, 0, 0, 10, 10).AddComponent<Button>();
    std::vector<std::string> log;
    auto say = [&log](const char* s) { return [&log, s] { log.push_back(s); }; };
    const int one = b.AddListener(say("one"));
    const int two = b.AddListener(say("two"));
    const int three = b.AddListener(say("three"));
    EXPECT_NE(one, 0);
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    b.Click();
    EXPECT_THAT(log, ElementsAre("one", "two", "three"));

    log.clear();
    b.RemoveListener(two);
    b.RemoveListener(9999);  // not there: nothing happens
    b.Click();
    EXPECT_THAT(log, ElementsAre("one", "three"));

    // A one-shot listener removes itself; the one it adds waits for the next click.
    int shot = 0;
    shot = b.AddListener([&] {
        log.push_back("shot");
        b.RemoveListener(shot);
        b.AddListener(say("late"));
    });
    log.clear();
    b.Click();
    EXPECT_THAT(log, ElementsAre("one", "three", "shot"));
    log.clear();
    b.Click();
    EXPECT_THAT(log, ElementsAre("one", "three", "late"));

    log.clear();
    b.RemoveAllListeners();
    b.Click();
    EXPECT_THAT(log, IsEmpty());

    // A listener that destroys the button does not cut the click short.
    b.AddListener([&] { world.DestroyNow(b.gameObject()); });
    b.AddListener(say("after"));
    b.Click();
    EXPECT_THAT(log, ElementsAre("after"));
}

// The canvas is at half scale here, so pixels and reference units differ.
class Scroll : public UiTest {
  protected:
    Scroll() {
        canvas->GetComponent<Canvas>()->referenceResolution = {2000, 2000};
        view = &ImageAt("View", *canvas, 200, 200, 800, 400);  // pixels (100, 100)-(500, 300)
        scroll = view->AddComponent<ScrollRect>();
        bar = Rect("Bar", *canvas, 200, 700, 800, 40).AddComponent<Scrollbar>();
    }
    RectTransform& Content(float w, float h) {
        RectTransform& c = *Rect("Content", *view, 0, 0, w, h).GetComponent<RectTransform>();
        scroll->content = &c;
        return c;
    }
    void Drag(vec2 from, vec2 to) {
        input.PointerDown(from);
        input.PointerMove(to);
        input.PointerUp(to);
        Step();
    }
    SceneObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    Scrollbar* bar = nullptr;
};

TEST_F(Scroll, DraggingMovesTheScrollbarAndTheContentFollows) {
    RectTransform& content = Content(2400, 400);  // 1200 pixels wide: 800 more than the view
    scroll->horizontalScrollbar = bar;
    Scrollbar* vbar = Rect("VBar", *canvas, 0, 0, 10, 10).AddComponent<Scrollbar>();
    scroll->verticalScrollbar = vbar;
    scroll->vertical = true;  // but the content fits the view's height
    ButtonAt("Page", content.gameObject(), 100, 100, 200, 200);
    ButtonAt("Far", content.gameObject(), 1200, 100, 200, 200);  // on screen, outside the view
    Step();
    EXPECT_EQ(HitName({750, 150}), "");

    // Under the threshold it is still a press; a short move is no scroll.
    input.PointerDown({200, 200});
    input.PointerMove({205, 200});
    Step();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FLOAT_EQ(bar->value, 0);

    // Half the overhang to the left: half way; the press on the page is no click any more.
    input.PointerMove({-200, 350});
    Step();
    EXPECT_NEAR(bar->value, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(vbar->value, 0);
    EXPECT_NEAR(content.ScreenRect().min.x, 100 - 400, 1e-3f);
    EXPECT_NEAR(content.ScreenRect().min.y, 100, 1e-3f);
    input.PointerUp({-200, 350});
    Step();
    EXPECT_THAT(clicks, IsEmpty());

    // Far to the right: clamped at the start, where a tap on the page is a click again.
    Drag({200, 200}, {1200, 200});
    EXPECT_FLOAT_EQ(bar->value, 0);
    EXPECT_NEAR(content.ScreenRect().min.x, 100, 1e-3f);
    Tap({200, 200});
    EXPECT_THAT(clicks, ElementsAre("Page"));

    // A value set in code shows after the frame's Update: the right edges line up.
    bar->SetValue(1);
    Step();
    EXPECT_NEAR(content.ScreenRect().max.x, 500, 1e-3f);
}

TEST_F(Scroll, VerticalValueOneShowsTheTop) {
    RectTransform& content = Content(800, 1200);  // 600 pixels high: 400 more than the view
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->verticalScrollbar = bar;
    Step();
    EXPECT_NEAR(content.ScreenRect().max.y, 300, 1e-3f);  // value 0: bottoms line up

    Drag({200, 150}, {200, 350});  // pulled down, which brings the top into view
    EXPECT_NEAR(bar->value, 0.5f, 1e-5f);
    EXPECT_NEAR(content.ScreenRect().min.y, 100 - 200, 1e-3f);

    bar->SetValue(1);
    Step();
    EXPECT_NEAR(content.ScreenRect().min.y, 100, 1e-3f);
}

struct Recorder : Component, IPointerHandler {
    std::vector<std::string> log;
    void Note(const char* what, vec2 p) { log.push_back(fmt::format("{} {} {}", what, p.x, p.y)); }
    void OnPointerDown(vec2 p) override { Note("down", p); }
    void OnPointerDrag(vec2 p) override { Note("drag", p); }
    void OnPointerUp(vec2 p) override { Note("up", p); }
    void OnPointerClick(vec2 p) override { Note("click", p); }
};

TEST_F(Input, HandlersOnTheHitObjectOrItsParentsGetTheEvents) {
    SceneObject& pad = Rect("Pad", *canvas, 100, 100, 300, 300);
    Recorder* rec = pad.AddComponent<Recorder>();
    ImageAt("Face", pad, 0, 0, 300, 300);  // the touch lands on the child

    input.PointerDown({150, 150});
    EXPECT_FALSE(input.pointerHeld());  // queued until the input phase
    Step();
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_EQ(input.pointerPosition(), vec2(150, 150));
    input.PointerMove({600, 600});  // drags go to the pressed object wherever the pointer is
    input.PointerUp({200, 200});
    Step();
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_THAT(rec->log, ElementsAre("down 150 150", "drag 600 600", "drag 200 200", "up 200 200",
                                      "click 200 200"));

    // Released elsewhere: up without a click. A second press with no release between ends the
    // first one without a click.
    rec->log.clear();
    input.PointerDown({150, 150});
    input.PointerUp({900, 900});
    input.PointerDown({160, 160});
    input.PointerDown({170, 170});
    input.PointerUp({170, 170});
    Step();
    EXPECT_THAT(rec->log, ElementsAre("down 150 150", "drag 900 900", "up 900 900", "down 160 160",
                                      "up 160 160", "down 170 170", "up 170 170", "click 170 170"));

    // A disabled handler hears nothing; a position that is no number is dropped with a warning.
    rec->log.clear();
    rec->SetEnabled(false);
    Tap({150, 150});
    EXPECT_THAT(rec->log, IsEmpty());
    rec->SetEnabled(true);
    input.PointerDown({NAN, 150});
    Step();
    EXPECT_THAT(rec->log, IsEmpty());
    EXPECT_TRUE(log.Contains("ignored"));
}

}  // namespace
