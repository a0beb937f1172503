// The full-screen fader of the gameplay scene, the scene-event entry point that fades out and
// back, and the loader that brings the environment in on top of the gameplay scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class AsyncOperation;
class CanvasGroup;
class Slider;
class Text;

// The value of a mode is the alpha its fade ends at.
enum class FadingMode { FadeOut = 0, FadeIn = 1 };

class Fading : public Component {
  public:
    static Fading* Instance();
    static Component* InstanceComponent() { return Instance(); }

    bool InitFromGameManager = true;
    Ref<CanvasGroup> Fader;  // the full-screen black layer
    bool FadeOutOnLoad = false;
    SceneEvent OnFadeEnd;

    void Awake() override;
    void Start() override;

    void Init();
    void DoFading(FadingMode Mode, float Speed, float wait);
    void DoFadingDo();
    void DoFadeIn(float speed);
    void DoFadeOut(float speed);
    // A black-out or fade that blocks touches is still over the screen.
    bool Covering() const;

  private:
    TimedSequence ModeFade(FadingMode mode, float speed, float wait);
    TimedSequence PlainFade(float to, float speed);
    static Ref<Fading> instance_;
};

class FadeCall : public Component {
  public:
    float Speed = 1;  // alpha per second
    void Fade(float t);

  private:
    TimedSequence FadeOutAndBack(float t);
};

class EnvironmentSceneLoadManager : public Component {
  public:
    static EnvironmentSceneLoadManager* Instance();
    static Component* InstanceComponent() { return Instance(); }

    std::vector<std::string> sceneName;  // indexed by the stored environment index
    std::shared_ptr<AsyncOperation> operation;
    Ref<SceneObject> Loading;
    Ref<Slider> LoadingSlider;
    Ref<Text> LoadingText;

    void Awake() override;
    void Start() override;

    void Init();
    void LoadScene(std::string str);
    void InitActivtityManager();

  private:
    TimedSequence EnvironmentLoading(std::string scene);
    static Ref<EnvironmentSceneLoadManager> instance_;
};

// Alpha equality with the engine's relative tolerance.
bool AlphaApproximately(float a, float b);
