// Conversations in the HUD's dialogue box: a speaker name, an optional portrait and sentences that
// type themselves out letter by letter, while a camera rig frames the speaker and the player's
// controls are off. Scene data advances a conversation (the box's next button); its end hands
// control back and fires the conversation's end event.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/camera/camera_blend.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/scene_event.h"
#include "platform/sequence/sequence.h"

class ActionTrigger;
class HumanoidBehavior;
class Image;
class Text;
class TweenAnimation;
class UIManager;
class VirtualCamera;

// One sentence of a conversation.
struct Dialogue {
    std::string sentences;       // the text, UTF-8
    Ref<ActionTrigger> Actions;  // started when the sentence is shown; optional
    SceneEvent TriggerEvents;    // invoked when the sentence is shown
};

// One conversation.
struct Dialogues {
    Ref<HumanoidBehavior> Human;    // the speaker; its CharacterName is shown
    std::string CharacterImage;     // portrait sprite; empty hides the portrait
    bool AtEndDefaultState = true;  // the speaker goes back to its default action at the end
    std::vector<Dialogue> dialogue;
    SceneEvent DialogueEndEvent;  // after the conversation has closed
    Ref<VirtualCamera> Focus;     // the rig that frames the conversation; required
    float FiledOfview = 22;       // degrees, given to the rig's lens
    CameraBlendDefinition BlendModeStart{BlendStyle::EaseInOut, 2};
    CameraBlendDefinition BlendModeEnd{BlendStyle::EaseInOut, 2};
};

// Holds one conversation and hands it to the manager when a scene event asks.
class DialogueTrigger : public Component {
  public:
    bool isPlayer = false;  // the player speaks
    Dialogues dialogues;

    void Start() override;
    void TriggerDialogue();
};

class DialogueManager : public Component {
  public:
    // The registered manager, else the first active one in the loaded scenes (then remembered).
    static DialogueManager* Instance();
    static Component* InstanceComponent() { return Instance(); }

    bool InitFromGameManager = true;
    Ref<Text> nameText;
    Ref<Text> dialogueText;
    Ref<Image> m_CharacterImage;
    Ref<TweenAnimation> DialogueBox;  // its object's tweens carry the ids "IsOpen" and "IsClose"

    std::deque<Dialogue> AllDialogues;  // sentences still to show
    bool isDialoging = false;
    Ref<VirtualCamera> Focus;
    Ref<UIManager> UI;
    float filedOfView = 22;
    bool defaultState = true;
    Ref<HumanoidBehavior> m_Character;
    Dialogues currentDialogue;
    CameraBlendDefinition BlendModeStart{BlendStyle::EaseInOut, 2};
    CameraBlendDefinition BlendModeEnd{BlendStyle::EaseInOut, 2};

    void Awake() override;
    void Start() override;

    void Init();
    void StartDialogue(const Dialogues& dialogues);
    void DisplayNextSentence();
    void EndDialogue();
    void Dialoging(bool IsDialoging);

    // Whether the sentence on show has been typed to its end.
    bool typing() const { return typing_; }

  private:
    TimedSequence TypeSentence(std::string sentence);
    static void SetDefaultBlend(const CameraBlendDefinition& blend);

    bool typing_ = false;
    static Ref<DialogueManager> instance_;
};
