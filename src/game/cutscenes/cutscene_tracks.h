// The game's own timeline tracks: subtitles on a text label, post-processing profiles switched
// clip by clip, the emission colour of one material of a renderer, and the agent-control track
// that sends an AI to a destination during a cutscene. Each is a track (binds and makes the
// mixer), a clip (its data or template behaviour), a behaviour (per-clip data) and a mixer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/weapons/ai_controller.h"
#include "platform/core/color.h"
#include "platform/render/material.h"
#include "platform/render/post_process.h"
#include "platform/render/renderer.h"
#include "platform/timeline/timeline.h"
#include "platform/ui/widgets.h"

// The bindings of the typed tracks are complete types: clang builds a track's virtual members
// where its class is defined.
class Image;
class Transform;

// ---------------------------------------------------------------------------------------------
// Subtitles

struct SubtitleBehaviour {
    Color color{1, 1, 1, 1};
    int fontSize = 14;
    std::string text;
    std::string Background;  // a picture behind the text; empty for none
};
struct SubtitleClip {
    SubtitleBehaviour templateBehaviour;
};

class SubtitleTrack : public TypedTrack<Text, SubtitleClip> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& director) const override;
};

class SubtitleMixerBehaviour : public TrackMixer {
  public:
    explicit SubtitleMixerBehaviour(const SubtitleTrack& track) : track_(track) {}

    Color m_DefaultColor;
    int m_DefaultFontSize = 0;
    std::string m_DefaultText;
    std::string m_DefaultSprite;
    float currentAlpha = 0;
    Ref<Text> m_TrackBinding;
    bool m_FirstFrameHappened = false;

    void ProcessFrame(const TimelineFrame& frame, Object* binding,
                      std::span<const MixerInput> inputs) override;
    void OnGraphStop(Object* binding) override;

  private:
    const SubtitleTrack& track_;
    Ref<Image> background_;       // the first image on the label's object or above it
    bool defaultActive_ = false;  // the label's object, and the picture, as they were
    bool defaultBackgroundOn_ = false;
};

// ---------------------------------------------------------------------------------------------
// Post-processing

struct PostProcessClip {
    DataAsset<PostProcessProfile> Profile;
};

class PostProcessTrack : public TypedTrack<PostProcessVolume, PostProcessClip> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& director) const override;
};

class PostProcessTrackMixer : public TrackMixer {
  public:
    explicit PostProcessTrackMixer(const PostProcessTrack& track) : track_(track) {}
    void ProcessFrame(const TimelineFrame& frame, Object* binding,
                      std::span<const MixerInput> inputs) override;

  private:
    const PostProcessTrack& track_;
};

// ---------------------------------------------------------------------------------------------
// Material emission

inline constexpr const char* k_EmissionColorName = "_EmissionColor";

struct StandardMaterialEmissionBehaviour {
    int materialIndex = 0;
    Color color{0, 0, 0, 0};
    bool materialIndicesMatch = true;  // cleared when the clips of the track disagree
};
struct StandardMaterialEmissionClip {
    StandardMaterialEmissionBehaviour templateBehaviour;
};

class StandardMaterialEmissionTrack : public TypedTrack<Renderer, StandardMaterialEmissionClip> {
  public:
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& director) const override;
};

class StandardMaterialEmissionMixerBehaviour : public TrackMixer {
  public:
    explicit StandardMaterialEmissionMixerBehaviour(const StandardMaterialEmissionTrack& track);

    Color m_DefaultColor;
    bool m_FirstFrameHappened = false;
    Ref<Renderer> m_TrackBinding;
    std::vector<MaterialRef> m_TrackBindingMaterials;
    int m_MaterialIndex = -1;
    bool m_IndicesMatch = true;

    void ProcessFrame(const TimelineFrame& frame, Object* binding,
                      std::span<const MixerInput> inputs) override;
    void OnGraphStop(Object* binding) override;

  private:
    std::vector<StandardMaterialEmissionBehaviour> clips_;  // this playback's behaviours
    bool checked_ = false;
    std::shared_ptr<Material> instance_;  // the renderer's own copy of the slot's material
};

// ---------------------------------------------------------------------------------------------
// Agent control

struct AgentControlBehaviour {
    Ref<Transform> destination;  // resolved from the clip's reference when the graph starts
    bool destinationSet = false;
};
struct AgentControlClip {
    std::string destination;  // the director's reference to the destination
};

class AgentControlTrack : public TypedTrack<AIController, AgentControlClip> {
  public:
    void ReadClip(size_t index, const nlohmann::json& j, LoadContext& ctx) override;
    void ExposedNames(std::vector<std::string>& out) const override;
    std::unique_ptr<TrackMixer> CreateMixer(PlayableDirector& director) const override;
};

class AgentControlMixerBehaviour : public TrackMixer {
  public:
    AgentControlMixerBehaviour(const AgentControlTrack& track, PlayableDirector& director)
        : track_(track), director_(&director) {}
    void OnGraphStart(Object* binding) override;
    void ProcessFrame(const TimelineFrame& frame, Object* binding,
                      std::span<const MixerInput> inputs) override;

    std::vector<AgentControlBehaviour> behaviours;

  private:
    const AgentControlTrack& track_;
    PlayableDirector* director_;
};

class Registry;
void RegisterCutsceneTracks(Registry& r);
