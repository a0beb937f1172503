// The game's own timeline tracks: subtitles, post-processing profiles, material emission and
// agent control.
#include "game/cutscenes/cutscene_tracks.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "game/weapons/ai_controller.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/widgets.h"

namespace {

// Turns the clip weights of a cutscene frame into changes on the object bound to the track. A
// track creates a mixer, whose ProcessFrame casts the binding to the type it drives, does nothing
// if that fails, and matches inputs to clips by index. The subtitle and emission mixers save the
// original state on their first frame and put it back in OnGraphStop, which also readies them for
// another playback. The agent mixer instead resolves its destinations in OnGraphStart, which must
// therefore run before its frames.
bool Approximately0(float w) {
    return std::abs(w) < 1e-6f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Subtitles

std::unique_ptr<TrackMixer> SubtitleTrack::CreateMixer(PlayableDirector&) const {
    // The mixer keeps a reference to this track, so the track has to outlive it.
    return std::make_unique<SubtitleMixerBehaviour>(*this);
}

void SubtitleMixerBehaviour::ProcessFrame(const TimelineFrame&, Object* binding,
                                          std::span<const MixerInput> inputs) {
    auto* label = dynamic_cast<Text*>(binding);
    if (!label) return;
    SceneObject& labelObject = label->gameObject();
    // The label's own look is saved before anything is changed. A later capture would take a
    // subtitle's text and colour for the defaults.
    if (!m_FirstFrameHappened) {
        m_TrackBinding = Ref<Text>(label);
        m_DefaultColor = label->color;
        m_DefaultFontSize = label->fontSize;
        m_DefaultText = label->text;
        background_ = Ref<Image>(labelObject.GetComponentInParent<Image>());
        if (Image* bg = background_.get()) {
            m_DefaultSprite = bg->sprite;
            defaultBackgroundOn_ = bg->enabled();
        }
        defaultActive_ = labelObject.activeSelf();
        m_FirstFrameHappened = true;
    }
    Image* bg = background_.get();
    Color blended{0, 0, 0, 0};
    float blendedSize = 0, totalWeight = 0, greatestWeight = 0;
    int activeInputs = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const float w = inputs[i].weight;
        const SubtitleBehaviour& b = track_.data[i].templateBehaviour;
        blended = {blended.r + b.color.r * w, blended.g + b.color.g * w, blended.b + b.color.b * w,
                   blended.a + b.color.a * w};
        blendedSize += static_cast<float>(b.fontSize) * w;
        totalWeight += w;
        currentAlpha = w;
        // The heaviest clip supplies the text. With weights 0.3 and 0.7 the second overwrites the
        // first; with 0.7 and 0.3 the first stays. On a tie the earlier clip keeps its place,
        // because the test is strict.
        if (w > greatestWeight) {
            labelObject.SetActive(true);
            label->text = b.text;
            label->color = {blended.r, blended.g, blended.b, w};
            if (bg && !b.Background.empty()) {
                bg->SetEnabled(true);
                bg->color = {1, 1, 1, w};
                bg->sprite = b.Background;
            }
            greatestWeight = w;
        }
        if (!Approximately0(w)) ++activeInputs;
    }
    // The weight that clips leave unused goes to the default size. A 40-point clip at 0.25 over a
    // default of 20 gives 10 + 0.75 * 20 = 25. The result is kept at 1 or more.
    const float size = blendedSize + (1 - totalWeight) * static_cast<float>(m_DefaultFontSize);
    label->fontSize = std::max(1, static_cast<int>(std::nearbyint(size)));
    // Hides the label when the unused share outweighs the strongest clip. In a gap 0 < 1 hides it,
    // and weights 0.3 and 0.2 hide it too, since 0.3 < 0.5. A single fading clip stays visible
    // even at 0.1, because exactly one input is active.
    if (activeInputs != 1 && greatestWeight < 1 - totalWeight) {
        label->text = m_DefaultText;
        if (bg) {
            bg->SetEnabled(false);
            bg->sprite = m_DefaultSprite;
        }
        labelObject.SetActive(false);
    }
}

void SubtitleMixerBehaviour::OnGraphStop(Object* binding) {
    auto* label = dynamic_cast<Text*>(binding);
    // If no frame was processed nothing was saved, and restoring would blank the label with empty
    // defaults.
    if (!label || !m_FirstFrameHappened) return;
    label->color = m_DefaultColor;
    label->fontSize = m_DefaultFontSize;
    label->text = m_DefaultText;
    // The panel goes back to how the cutscene found it: a skip can end on a subtitle's frame.
    if (Image* bg = background_.get()) {
        bg->sprite = m_DefaultSprite;
        bg->SetEnabled(defaultBackgroundOn_);
    }
    label->gameObject().SetActive(defaultActive_);
    m_FirstFrameHappened = false;
}

// ---------------------------------------------------------------------------------------------
// Post-processing

std::unique_ptr<TrackMixer> PostProcessTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<PostProcessTrackMixer>(*this);
}

void PostProcessTrackMixer::ProcessFrame(const TimelineFrame&, Object* binding,
                                         std::span<const MixerInput> inputs) {
    auto* volume = dynamic_cast<PostProcessVolume*>(binding);
    if (!volume) return;
    // Switched, not blended: the last clip under the playhead wins.
    const DataAsset<PostProcessProfile>* chosen = nullptr;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].weight > 0) chosen = &track_.data[i].Profile;
    // A frame with no weighted clip, or whose chosen clip has no profile, leaves the volume
    // without one. The profile it had before the cutscene is not saved.
    if (chosen && *chosen)
        volume->profile = *chosen;
    else
        volume->profile.reset();
}

// ---------------------------------------------------------------------------------------------
// Material emission

std::unique_ptr<TrackMixer> StandardMaterialEmissionTrack::CreateMixer(PlayableDirector&) const {
    return std::make_unique<StandardMaterialEmissionMixerBehaviour>(*this);
}

StandardMaterialEmissionMixerBehaviour::StandardMaterialEmissionMixerBehaviour(
    const StandardMaterialEmissionTrack& track) {
    // Copied rather than referenced, because ProcessFrame may clear materialIndicesMatch and the
    // track is const.
    for (const StandardMaterialEmissionClip& c : track.data) clips_.push_back(c.templateBehaviour);
}

void StandardMaterialEmissionMixerBehaviour::ProcessFrame(const TimelineFrame&, Object* binding,
                                                          std::span<const MixerInput> inputs) {
    auto* renderer = dynamic_cast<Renderer*>(binding);
    if (!renderer) return;
    // Done once per mixer, as the copied clips keep their indices. One mixer drives one material
    // slot, so clips with indices 1, 1 and 2 disagree and the track changes nothing. No clips, or
    // a negative index, count as a mismatch too.
    if (!checked_) {
        checked_ = true;
        m_MaterialIndex = clips_.empty() ? -1 : clips_.front().materialIndex;
        m_IndicesMatch = m_MaterialIndex >= 0;
        for (const auto& c : clips_)
            if (c.materialIndex != m_MaterialIndex) m_IndicesMatch = false;
        if (!m_IndicesMatch)
            for (auto& c : clips_) c.materialIndicesMatch = false;
    }
    // A slot the renderer does not have is as good as a disagreement: nothing to drive.
    if (!m_IndicesMatch || static_cast<size_t>(m_MaterialIndex) >= renderer->sharedMaterials.size())
        return;
    if (!m_FirstFrameHappened) {
        m_TrackBinding = Ref<Renderer>(renderer);
        shared_ = renderer->sharedMaterials;
        const MaterialRef& source = shared_[static_cast<size_t>(m_MaterialIndex)];
        // The colour is written to a copy, because other renderers may share the source material
        // and would glow along with this one. An empty slot gets a new material.
        instance_ = source ? std::make_shared<Material>(*source) : std::make_shared<Material>();
        m_TrackBindingMaterials = shared_;
        m_TrackBindingMaterials[static_cast<size_t>(m_MaterialIndex)] = instance_;
        renderer->SetSharedMaterials(m_TrackBindingMaterials);
        m_DefaultColor = instance_->GetColor(k_EmissionColorName);
        if (!instance_->HasProperty(k_EmissionColorName)) m_DefaultColor = {0, 0, 0, 0};
        m_FirstFrameHappened = true;
    }
    Color blended{0, 0, 0, 0};
    // No default colour is mixed in: a clip with red 1 at weight 0.5 gives 0.5, and a gap between
    // clips gives zero emission.
    for (size_t i = 0; i < inputs.size() && i < clips_.size(); ++i) {
        const float w = inputs[i].weight;
        const Color& c = clips_[i].color;
        blended = {blended.r + c.r * w, blended.g + c.g * w, blended.b + c.b * w,
                   blended.a + c.a * w};
    }
    instance_->SetColor(k_EmissionColorName, blended);
}

void StandardMaterialEmissionMixerBehaviour::OnGraphStop(Object*) {
    if (!m_FirstFrameHappened) return;
    if (instance_) instance_->SetColor(k_EmissionColorName, m_DefaultColor);
    // The saved list brings the original materials back. It goes to the renderer captured on the
    // first frame, whatever binding is passed in, and is skipped if that renderer is gone.
    if (Renderer* r = m_TrackBinding.get()) r->SetSharedMaterials(shared_);
    instance_.reset();
    m_TrackBindingMaterials.clear();
    shared_.clear();
    m_FirstFrameHappened = false;
}

// ---------------------------------------------------------------------------------------------
// Agent control

void AgentControlTrack::ReadClip(size_t index, const nlohmann::json& j, LoadContext& ctx) {
    // The base call has to come first: the check below reads the entry it fills.
    TypedTrack::ReadClip(index, j, ctx);
    if (data[index].destination.empty()) ctx.Error("a clip names its \"destination\"");
}

void AgentControlTrack::ExposedNames(std::vector<std::string>& out) const {
    // These are the same names that OnGraphStart resolves through the director.
    for (const AgentControlClip& c : data) out.push_back(c.destination);
}

std::unique_ptr<TrackMixer> AgentControlTrack::CreateMixer(PlayableDirector& director) const {
    return std::make_unique<AgentControlMixerBehaviour>(*this, director);
}

void AgentControlMixerBehaviour::OnGraphStart(Object*) {
    // Each clip redirects the AI once per playback.
    behaviours.clear();
    for (const AgentControlClip& c : track_.data) {
        AgentControlBehaviour b;
        if (SceneObject* o = director_->ResolveReference(c.destination))
            b.destination = Ref<Transform>(&o->transform(), o);
        else
            Log::Warn("{}: destination '{}' is not bound on the director", track_.name,
                      c.destination);
        // Added even when unresolved, so that behaviours[i] still belongs to inputs[i].
        // ProcessFrame passes over an empty destination.
        behaviours.push_back(b);
    }
}

void AgentControlMixerBehaviour::ProcessFrame(const TimelineFrame&, Object* binding,
                                              std::span<const MixerInput> inputs) {
    auto* ai = dynamic_cast<AIController*>(binding);
    if (!ai) return;
    for (size_t i = 0; i < inputs.size() && i < behaviours.size(); ++i) {
        AgentControlBehaviour& b = behaviours[i];
        // A clip acts once it holds more than half the weight, so at an even 0.5 and 0.5 crossfade
        // neither does. An agent off the navigation mesh is tried again on later frames.
        if (inputs[i].weight > 0.5f && !b.destinationSet && b.destination && ai->AgentOnNavMesh()) {
            // Stays false when the controller refuses the destination, so the next frame asks
            // again; once true, the clip sends no more orders.
            b.destinationSet = ai->SetTimelineDestination(b.destination.get());
        }
    }
}

// ---------------------------------------------------------------------------------------------

void RegisterCutsceneTracks(Registry& r) {
    // The size check keeps zero and negative sizes out of the blend in ProcessFrame.
    r.Record<SubtitleBehaviour>("SubtitleBehaviour")
        .Field("color", &SubtitleBehaviour::color)
        .Field(
            "fontSize", &SubtitleBehaviour::fontSize, [](int v) { return v > 0 && v <= 400; },
            "a font size from 1 to 400")
        .Field("text", &SubtitleBehaviour::text)
        .Field("Background", &SubtitleBehaviour::Background);
    // The data key is "template", a reserved word in C++, so the member has a longer name.
    r.Record<SubtitleClip>("SubtitleClip").Field("template", &SubtitleClip::templateBehaviour);
    TimelineAssets::RegisterTrack<SubtitleTrack>("SubtitleTrack");

    r.Record<PostProcessClip>("PostProcessClip").Field("Profile", &PostProcessClip::Profile);
    TimelineAssets::RegisterTrack<PostProcessTrack>("PostProcessTrack");

    // materialIndicesMatch is left out: the mixer works it out itself.
    r.Record<StandardMaterialEmissionBehaviour>("StandardMaterialEmissionBehaviour")
        .Field("materialIndex", &StandardMaterialEmissionBehaviour::materialIndex)
        .Field("color", &StandardMaterialEmissionBehaviour::color);
    r.Record<StandardMaterialEmissionClip>("StandardMaterialEmissionClip")
        .Field("template", &StandardMaterialEmissionClip::templateBehaviour);
    TimelineAssets::RegisterTrack<StandardMaterialEmissionTrack>("StandardMaterialEmissionTrack");

    // Only the clip is registered. AgentControlBehaviour is built at graph start and never read
    // from data.
    r.Record<AgentControlClip>("AgentControlClip")
        .Field("destination", &AgentControlClip::destination);
    TimelineAssets::RegisterTrack<AgentControlTrack>("AgentControlTrack");
}
