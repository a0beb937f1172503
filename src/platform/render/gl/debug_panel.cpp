// The debug overlay's panel: Dear ImGui over SDL2 and OpenGL 3, made the first time it shows.
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/debug_menu.h"
#include "platform/core/log.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/render/debug_overlay.h"
#include "platform/sequence/sequence.h"

// Runs the overlay's ImGui panel and feeds it window events. Attach has to supply the window
// before DrawPanel can create the context and its two back ends; they then live until
// ReleaseGraphics, and HandleEvent forwards events only while they exist. A panel whose back ends
// failed is kept, so DrawPanel neither retries nor logs again every frame. The layer checkboxes
// write straight into `layers`, which Gather reads when the lines are next built.
struct DebugOverlay::Panel {
    ImGuiContext* context = nullptr;
    bool sdl = false, gl = false;
    bool ok() const { return sdl && gl; }
};

DebugOverlay::DebugOverlay() = default;
DebugOverlay::~DebugOverlay() {
    ReleaseGraphics();
}

void DebugOverlay::Attach(void* sdlWindow, void* glContext) {
    window_ = sdlWindow;
    context_ = glContext;
}

bool DebugOverlay::HandleEvent(const void* event) {
    const auto& e = *static_cast<const SDL_Event*>(event);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
        // Repeats are swallowed but do not toggle, so holding F1 does not make the overlay
        // flicker.
        if (!e.key.repeat) visible = !visible;
        return true;
    }
    // Comes after the F1 test, since the key must work before the first DrawPanel has made the
    // panel.
    if (!visible || !panel_ || !panel_->ok()) return false;
    ImGui::SetCurrentContext(panel_->context);
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            // ImGui has already received the event; the result only decides whether the game gets
            // it as well. The capture flags are worked out in NewFrame, so they describe the last
            // panel drawn.
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

namespace {

void PhaseRow(const char* name, double ms) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(name);
    ImGui::TableNextColumn();
    ImGui::Text("%6.2f", ms);
}

void LayerToggle(const char* label, unsigned& layers, unsigned bit) {
    bool on = (layers & bit) != 0;
    // Changes the one bit and leaves the others: clearing bit 4 of layers 5 leaves 1.
    if (ImGui::Checkbox(label, &on)) layers = on ? layers | bit : layers & ~bit;
}

}  // namespace

void DebugOverlay::DrawPanel(World& world, const OverlayFrame& frame) {
    if (!visible || !window_) return;
    if (!panel_) {
        panel_ = std::make_unique<Panel>();
        IMGUI_CHECKVERSION();
        panel_->context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the game
        panel_->sdl = ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window_), context_);
        // The GL back end starts only when the SDL one did, and the two flags tell ReleaseGraphics
        // which of them to shut down.
        panel_->gl = panel_->sdl && ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!panel_->ok()) Log::Error("The debug panel cannot start: ImGui's back ends failed");
    }
    if (!panel_->ok()) return;
    // ImGui works on one global current context, so it is selected again before every use.
    ImGui::SetCurrentContext(panel_->context);
    // Both back ends must begin their frame before ImGui::NewFrame, which uses the display size
    // and input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The drawable may be offscreen or denser than the window; draw over all of it.
    ImGuiIO& io = ImGui::GetIO();
    if (io.DisplaySize.x <= 0 || io.DisplaySize.y <= 0)
        io.DisplaySize = ImVec2(static_cast<float>(frame.width), static_cast<float>(frame.height));
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("Debug (F1)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    const FrameProfile& p = world.profile();
    // The total is in milliseconds, so 20 ms shows as 50 fps; a total of zero shows 0 instead of
    // dividing by it.
    ImGui::Text("frame %.2f ms (%.0f fps)", p.total, p.total > 0 ? 1000.0 / p.total : 0.0);
    if (ImGui::BeginTable("phases", 2, ImGuiTableFlags_SizingFixedFit)) {
        PhaseRow("physics", p.physics);
        ImGui::SameLine();
        ImGui::Text("(%d steps)", p.physicsSteps);
        PhaseRow("input", p.input);
        PhaseRow("update", p.update);
        PhaseRow("sequences", p.sequences);
        PhaseRow("timeline", p.timeline);
        PhaseRow("animation", p.animation);
        PhaseRow("late update", p.lateUpdate);
        PhaseRow("render", p.render);
        PhaseRow("end of frame", p.endOfFrame);
        ImGui::EndTable();
    }
    if (RenderSystem* render = RenderSystem::Current()) {
        bool profiling = render->profiling();
        if (ImGui::Checkbox("time the render passes", &profiling)) render->SetProfiling(profiling);
        if (profiling) {
            const RenderTimings& t = render->timings();
            ImGui::Text("scene %.2f  particles %.2f  post %.2f  ui %.2f ms", t.scene, t.particles,
                        t.post, t.ui);
        }
    }
    ImGui::Separator();
    // Counts simulated colliders on active objects, not rigid bodies: an object with two such
    // colliders adds two.
    size_t bodies = 0;
    world.ForEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<const Collider*>(c.get()); col && col->simulated())
                ++bodies;
    });
    const NavMesh* nav = world.GetSystem<NavMesh>();
    ImGui::Text("objects %zu  bodies %zu  agents %d  sequences %zu", world.objectCount(), bodies,
                nav ? nav->agentCount() : 0, world.sequences().liveCount());
    ImGui::Separator();
    LayerToggle("colliders", layers, kDebugColliders);
    LayerToggle("hit boxes", layers, kDebugHitBoxes);
    LayerToggle("ground rays", layers, kDebugGroundRays);
    LayerToggle("navigation paths", layers, kDebugNavPaths);
    ImGui::Text("lines %zu", lines_.segments().size());
    // Sections of active components (test panels), each choice calling back when changed.
    bool menuChanged = false;
    for (size_t i = 0; i < DebugMenu::sections().size() && !menuChanged; ++i) {
        const DebugSection& s = DebugMenu::sections()[i];
        if (!ImGui::CollapsingHeader(s.title.c_str())) continue;
        for (const std::string& line : s.lines) ImGui::TextUnformatted(line.c_str());
        for (size_t c = 0; c < s.choices.size(); ++c) {
            const DebugChoice& choice = s.choices[c];
            // Combo edits this copy; the section itself is const here, and a new value reaches its
            // owner through DebugMenu::Choose.
            int value = choice.value;
            // Captures nothing, so that it converts to the plain function pointer Combo takes; the
            // options arrive through `data`.
            auto item = [](void* data, int n, const char** out) {
                auto* options = static_cast<const std::vector<std::string>*>(data);
                *out = (*options)[static_cast<size_t>(n)].c_str();
                return true;
            };
            // Keeps equal labels in different sections apart. Section 2, choice 3 gets 131; ids
            // stay distinct as long as a section has at most 64 choices.
            ImGui::PushID(s.id * 64 + static_cast<int>(c));
            const bool changed =
                ImGui::Combo(choice.label.c_str(), &value, item,
                             const_cast<std::vector<std::string>*>(&choice.options),
                             static_cast<int>(choice.options.size()));
            // Popped before the callback and the break, so the id stack is balanced on either
            // path.
            ImGui::PopID();
            if (changed) {
                menuChanged = true;  // the callback may change the sections: stop walking them
                DebugMenu::Choose(s.id, c, value);
                break;
            }
        }
    }
    if (!actions.empty()) {
        ImGui::Separator();
        ImGui::TextUnformatted("developer");
        // An action runs in the middle of the panel's frame and must not add or remove entries of
        // `actions`, which this loop is walking.
        for (const Action& a : actions)
            if (ImGui::Button(a.label.c_str()) && a.run) a.run();
    }
    ImGui::End();

    ImGui::Render();
    // Draws into whichever framebuffer is bound, so the caller must have bound the frame's own.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DebugOverlay::ReleaseGraphics() {
    if (!panel_) return;
    ImGui::SetCurrentContext(panel_->context);
    // Needs the GL context current, since it deletes GL objects; the destructor comes through here
    // too. Both back ends go before the ImGui context that holds their state.
    if (panel_->gl) ImGui_ImplOpenGL3_Shutdown();
    if (panel_->sdl) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(panel_->context);
    // With the pointer empty, a later DrawPanel builds the panel afresh.
    panel_.reset();
}
