// The rescue and the carrying-people levels: picking people up, carrying them and setting them
// down, and the wins that follow.
#include "game/levels/people_handlers.h"

#include "game/levels/carry_steps.h"
#include "game/ui/ui_manager.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_codec.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"

// ---- the rescue

void Level6Handler::peoples(Transform* npc) {
    // Without a person or a UI manager the call does nothing. The point the person is attached to
    // belongs to the UI manager, not to this handler.
    UIManager* ui = UIManager::Instance();
    if (npc && ui) carry::AttachTo(*npc, ui->NPCPoint.get());
}

// The flag stays as set until the next call. Neither peoples nor DropLoction touches it, so the
// bindings have to set it at pick-up and clear it at set-down.
void Level6Handler::Holding(bool b) {
    if (Animator* a = carry::PlayerAnimator()) a->SetBool("Holding", b);
}

void Level6Handler::idle() {
    if (Animator* person = carry::Entry(NPcAni, CurrentIdle, *this, "NPcAni"))
        person->SetBool("Idle", true);
    // Counts even when no animator was found, so a gap in the list does not hold up the win in
    // DropLoction.
    ++CurrentIdle;
}

// CurrentLocation starts at 1, so with the default the first call shows entry 1, and entry 0 is
// not shown from here. Markers are only switched on here, not off.
void Level6Handler::PickUpLocation() {
    if (SceneObject* marker =
            carry::Entry(PickUpLoaction, CurrentLocation, *this, "PickUpLoaction"))
        marker->SetActive(true);
    ++CurrentLocation;
}

void Level6Handler::DropLoction() {
    if (Animator* person = carry::Entry(NPcAni, peopleIndex, *this, "NPcAni")) {
        Transform& t = person->transform();
        t.SetParent(nullptr);
        carry::AttachTo(t, DropLocation.get());
    }
    // The win hangs on CurrentIdle, not on peopleIndex, so idle has to run before the drop-off it
    // belongs to. With one idle call ahead of each drop, the fourth drop sees 4 and wins; called
    // after it, the fourth would see only 3.
    if (CurrentIdle >= kPeople) StartSequence(LevelComplete());
    ++peopleIndex;
}

// Runs as a sequence, so DropLoction returns at once and the win follows two seconds later.
TimedSequence Level6Handler::LevelComplete() {
    co_await Wait(2);
    carry::WinMission();
}

void Level6Handler::ScreenFasde() {
    carry::ScreenFade();
}

// ---- carrying people

void Levl8Handler::Start() {
    StartSequence(controlers());
}

// CharcterSpeed is started as a sequence of its own once the controls are set up, so this one ends
// without waiting for it.
TimedSequence Levl8Handler::controlers() {
    co_await Wait(1.2f);
    carry::CarryControlSetUp();
    StartSequence(carry::CharcterSpeed());
}

// The person is hidden now and comes back seated two seconds later. NpcNumber stays put until
// PlacementPoint, so the pick-up, the seating and the placement all mean the same person.
void Levl8Handler::PickUpPeoples() {
    if (Animator* a = carry::PlayerAnimator()) a->SetTrigger("Pick");
    if (SceneObject* trigger = carry::Entry(PickUpTrigger, NpcNumber, *this, "PickUpTrigger"))
        trigger->SetActive(false);
    if (SceneObject* button = PickButton.get()) button->SetActive(false);
    if (SceneObject* person = carry::Entry(peoples, NpcNumber, *this, "peoples"))
        person->SetActive(false);
    StartSequence(PeoplePickUpCortine());
    if (SceneObject* point = PlacmentPoint.get()) point->SetActive(true);
}

TimedSequence Levl8Handler::PeoplePickUpCortine() {
    co_await Wait(2);
    Log::Info("siting");
    // Looked up again after the wait, with NpcNumber as it is by then. If there is no such person,
    // nothing is seated.
    SceneObject* person = carry::Entry(peoples, NpcNumber, *this, "peoples");
    if (!person) co_return;
    person->SetActive(true);
    if (Animator* a = person->GetComponent<Animator>()) a->SetBool("Sit", true);
    UIManager* ui = UIManager::Instance();
    if (ui) carry::AttachTo(person->transform(), ui->SitPoint.get());
}

void Levl8Handler::PlacementPoint() {
    carry::ScreenFade();
    // Must come before NpcNumber moves on, while it still names the person being carried.
    if (SceneObject* person = carry::Entry(peoples, NpcNumber, *this, "peoples"))
        world().Destroy(*person);
    ++NpcNumber;
    // NpcNumber has just gone up, so it equals the placements made when it started at 0: the
    // fourth makes it 4 and wins.
    if (NpcNumber >= kPeople) {
        carry::WinMission();
        // Everyone is across: there is no next pick-up to offer, unless the data has one.
        if (static_cast<size_t>(NpcNumber) >= PickUpTrigger.size()) return;
    }
    // The volume for the next person: the first placement opens entry 1. Entry 0 is not opened by
    // this class.
    if (SceneObject* trigger = carry::Entry(PickUpTrigger, NpcNumber, *this, "PickUpTrigger"))
        trigger->SetActive(true);
}

void RegisterPeopleHandlerTypes(Registry& r) {
    // The three counters are fields too, so the data can start them elsewhere: CurrentIdle 2
    // leaves two idle calls before a drop-off can win. LevelComplete is not an operation, as
    // DropLoction starts it.
    r.Component<Level6Handler>("Level6Handler")
        .Field("DropLocation", &Level6Handler::DropLocation)
        .ListField("PickUpLoaction", &Level6Handler::PickUpLoaction, Level6Handler::kPeople,
                   "pick-up markers, one per person")
        .ListField("NPcAni", &Level6Handler::NPcAni, Level6Handler::kPeople,
                   "animators, one per person")
        .Field("CurrentLocation", &Level6Handler::CurrentLocation)
        .Field("CurrentIdle", &Level6Handler::CurrentIdle)
        .Field("AudioS", &Level6Handler::AudioS)
        .Field("HelpSound", &Level6Handler::HelpSound)
        .Field("peopleIndex", &Level6Handler::peopleIndex)
        .Operation("peoples", &Level6Handler::peoples)
        .Operation("Holding", &Level6Handler::Holding)
        .Operation("idle", &Level6Handler::idle)
        .Operation("PickUpLocation", &Level6Handler::PickUpLocation)
        .Operation("DropLoction", &Level6Handler::DropLoction)
        .Operation("ScreenFasde", &Level6Handler::ScreenFasde);
    r.Component<Levl8Handler>("Levl8Handler")
        .ListField("peoples", &Levl8Handler::peoples, Levl8Handler::kPeople,
                   "people, one per placement")
        .ListField("PickUpTrigger", &Levl8Handler::PickUpTrigger, Levl8Handler::kPeople,
                   "pick-up volumes, one per person")
        .Field("PlacmentPoint", &Levl8Handler::PlacmentPoint)
        .Field("NpcNumber", &Levl8Handler::NpcNumber)
        .Field("PickButton", &Levl8Handler::PickButton)
        .Operation("PickUpPeoples", &Levl8Handler::PickUpPeoples)
        .Operation("PlacementPoint", &Levl8Handler::PlacementPoint);
}
