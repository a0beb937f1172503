// Dialogue: the manager, its typing and the conversations' triggers.
#include "game/scripting/dialogue.h"

#include "game/camera/camera_manager.h"
#include "game/character/humanoid_behavior.h"
#include "game/core/game_manager.h"
#include "game/scripting/action_trigger.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"

// Runs one conversation at a time. A trigger hands its Dialogues to the manager, which copies it,
// switches on the camera rig, the HUD focus and the box, and queues the sentences.
// DisplayNextSentence takes one sentence off the queue per call and types it out as a sequence;
// the call that finds the queue empty closes the conversation.
Ref<DialogueManager> DialogueManager::instance_;

namespace {
// The byte length of the UTF-8 sequence that starts with `lead` (1 for a stray byte, so broken
// text still types out, byte by byte).
size_t SequenceLength(unsigned char lead) {
    // A lead of 0xC3 gives 2 and 0xE2 gives 3. Bytes from 0xF8 up fail this test and get 1 from
    // the next line; continuation bytes such as 0xA9 fall through to the last return.
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// DialogueTrigger

void DialogueTrigger::Start() {
    // A speaker set in scene data wins; the player fills in only an empty one.
    if (isPlayer && !dialogues.Human)
        if (GameManager* g = GameManager::Instance())
            if (Animator* p = g->Player.get())
                dialogues.Human = Ref<HumanoidBehavior>(p->GetComponent<HumanoidBehavior>());
    if (dialogues.dialogue.empty())
        Log::Warn(
            "DialogueTrigger '{}': the conversation has no sentences; it closes as soon as "
            "it opens",
            gameObject().path());
    // The rig stays off until Dialoging(true) switches it on, so it does not frame the speaker
    // before the conversation opens.
    if (VirtualCamera* f = dialogues.Focus.get()) f->gameObject().SetActive(false);
}

void DialogueTrigger::TriggerDialogue() {
    if (DialogueManager* m = DialogueManager::Instance())
        m->StartDialogue(dialogues);
    else
        Log::Error("DialogueTrigger '{}': no DialogueManager in the loaded scenes",
                   gameObject().path());
}

// ---------------------------------------------------------------------------------------------
// DialogueManager

DialogueManager* DialogueManager::Instance() {
    return StoredOrFirstActive(instance_);
}

void DialogueManager::Awake() {
    if (!instance_) instance_ = Ref<DialogueManager>(this);
    // Init runs by one of two routes: from the game manager's init event when the flag is set,
    // otherwise from this component's own Start.
    if (InitFromGameManager)
        if (GameManager* g = GameManager::Instance())
            g->m_InitAllBehavior.Add<&DialogueManager::Init>(this);
}

void DialogueManager::Start() {
    if (!InitFromGameManager) Init();
}

void DialogueManager::Init() {
    AllDialogues.clear();
    UI = Ref<UIManager>(UIManager::Instance());
    if (TweenAnimation* box = DialogueBox.get())
        TweenAnimation::RestartById(box->gameObject(), "IsClose");
}

void DialogueManager::SetDefaultBlend(const CameraBlendDefinition& blend) {
    CameraManager* m = CameraManager::Instance();
    if (CameraBrain* b = m ? m->CameraBrain.get() : nullptr) b->defaultBlend = blend;
}

void DialogueManager::StartDialogue(const Dialogues& dialogues) {
    // Tested before any state changes, so a refused conversation leaves the current one as it was.
    if (!dialogues.Focus) {
        Log::Error("There is No Focus For Dialogue");
        return;
    }
    BlendModeStart = dialogues.BlendModeStart;
    BlendModeEnd = dialogues.BlendModeEnd;
    m_Character = dialogues.Human;
    if (Image* portrait = m_CharacterImage.get()) {
        const bool has = !dialogues.CharacterImage.empty();
        portrait->gameObject().SetActive(has);
        if (has) portrait->sprite = dialogues.CharacterImage;
    }
    // The manager keeps its own copy because EndDialogue fires the end event from it, long after
    // this call has returned.
    currentDialogue = dialogues;
    Focus = dialogues.Focus;
    filedOfView = dialogues.FiledOfview;
    defaultState = dialogues.AtEndDefaultState;
    // Dialoging reads Focus and filedOfView, so both have to be set above this call.
    Dialoging(true);
    if (Text* name = nameText.get()) {
        HumanoidBehavior* human = m_Character.get();
        name->text = human ? human->CharacterName : std::string();
        if (!human) Log::Warn("A conversation opened without a speaker: no name to show");
    }
    AllDialogues.assign(dialogues.dialogue.begin(), dialogues.dialogue.end());
    SetDefaultBlend(BlendModeStart);
    DisplayNextSentence();
}

void DialogueManager::DisplayNextSentence() {
    // With three sentences, the opening call shows the first, two more calls show the others and
    // the next one lands here. An empty conversation lands here straight from StartDialogue.
    if (AllDialogues.empty()) {
        if (defaultState)
            if (HumanoidBehavior* h = m_Character.get()) h->SetDefaultState();
        EndDialogue();
        return;
    }
    StopAllSequences();  // a sentence still typing stays cut off where it was
    // A stopped sequence never reaches its own last line, so the flag is cleared here for it.
    typing_ = false;
    // Moved out and popped before the action and the events run, so a handler that advances or
    // refills the queue cannot pull this sentence away from under them.
    const Dialogue next = std::move(AllDialogues.front());
    AllDialogues.pop_front();
    StartSequence(TypeSentence(next.sentences));
    if (ActionTrigger* a = next.Actions.get()) a->SetAction();
    next.TriggerEvents.Invoke();
}

// Adds one UTF-8 character per frame. The text is taken by value because the sequence outlives the
// caller's local sentence.
TimedSequence DialogueManager::TypeSentence(std::string sentence) {
    Text* label = dialogueText.get();
    if (!label) co_return;
    typing_ = true;
    label->text.clear();
    label->text.reserve(sentence.size());
    for (size_t i = 0; i < sentence.size();) {
        // Text cut off in mid-character is clipped to what is left: a lead asking for 3 bytes with
        // 2 remaining takes 2.
        const size_t n =
            std::min(SequenceLength(static_cast<unsigned char>(sentence[i])), sentence.size() - i);
        // Looked up again on each pass, since the label may have gone away during the frame's
        // wait.
        label = dialogueText.get();
        if (!label) co_return;
        label->text.append(sentence, i, n);
        i += n;
        // No wait follows the last character, so typing_ drops in the same frame that completes
        // the text.
        if (i < sentence.size()) co_await NextFrame();
    }
    typing_ = false;
}

void DialogueManager::EndDialogue() {
    // The closing blend is set before Dialoging switches the rig off, so that it is in place when
    // the camera leaves the speaker.
    SetDefaultBlend(BlendModeEnd);
    Dialoging(false);
    currentDialogue.DialogueEndEvent.Invoke();
}

void DialogueManager::Dialoging(bool IsDialoging) {
    isDialoging = IsDialoging;
    if (VirtualCamera* rig = Focus.get()) {
        rig->fieldOfView = filedOfView;
        rig->gameObject().SetActive(IsDialoging);
        rig->Priority = IsDialoging ? 20 : 0;
    }
    UIManager* ui = UI.get();
    if (!ui) ui = UIManager::Instance();  // not initialised yet, or the HUD was rebuilt
    if (ui) ui->Focus(IsDialoging);
    if (TweenAnimation* box = DialogueBox.get()) {
        // Completes whatever the box is still playing, so that a half-finished opening and a
        // closing do not pull against each other.
        TweenAnimation::CompleteAll(box->gameObject());
        TweenAnimation::RestartById(box->gameObject(), IsDialoging ? "IsOpen" : "IsClose");
    }
}
