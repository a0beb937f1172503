// Dialogue: typing letter by letter, the speaker's rig and the controls, next during typing, the
// end handing control back, and conversations with missing parts.
#include <gtest/gtest.h>

#include "game/character/controller_input_manager.h"
#include "game/scripting/dialogue.h"
#include "platform/camera/camera_brain.h"
#include "platform/camera/virtual_camera.h"
#include "platform/ui/tween_animation.h"
#include "platform/ui/ui.h"
#include "scripting_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Long enough to show that typing keeps to one letter a frame over many frames.
const std::string kLong(120, 'a');

// A gameplay scene in miniature: the player with its input, the HUD's focus switch, a camera brain
// behind the camera manager, the dialogue box, and a speaker with a default action.
std::string Scene(const std::string& conversations) {
    // The conversations are pasted in after a comma, so they must be one or more JSON objects with
    // commas between them and none at the end. Both tweens of the box have autoPlay off and alpha
    // starts at 0, so the box stays hidden until a conversation opens it.
    return R"(
        { "id": "Player", "tag": "Player", "components": [
          { "type": "Animator" }, { "type": "ControllerInputManager" } ] },
        { "id": "Main", "components": [ { "type": "Camera" }, { "type": "CameraBrain" } ] },
        { "id": "Cameras", "components": [ { "type": "CameraManager", "CameraBrain": "#Main:CameraBrain" } ] },
        { "id": "HUD", "components": [ { "type": "UIManager" } ] },
        { "id": "Box", "components": [ { "type": "CanvasGroup", "alpha": 0 },
          { "type": "TweenAnimation", "id": "IsOpen", "animationType": "Fade", "endValueFloat": 1,
            "duration": 0.1, "autoPlay": false },
          { "type": "TweenAnimation", "id": "IsClose", "animationType": "Fade", "endValueFloat": 0,
            "duration": 0.1, "autoPlay": false } ],
          "children": [ { "id": "Box.Name", "name": "Name", "components": [ { "type": "Text" } ] },
                        { "id": "Box.Line", "name": "Line", "components": [ { "type": "Text" } ] },
                        { "id": "Box.Face", "name": "Face", "components": [ { "type": "Image" } ] } ] },
        { "id": "Dialogue", "components": [ { "type": "DialogueManager",
          "nameText": "#Box/Name:Text", "dialogueText": "#Box/Line:Text",
          "m_CharacterImage": "#Box/Face:Image", "DialogueBox": "#Box:TweenAnimation" } ] },
        { "id": "Mira", "components": [ { "type": "Animator" },
          { "type": "HumanoidBehavior", "CharacterName": "Mira", "DefaultAction": "#Idle:ActionTrigger" } ] },
        { "id": "Idle", "components": [ { "type": "ActionTrigger", "Behavior": "#Mira:HumanoidBehavior",
          "OnActionStart": [ )" +
           SayCall("idle") + R"( ] } ] },
        { "id": "Wave", "components": [ { "type": "ActionTrigger", "Behavior": "#Mira:HumanoidBehavior",
          "ActionToPerform": "Wave", "OnActionStart": [ )" +
           SayCall("wave") + R"( ] } ] },
        { "id": "TalkRig", "components": [ { "type": "VirtualCamera", "Priority": 5 } ] },
        { "id": "OtherRig", "components": [ { "type": "VirtualCamera", "Priority": 5 } ] },
        )" +
           conversations;
}

std::string Talk(const std::string& id, const std::string& fields) {
    // The fields follow a comma too, so at least one must be given. The id serves twice, as the
    // object's name and in the line said at the end: "Hello" says "Hello end". Mira is the speaker
    // in each conversation, so they share her default action, which says "idle".
    return R"({ "id": ")" + id + R"(", "components": [ { "type": "DialogueTrigger", "dialogues": {
        "Human": "#Mira:HumanoidBehavior", "DialogueEndEvent": [ )" +
           SayCall(id + " end") + R"( ], )" + fields + " } } ] }";
}

// Keeps pointers to the parts that the tests look at most; they are null until Open has loaded the
// scene, so Open comes first in each test.
class DialogueTest : public Scripting {
  protected:
    void Open(const std::string& conversations) {
        Load(Scene(conversations), R"("Player": "#Player:Animator")");
        // One frame lets the components start, which also makes the speaker say "idle"; that line
        // is taken away so that later checks see only what the conversation says.
        Step();
        TakeSaid();  // the speaker's default action at the start
        line = &Get<Text>("Box/Line");
        manager = &Get<DialogueManager>("Dialogue");
        input = &Get<ControllerInputManager>("Player");
        rig = &Get<VirtualCamera>("TalkRig");
    }
    Text* line = nullptr;
    DialogueManager* manager = nullptr;
    ControllerInputManager* input = nullptr;
    VirtualCamera* rig = nullptr;
};

TEST_F(DialogueTest, AConversationTypesFramesTheSpeakerAndGivesControlBackAtItsEnd) {
    Open(Talk("Hello", R"("Focus": "#TalkRig:VirtualCamera", "FiledOfview": 30,
        "BlendModeStart": { "style": "EaseIn", "time": 1 }, "BlendModeEnd": { "style": "Cut" },
        "CharacterImage": "portrait_mira",
        "dialogue": [ { "sentences": "Hello there", "Actions": "#Wave:ActionTrigger",
                        "TriggerEvents": [ )" +
                           SayCall("first") + R"( ] },
                      { "sentences": "Second" }, { "sentences": ")" +
                           kLong + R"(" } ])"));
    EXPECT_FALSE(rig->gameObject().activeSelf()) << "a conversation's rig waits for it";

    // Everything up to the first letter happens inside this call: the checks below run with no
    // frame in between.
    Get<DialogueTrigger>("Hello").TriggerDialogue();
    EXPECT_TRUE(manager->isDialoging);
    EXPECT_TRUE(rig->gameObject().activeSelf());
    // The rig goes from its own priority of 5 to 20 while the conversation is open; at the end it
    // drops to 0, not back to 5.
    EXPECT_EQ(rig->Priority, 20);
    EXPECT_EQ(rig->fieldOfView, 30);
    EXPECT_FALSE(input->CanControl);
    EXPECT_EQ(Get<Text>("Box/Name").text, "Mira");
    EXPECT_EQ(Get<Image>("Box/Face").sprite, "portrait_mira");
    EXPECT_EQ(Get<CameraBrain>("Main").defaultBlend.style, BlendStyle::EaseIn);
    // The sentence's action starts before its trigger events fire.
    EXPECT_EQ(TakeSaid(), (Lines{"wave", "first"}));
    EXPECT_EQ(line->text, "H");
    // The first letter came with the call and each frame adds one more, so four frames make the
    // five letters of "Hello".
    Step(4);
    EXPECT_EQ(line->text, "Hello");

    // Next while typing: the first sentence stays cut off, the next one types from empty.
    manager->DisplayNextSentence();
    // A first sentence still being typed would go on adding its letters here, so the old typing
    // has to stop before the new one starts.
    EXPECT_EQ(line->text, "S");
    // Five frames would finish the word; the other five show that nothing is added after it.
    Step(10);
    EXPECT_EQ(line->text, "Second");

    manager->DisplayNextSentence();
    EXPECT_EQ(line->text.size(), 1u);
    // One letter is there already, and 118 frames bring it to 119 of the 120; the next frame adds
    // the last.
    Step(118);
    EXPECT_EQ(line->text.size(), 119u);
    Step();
    EXPECT_EQ(line->text, kLong);

    manager->DisplayNextSentence();  // none left: the end
    // The speaker returns to the default action before the end event fires, and both happen within
    // the call.
    EXPECT_EQ(TakeSaid(), (Lines{"idle", "Hello end"}));
    EXPECT_FALSE(manager->isDialoging);
    EXPECT_FALSE(rig->gameObject().activeSelf());
    EXPECT_EQ(rig->Priority, 0);
    EXPECT_TRUE(input->CanControl);
    // The brain now has the conversation's end blend in place of the EaseIn set at its start.
    EXPECT_EQ(Get<CameraBrain>("Main").defaultBlend.style, BlendStyle::Cut);
    // Closing fades over 0.1 seconds, so alpha is checked only after ten frames, about 0.17
    // seconds.
    Step(10);
    EXPECT_FLOAT_EQ(Get<CanvasGroup>("Box").alpha, 0);
}

TEST_F(DialogueTest, ANewConversationReplacesTheOpenOneWhoseEndNeverComes) {
    Open(Talk("First", R"("Focus": "#TalkRig:VirtualCamera", "AtEndDefaultState": false,
                 "dialogue": [ { "sentences": "One" }, { "sentences": "Two" } ])") +
         "," + Talk("Second", R"("Focus": "#OtherRig:VirtualCamera", "AtEndDefaultState": false,
                 "dialogue": [ { "sentences": "Other" } ])"));
    Get<DialogueTrigger>("First").TriggerDialogue();
    // Enough frames for the 0.1 second fade to finish and for "One" to be typed out.
    Step(10);
    EXPECT_FLOAT_EQ(Get<CanvasGroup>("Box").alpha, 1);
    Get<DialogueTrigger>("Second").TriggerDialogue();
    // Both texts begin with O, but the line held "One" before, so a single letter means that
    // typing began again from empty. "Two" is never shown.
    EXPECT_EQ(line->text, "O");
    // "Other" is the only sentence, so this call ends the conversation even though its typing has
    // just begun.
    manager->DisplayNextSentence();
    // The list holds one line, so "First end" is ruled out as well as "idle".
    EXPECT_EQ(TakeSaid(), Lines{"Second end"}) << "no default action: the speaker keeps its last";
    EXPECT_TRUE(rig->gameObject().activeSelf()) << "the replaced conversation's rig stays";
    EXPECT_FALSE(Get<VirtualCamera>("OtherRig").gameObject().activeSelf());
    // Two conversations took the controls and only one reached its end, yet that one end gives
    // them back.
    EXPECT_TRUE(input->CanControl);
}

TEST_F(DialogueTest, MissingFocusRefusesToOpenAndNoSentencesOpenAndCloseAtOnce) {
    Open(Talk("Blind", R"("dialogue": [ { "sentences": "Unseen" } ])") + "," +
         Talk("Mute", R"("Focus": "#TalkRig:VirtualCamera", "dialogue": [])"));
    // The warning is already there after loading, before either conversation is triggered.
    EXPECT_EQ(log.Count("DialogueTrigger 'Mute': the conversation has no sentences; it closes as "
                        "soon as it opens"),
              1u);

    // A refused conversation must leave nothing half done: not marked as open, the controls still
    // with the player and no end event.
    Get<DialogueTrigger>("Blind").TriggerDialogue();
    EXPECT_EQ(log.Count("There is No Focus For Dialogue"), 1u);
    EXPECT_FALSE(manager->isDialoging);
    EXPECT_TRUE(input->CanControl);
    EXPECT_EQ(TakeSaid(), Lines{});

    Get<DialogueTrigger>("Mute").TriggerDialogue();
    // With no sentence to show, the opening runs straight into the usual end within the same call,
    // in the same order: default action, then end event. The checks below find the controls
    // returned and the rig switched off again.
    EXPECT_EQ(TakeSaid(), (Lines{"idle", "Mute end"}));
    EXPECT_FALSE(manager->isDialoging);
    EXPECT_TRUE(input->CanControl);
    EXPECT_FALSE(rig->gameObject().activeSelf());
}

}  // namespace
